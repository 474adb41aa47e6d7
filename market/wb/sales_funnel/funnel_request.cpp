/*
 * Turns analytics parameters into the sales funnel's request: the selected period, an equally long
 * past period to compare it with, and the caller's filters. check_funnel_period judges the period,
 * and funnel_request does not repeat that check, so it belongs before it. funnel_request works out
 * both periods and lets apply_funnel_filters overwrite fields from the text filters. Filter text
 * that does not read is dropped or replaced by a fallback, not reported.
 */
#include "market/wb/sales_funnel/funnel_request.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "core/console.h"
#include "core/json/record.h"
#include "core/time/calendar_day.h"

namespace quillon::market {
namespace {

using std::chrono::seconds;

constexpr seconds one_day{86'400};
// The first length refused, not the last one allowed: 365 days and 23 hours still pass.
constexpr seconds longest_period{366 * 86'400};
constexpr seconds past_limit{365 * 86'400};
constexpr std::int32_t unreadable_limit = 50;

// The whole text as an integer: an optional sign, then digits only.
template <class Integer>
std::optional<Integer> whole_integer(std::string_view text) {
  // std::from_chars takes a minus but no plus, so the plus is removed by hand. "+-5" is refused
  // here, or it would then read as -5.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  Integer value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that does not fit, so the end is compared as well:
  // "12a" gives none, and so does a number too large for the type.
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view blanks = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  // For " 12 " the first and last kept positions are 1 and 2, so the length is 2 - 1 + 1 = 2.
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The pieces are views into `list` and are valid only as long as its text. "1,,2" gives "1", ""
// and "2", and an empty list gives one empty piece, so callers deal with empty pieces themselves.
std::vector<std::string_view> trimmed_pieces(std::string_view list) {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t comma = list.find(',', start);
    pieces.push_back(trimmed(list.substr(start, comma == std::string_view::npos ? comma : comma - start)));
    if (comma == std::string_view::npos) return pieces;
    start = comma + 1;
  }
}

std::vector<std::int64_t> id_list(std::string_view list) {
  std::vector<std::int64_t> ids;
  for (const std::string_view piece : trimmed_pieces(list)) {
    // Pieces that are not whole numbers are skipped: "12, x, 7" gives 12 and 7.
    if (const auto id = whole_integer<std::int64_t>(piece)) ids.push_back(*id);
  }
  return ids;
}

std::vector<std::string> name_list(std::string_view list) {
  std::vector<std::string> names;
  for (const std::string_view piece : trimmed_pieces(list)) {
    if (!piece.empty()) names.emplace_back(piece);
  }
  return names;
}

// Ignores the case of ASCII letters only: "True" counts, while "1" or " true" does not.
bool is_true(std::string_view text) {
  return std::ranges::equal(text, std::string_view{"true"},
                            [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
}

// Only the days are kept; the time of day is dropped.
WBPeriodDates period_dates(time::UtcInstant start, time::UtcInstant end) {
  return wb_period_dates(time::day_of(start), time::day_of(end));
}

}  // namespace

const json::RecordTable& WBSalesFunnelRequest::json_table() {
  using namespace json::fields;
  // Built on the first call and shared by later ones. The quoted names are the keys in the JSON.
  static const json::RecordTable table{"WBSalesFunnelRequest", {
      field<&WBSalesFunnelRequest::selectedPeriod>("selectedPeriod"),
      field<&WBSalesFunnelRequest::pastPeriod>("pastPeriod"),
      field<&WBSalesFunnelRequest::nmIds>("nmIds"),
      field<&WBSalesFunnelRequest::brandNames>("brandNames"),
      field<&WBSalesFunnelRequest::subjectIds>("subjectIds"),
      field<&WBSalesFunnelRequest::tagIds>("tagIds"),
      field<&WBSalesFunnelRequest::skipDeletedNm>("skipDeletedNm"),
      field<&WBSalesFunnelRequest::orderBy>("orderBy"),
      field<&WBSalesFunnelRequest::limit>("limit"),
      field<&WBSalesFunnelRequest::offset>("offset"),
  }};
  return table;
}

std::expected<void, std::string> check_funnel_period(const AnalyticsParams& params) {
  const auto length = std::chrono::duration_cast<seconds>(params.date_to - params.date_from);
  if (length >= longest_period) {
    return std::unexpected(fmt::format("Period cannot exceed 365 days, got: {} days", length / one_day));
  }
  // Also catches a negative length, which passes the test above, and two equal instants.
  if (!(params.date_to > params.date_from)) return std::unexpected(std::string{"End date must be after start date"});
  return {};
}

WBSalesFunnelRequest funnel_request(const AnalyticsParams& params, time::UtcInstant now) {
  // For 10 to 16 May the past period ends on 9 May and, 6 days earlier, starts on 3 May. The
  // one-day step keeps the two periods from sharing a day.
  const time::UtcInstant past_end = params.date_from - one_day;
  time::UtcInstant past_start = past_end - (params.date_to - params.date_from);
  const time::UtcInstant earliest = now - past_limit;
  // Only the start moves, so the past period becomes the shorter one. With a selected period from
  // 200 days ago until now, it would start 401 days ago and is cut to 365.
  if (past_start < earliest) {
    console::out_line(fmt::format("⚠️  Прошлый период был раньше чем 365 дней назад, приводим к: {}",
                                  time::format_day(time::day_of(earliest))));
    past_start = earliest;
  }
  WBSalesFunnelRequest request{
      .selectedPeriod = period_dates(params.date_from, params.date_to),
      .pastPeriod = period_dates(past_start, past_end),
  };
  apply_funnel_filters(params.filters, request);
  return request;
}

// A missing key leaves the request's field as it was, while a key whose list holds nothing
// readable sets an empty list.
void apply_funnel_filters(const std::map<std::string, std::string>& filters, WBSalesFunnelRequest& request) {
  const auto value_of = [&filters](const std::string& key) -> const std::string* {
    const auto found = filters.find(key);
    return found == filters.end() ? nullptr : &found->second;
  };
  if (const auto* ids = value_of("nm_ids")) request.nmIds = id_list(*ids);
  if (const auto* names = value_of("brand_names")) request.brandNames = name_list(*names);
  if (const auto* ids = value_of("subject_ids")) request.subjectIds = id_list(*ids);
  if (const auto* ids = value_of("tag_ids")) request.tagIds = id_list(*ids);
  if (const auto* limit = value_of("limit")) {
    // Text that does not read, " 20" with its blank included, gives 50; "0" is raised to 1, and
    // larger numbers are cut to funnel_page_size.
    request.limit = std::clamp(whole_integer<std::int32_t>(*limit).value_or(unreadable_limit), 1, funnel_page_size);
  }
  if (const auto* offset = value_of("offset")) request.offset = whole_integer<std::int32_t>(*offset).value_or(0);
  if (const auto* skip = value_of("skip_deleted_nm")) request.skipDeletedNm = is_true(*skip);
}

}  // namespace quillon::market
