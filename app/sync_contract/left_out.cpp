#include "app/sync_contract/left_out.h"

#include <algorithm>

#include "app/sync_contract/loss_texts.h"
#include "market/errors/refusal_text.h"

namespace quillon::app {
namespace {

// A line names this many records of a data set; the rest it counts.
constexpr std::size_t named_per_line = 5;

std::string unreadable_line(std::string_view what, std::size_t count, const std::vector<std::string>& named) {
  std::string names;
  for (const std::string& name : named) {
    if (!names.empty()) names += "; ";
    names += name;
  }
  if (count > named.size()) names += sync_texts::format(sync_texts::more_left_out, count - named.size());
  return sync_texts::format(sync_texts::unreadable_records, what, count, names);
}

}  // namespace

void LeftOutRecords::add(std::string_view what, std::size_t count) {
  if (count == 0) return;
  const auto held = std::ranges::find(counts_, what, &std::pair<std::string, std::size_t>::first);
  if (held != counts_.end()) {
    held->second += count;
  } else {
    counts_.emplace_back(std::string(what), count);
  }
}

void LeftOutRecords::add(const UnreadableRecords& kind, std::span<const json::LeftOutElement> elements) {
  if (elements.empty()) return;
  Unreadable& set = unreadable(kind.what);
  set.count += elements.size();
  for (const json::LeftOutElement& element : elements) {
    if (set.named.size() == named_per_line) break;
    set.named.push_back(market::left_out_text(kind.noun, element));
  }
}

void LeftOutRecords::add(const LeftOutRecords& other) {
  for (const auto& [what, count] : other.counts_) add(what, count);
  for (const Unreadable& more : other.unreadable_) {
    Unreadable& set = unreadable(more.what);
    set.count += more.count;
    const std::size_t room = named_per_line - std::min(set.named.size(), named_per_line);
    set.named.insert(set.named.end(), more.named.begin(), more.named.begin() + std::min(room, more.named.size()));
  }
}

LeftOutRecords::Unreadable& LeftOutRecords::unreadable(std::string_view what) {
  const auto held = std::ranges::find(unreadable_, what, &Unreadable::what);
  if (held != unreadable_.end()) return *held;
  return unreadable_.emplace_back(Unreadable{std::string(what), 0, {}});
}

std::size_t LeftOutRecords::count(std::string_view what) const {
  const auto held = std::ranges::find(counts_, what, &std::pair<std::string, std::size_t>::first);
  if (held != counts_.end()) return held->second;
  const auto unreadable = std::ranges::find(unreadable_, what, &Unreadable::what);
  return unreadable == unreadable_.end() ? 0 : unreadable->count;
}

std::vector<std::string> LeftOutRecords::lines() const {
  std::vector<std::string> lines;
  std::string keyless;
  for (const auto& [what, count] : counts_) {
    if (!keyless.empty()) keyless += "; ";
    keyless += sync_texts::format(sync_texts::left_out_records, what, count);
  }
  if (!keyless.empty()) lines.push_back(std::move(keyless));
  for (const Unreadable& set : unreadable_) lines.push_back(unreadable_line(set.what, set.count, set.named));
  return lines;
}

}  // namespace quillon::app
