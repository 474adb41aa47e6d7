#include "app/sync_contract/run_losses.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "app/sync_contract/loss_texts.h"

namespace quillon::app {

namespace texts = sync_texts;

void RunLosses::lose(std::string_view set, DaySpan days, const market::MarketplaceError& failure) {
  const TokenCategory* category = category_of_set(set);
  switch (access_.read(failure, category)) {
    case TokenRefusal::missing_category:
      if (!category) break;  // a set that asks no route of its own: the refusal is its loss
      return;
    case TokenRefusal::token_refused:
      if (!refusal_) refusal_ = market::display_text(failure);
      break;
    case TokenRefusal::none:
      break;
  }
  lose(set, days, market::display_text(failure));
}

bool RunLosses::may_ask(std::string_view set) const {
  return !token_refused() && !access_.lacks(category_of_set(set));
}

void RunLosses::note_answered(std::string_view set) { access_.note_answered(category_of_set(set)); }

bool RunLosses::lost(std::string_view set) const {
  return std::ranges::any_of(sets_, [&](const LostSet& lost) { return lost.name == set; });
}

void RunLosses::lose(std::string_view set, DaySpan days, std::string cause) {
  LostSet& lost = entry(set);
  for (time::CalendarDay day = days.first; day <= days.last; day += std::chrono::days{1}) lost.days.insert(day);
  if (lost.cause.empty()) lost.cause = std::move(cause);
}

RunLosses::LostSet& RunLosses::entry(std::string_view set) {
  for (LostSet& lost : sets_) {
    if (lost.name == set) return lost;
  }
  return sets_.emplace_back(LostSet{std::string{set}, {}, {}});
}

std::string RunLosses::summary() const {
  std::string text;
  for (const LostSet& lost : sets_) {
    if (!text.empty()) text += "; ";
    text += texts::format(texts::lost_set, lost.name, days_text(lost.days));
  }
  return text;
}

std::vector<std::string> RunLosses::causes() const {
  std::vector<std::string> lines;
  for (const LostSet& lost : sets_) {
    lines.push_back(texts::format(texts::lost_set_cause, lost.name, days_text(lost.days), lost.cause));
  }
  return lines;
}

std::string days_text(const std::set<time::CalendarDay>& days) {
  std::string text;
  for (auto at = days.begin(); at != days.end();) {
    const time::CalendarDay first = *at;
    time::CalendarDay last = first;
    for (++at; at != days.end() && *at == last + std::chrono::days{1}; ++at) last = *at;
    if (!text.empty()) text += ", ";
    text += days_text(DaySpan{first, last});
  }
  return text;
}

std::string days_text(DaySpan days) {
  if (days.first == days.last) return time::format_day(days.first);
  return time::format_day(days.first) + " — " + time::format_day(days.last);
}

}  // namespace quillon::app
