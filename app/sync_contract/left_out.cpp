#include "app/sync_contract/left_out.h"

#include <algorithm>

#include "app/sync_contract/loss_texts.h"

namespace quillon::app {

void LeftOutRecords::add(std::string_view what, std::size_t count) {
  if (count == 0) return;
  const auto held = std::ranges::find(counts_, what, &std::pair<std::string, std::size_t>::first);
  if (held != counts_.end()) {
    held->second += count;
  } else {
    counts_.emplace_back(std::string(what), count);
  }
}

void LeftOutRecords::add(const LeftOutRecords& other) {
  for (const auto& [what, count] : other.counts_) add(what, count);
}

std::size_t LeftOutRecords::count(std::string_view what) const {
  const auto held = std::ranges::find(counts_, what, &std::pair<std::string, std::size_t>::first);
  return held == counts_.end() ? 0 : held->second;
}

std::string LeftOutRecords::text() const {
  std::string text;
  for (const auto& [what, count] : counts_) {
    if (!text.empty()) text += "; ";
    text += sync_texts::format(sync_texts::left_out_records, what, count);
  }
  return text;
}

}  // namespace quillon::app
