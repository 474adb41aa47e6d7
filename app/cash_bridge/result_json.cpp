// The JSON forms of the forecast's answer: the result, its weeks and lines, the bands and the loan
// schedule. Week dates are written "%Y-%m-%d".

#include <cstddef>

#include "app/cash_bridge/engine.h"
#include "app/cash_bridge/forecast.h"
#include "app/cash_bridge/loan.h"
#include "core/json/reader.h"
#include "core/json/record.h"
#include "core/json/writer.h"

namespace quillon::cash_bridge {
namespace {

// Reads and writes a calendar day as a JSON string. `value` arrives untyped and is cast without a
// check, so this codec may be attached only to fields of type `time::CalendarDay`.
class CalendarDayCodec final : public json::Codec {
 public:
  json::Kind kind() const override { return json::Kind::text; }
  // The target is assigned only after the text has parsed, so a failed read leaves the earlier day
  // in place.
  bool read(json::Reader& reader, void* value) const override {
    // Checked before reading, so that a number or null is reported as a wrong type, with the
    // expected form named, rather than as a bad string.
    if (reader.peek() != '"') return reader.fail_invalid_type("a date string");
    std::string_view text;
    if (!reader.read_string(text)) return false;
    auto day = time::parse_day(text);
    // The parser's own error is moved into the reader's failure, so the caller learns what was
    // wrong with the date text.
    if (!day) return reader.fail(std::move(day.error()));
    *static_cast<time::CalendarDay*>(value) = *day;
    return true;
  }
  // Has no failing path: the day is formatted and handed to the writer as a string, the same JSON
  // type `read` insists on.
  bool write(json::Writer& writer, const void* value) const override {
    writer.string(time::format_day(*static_cast<const time::CalendarDay*>(value)));
    return true;
  }
};

// The week table names this function as the codec of its date fields. One constant instance, built
// on first use, can serve them all because the codec keeps no state between calls.
const json::Codec& calendar_day_codec() {
  static const CalendarDayCodec codec;
  return codec;
}

}  // namespace

// A text belongs to a band by its position, so the array has to follow the order of `CashBand`;
// swapping two entries would relabel the bands in the JSON without any compile error. The argument
// only picks this overload over the one for `ExpenseClass`.
std::span<const std::string_view> enum_names(CashBand) {
  static constexpr std::string_view names[] = {"green", "yellow", "red"};
  return names;
}

const json::RecordTable& CashBridgeLine::json_table() {
  using namespace json::fields;
  using Line = CashBridgeLine;
  // Keys are spelled out apart from the members, so renaming a member leaves the JSON unchanged,
  // while editing a string here changes it for every consumer. Of the four fields only
  // `expense_class` may be missing.
  static const json::RecordTable table{"CashBridgeLine", {
      field<&Line::label>("label"),
      field<&Line::amount_kopecks>("amount_kopecks"),
      field<&Line::expense_class>("expense_class", optional),
      field<&Line::is_shock>("is_shock"),
  }};
  return table;
}

const json::RecordTable& CashBridgeWeek::json_table() {
  using namespace json::fields;
  using Week = CashBridgeWeek;
  // The two dates name their codec explicitly; the other fields are described by member and key
  // alone. A new date field here needs `calendar_day_codec` as well to keep the same text form.
  static const json::RecordTable table{"CashBridgeWeek", {
      field<&Week::week_index>("week_index"),
      field<&Week::week_start>("week_start", calendar_day_codec),
      field<&Week::week_end>("week_end", calendar_day_codec),
      field<&Week::week_label>("week_label"),
      field<&Week::opening_kopecks>("opening_kopecks"),
      field<&Week::wb_payout_kopecks>("wb_payout_kopecks"),
      field<&Week::wb_payout_source>("wb_payout_source"),
      field<&Week::inflow_total_kopecks>("inflow_total_kopecks"),
      field<&Week::outflow_total_kopecks>("outflow_total_kopecks"),
      field<&Week::net_kopecks>("net_kopecks"),
      field<&Week::closing_kopecks>("closing_kopecks"),
      field<&Week::band>("band"),
      field<&Week::surplus_over_buffer_kopecks>("surplus_over_buffer_kopecks"),
      field<&Week::surplus_over_cushion_kopecks>("surplus_over_cushion_kopecks"),
      field<&Week::surplus_over_goal_kopecks>("surplus_over_goal_kopecks"),
      field<&Week::by_line>("by_line"),
  }};
  return table;
}

const json::RecordTable& LoanWeek::json_table() {
  using namespace json::fields;
  // Unlike the week's amounts, the debt and payment keys carry no unit in their names.
  static const json::RecordTable table{"LoanWeek", {
      field<&LoanWeek::week_index>("week_index"),
      field<&LoanWeek::opening_debt>("opening_debt"),
      field<&LoanWeek::interest>("interest"),
      field<&LoanWeek::regular_payment>("regular_payment"),
      field<&LoanWeek::extra_payment>("extra_payment"),
      field<&LoanWeek::closing_debt>("closing_debt"),
  }};
  return table;
}

const json::RecordTable& LoanSchedule::json_table() {
  using namespace json::fields;
  // `payoff_week` is the one optional field, as a schedule may end with no payoff week to report.
  static const json::RecordTable table{"LoanSchedule", {
      field<&LoanSchedule::weeks>("weeks"),
      field<&LoanSchedule::payoff_week>("payoff_week", optional),
      field<&LoanSchedule::total_interest>("total_interest"),
      field<&LoanSchedule::total_extra_paid>("total_extra_paid"),
  }};
  return table;
}

const json::RecordTable& CashBridgeResult::json_table() {
  using namespace json::fields;
  using Result = CashBridgeResult;
  // The fields marked optional are the loan and four week references: first below buffer, first
  // below cushion, lowest closing and goal reached. The rest are plain fields, so a consumer can
  // rely on, say, `min_closing_kopecks` being described even where `min_closing_week` has no
  // value.
  static const json::RecordTable table{"CashBridgeResult", {
      field<&Result::scenario_id>("scenario_id"),
      field<&Result::scenario_name>("scenario_name"),
      field<&Result::anchor_date>("anchor_date"),
      field<&Result::horizon_weeks>("horizon_weeks"),
      field<&Result::opening_balance_kopecks>("opening_balance_kopecks"),
      field<&Result::buffer_kopecks>("buffer_kopecks"),
      field<&Result::reserve_kopecks>("reserve_kopecks"),
      field<&Result::cushion_kopecks>("cushion_kopecks"),
      field<&Result::weeks>("weeks"),
      field<&Result::first_below_buffer_week>("first_below_buffer_week", optional),
      field<&Result::first_below_cushion_week>("first_below_cushion_week", optional),
      field<&Result::peak_weeks>("peak_weeks"),
      field<&Result::min_closing_kopecks>("min_closing_kopecks"),
      field<&Result::min_closing_week>("min_closing_week", optional),
      field<&Result::wb_payouts>("wb_payouts"),
      field<&Result::goal_kopecks>("goal_kopecks"),
      field<&Result::personal_goal_kopecks>("personal_goal_kopecks"),
      field<&Result::goal_reached_week>("goal_reached_week", optional),
      field<&Result::loan>("loan", optional),
      field<&Result::data_freshness>("data_freshness"),
      field<&Result::warnings>("warnings"),
  }};
  return table;
}

}  // namespace quillon::cash_bridge
