/*
 * Maps the scenario's JSON documents to typed records and back through one field table per type.
 * The public readers share `read_document`, which folds a missing text and an unreadable one into
 * the same empty result. Only the payouts get a further check of their content, on the source
 * names. Callers must therefore treat an empty optional as "no usable document" and cannot learn
 * the reason from it.
 */
#include "app/cash_bridge/documents.h"

#include <algorithm>

#include "core/json/json.h"
#include "core/json/record.h"

namespace quillon::cash_bridge {

// The table is built on first use and lives until the process ends, so handing out a reference is
// fine. Its key names are part of the stored documents: renaming one changes what older texts are
// read as.
const json::RecordTable& WbWeekPayout::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"WbWeekPayout", {
      field<&WbWeekPayout::week_index>("week_index"),
      field<&WbWeekPayout::amount_kopecks>("amount_kopecks"),
      field<&WbWeekPayout::source>("source"),
  }};
  return table;
}

const json::RecordTable& WeekAmountDto::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"WeekAmountDto", {
      field<&WeekAmountDto::week_index>("week_index"),
      field<&WeekAmountDto::amount_kopecks>("amount_kopecks"),
  }};
  return table;
}

const json::RecordTable& PlannedOutflowDto::json_table() {
  using namespace json::fields;
  using Row = PlannedOutflowDto;
  static const json::RecordTable table{"PlannedOutflowDto", {
      field<&Row::label>("label"),
      field<&Row::amount_kopecks>("amount_kopecks"),
      field<&Row::due_date>("due_date"),
      field<&Row::category>("category", optional),
      field<&Row::is_shock>("is_shock", defaulted),
  }};
  return table;
}

const json::RecordTable& RecurringOverrideDto::json_table() {
  using namespace json::fields;
  using Row = RecurringOverrideDto;
  static const json::RecordTable table{"RecurringOverrideDto", {
      field<&Row::recurring_id>("recurring_id"),
      field<&Row::amount_kopecks>("amount_kopecks", optional),
      field<&Row::active>("active", optional),
  }};
  return table;
}

const json::RecordTable& LoanDto::json_table() {
  using namespace json::fields;
  using Row = LoanDto;
  static const json::RecordTable table{"LoanDto", {
      field<&Row::debt_start_kopecks>("debt_start_kopecks", defaulted),
      field<&Row::weekly_rate_bps>("weekly_rate_bps", defaulted),
      field<&Row::regular_payment_kopecks>("regular_payment_kopecks", defaulted),
      field<&Row::extra_payments>("extra_payments", defaulted),
  }};
  return table;
}

namespace {

// All or nothing: one bad element makes the whole document absent, and no partly filled list
// reaches the caller. The `stored_data` mode tells the JSON reader that the text comes from
// storage.
template <class T>
std::optional<T> read_document(const std::optional<std::string>& document) {
  if (!document) return std::nullopt;
  auto read = json::read<T>(*document, json::Use::stored_data);
  if (!read) return std::nullopt;
  return std::move(*read);
}

// Exact, case-sensitive comparison. A new source must be added here as well, or each list that
// contains it will count as absent.
bool is_payout_source(const WbWeekPayout& payout) {
  return payout.source == "accrued" || payout.source == "assumption" || payout.source == "manual";
}

}  // namespace

std::optional<std::vector<WbWeekPayout>> read_wb_payouts(const std::optional<std::string>& document) {
  auto payouts = read_document<std::vector<WbWeekPayout>>(document);
  // One payout with the source "Manual" drops the whole list. An empty list passes the test and
  // comes back as a present, empty vector, which differs from no document.
  if (payouts && !std::ranges::all_of(*payouts, is_payout_source)) return std::nullopt;
  return payouts;
}

// Checks the JSON form only. The text in `due_date` is passed on as written, so whoever uses it
// must deal with one that is not a date.
std::optional<std::vector<PlannedOutflowDto>> read_planned_outflows(const std::optional<std::string>& document) {
  return read_document<std::vector<PlannedOutflowDto>>(document);
}

// The ids are not compared with the stored recurring outflows, so an override may name one that no
// longer exists.
std::optional<std::vector<RecurringOverrideDto>> read_recurring_overrides(const std::optional<std::string>& document) {
  return read_document<std::vector<RecurringOverrideDto>>(document);
}

// The extra payments are read as part of the loan, so one malformed payment makes the entire loan
// absent.
std::optional<LoanDto> read_loan(const std::optional<std::string>& document) {
  return read_document<LoanDto>(document);
}

std::optional<std::vector<WeekAmountDto>> read_week_amounts(const std::optional<std::string>& document) {
  return read_document<std::vector<WeekAmountDto>>(document);
}

}  // namespace quillon::cash_bridge
