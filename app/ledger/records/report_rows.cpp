/*
 * Gives each record of the cash-flow reports the table of JSON keys under which its members are
 * written. Each function builds its table on the first call, in a function-local static, and
 * returns a reference to that same object from then on. A member is tied to its key by a member
 * pointer, so a renamed member stops the build, while a changed key string compiles and alters the
 * output. A member left out of its table is not written. `optional` stands on exactly the
 * std::optional members.
 */
#include "app/ledger/records/report_rows.h"

#include "core/json/record.h"

namespace quillon::ledger {

using namespace json::fields;

// The four current figures come first and their `_prev` counterparts follow in the same order, so
// the values to compare stand four places apart.
const json::RecordTable& DdsOverviewKpi::json_table() {
  using Row = DdsOverviewKpi;
  static const json::RecordTable table{"DdsOverviewKpi", {
      field<&Row::balance>("balance"),
      field<&Row::income>("income"),
      field<&Row::expense>("expense"),
      field<&Row::net>("net"),
      field<&Row::balance_prev>("balance_prev"),
      field<&Row::income_prev>("income_prev"),
      field<&Row::expense_prev>("expense_prev"),
      field<&Row::net_prev>("net_prev"),
  }};
  return table;
}

// The amounts are plain doubles that start at 0, not optionals, so a period without movement
// carries zeros rather than nulls.
const json::RecordTable& DdsTimeseriesRow::json_table() {
  using Row = DdsTimeseriesRow;
  static const json::RecordTable table{"DdsTimeseriesRow", {
      field<&Row::bucket>("bucket"),
      field<&Row::income>("income"),
      field<&Row::expense>("expense"),
      field<&Row::cumulative_balance>("cumulative_balance"),
  }};
  return table;
}

// One table serves both `expense_by_category` and `income_by_category`. A row carries no
// direction, so only the list it stands in tells which it is.
const json::RecordTable& DdsCategoryShareRow::json_table() {
  using Row = DdsCategoryShareRow;
  static const json::RecordTable table{"DdsCategoryShareRow", {
      field<&Row::category_id>("category_id", optional),
      field<&Row::category_name>("category_name"),
      field<&Row::amount>("amount"),
      field<&Row::percent>("percent"),
  }};
  return table;
}

// `amount` can exceed income plus expense, because it sums every direction: income 500, expense
// 200 and a tax row of 50 give 750.
const json::RecordTable& DdsCounterpartyShareRow::json_table() {
  using Row = DdsCounterpartyShareRow;
  static const json::RecordTable table{"DdsCounterpartyShareRow", {
      field<&Row::counterparty_id>("counterparty_id", optional),
      field<&Row::name>("name"),
      field<&Row::amount>("amount"),
      field<&Row::percent>("percent"),
      field<&Row::income>("income"),
      field<&Row::expense>("expense"),
  }};
  return table;
}

// Used for `receivables` and `payables` of the overview. The same two keys in DdsOpenAmounts hold
// lists of ageing rows instead.
const json::RecordTable& DdsOpenSummary::json_table() {
  using Row = DdsOpenSummary;
  static const json::RecordTable table{"DdsOpenSummary", {
      field<&Row::amount>("amount"),
      field<&Row::count>("count"),
  }};
  return table;
}

// The four sparklines are bare number arrays without labels, so their points are known by position
// only. `prev_from` and `prev_to` are plain strings, so without a comparison range they are empty,
// not null.
const json::RecordTable& DdsOverview::json_table() {
  using Row = DdsOverview;
  static const json::RecordTable table{"DdsOverview", {
      field<&Row::kpi>("kpi"),
      field<&Row::sparkline_income>("sparkline_income"),
      field<&Row::sparkline_expense>("sparkline_expense"),
      field<&Row::sparkline_net>("sparkline_net"),
      field<&Row::sparkline_balance>("sparkline_balance"),
      field<&Row::timeseries>("timeseries"),
      field<&Row::expense_by_category>("expense_by_category"),
      field<&Row::income_by_category>("income_by_category"),
      field<&Row::top_counterparties>("top_counterparties"),
      field<&Row::receivables>("receivables"),
      field<&Row::payables>("payables"),
      field<&Row::prev_from>("prev_from"),
      field<&Row::prev_to>("prev_to"),
  }};
  return table;
}

// `days_to_due` runs against its name: as of 2024-03-10, a due date of 2024-03-07 gives 3 and one
// of 2024-03-15 gives -5.
const json::RecordTable& DdsOpenAmountRow::json_table() {
  using Row = DdsOpenAmountRow;
  static const json::RecordTable table{"DdsOpenAmountRow", {
      field<&Row::id>("id"),
      field<&Row::date>("date"),
      field<&Row::expected_date>("expected_date", optional),
      field<&Row::amount>("amount"),
      field<&Row::description>("description"),
      field<&Row::account_id>("account_id", optional),
      field<&Row::account_name>("account_name", optional),
      field<&Row::payment_status>("payment_status"),
      field<&Row::doc_number>("doc_number", optional),
      field<&Row::days_to_due>("days_to_due"),
      field<&Row::aging_bucket>("aging_bucket"),
  }};
  return table;
}

// The four ageing sums have the same names as the values of `aging_bucket` in the nested rows, so
// a change to one set has to be made in the other.
const json::RecordTable& DdsCounterpartyAgingRow::json_table() {
  using Row = DdsCounterpartyAgingRow;
  static const json::RecordTable table{"DdsCounterpartyAgingRow", {
      field<&Row::counterparty_id>("counterparty_id", optional),
      field<&Row::name>("name"),
      field<&Row::inn>("inn", optional),
      field<&Row::total>("total"),
      field<&Row::count>("count"),
      field<&Row::overdue>("overdue"),
      field<&Row::due_7d>("due_7d"),
      field<&Row::due_30d>("due_30d"),
      field<&Row::later>("later"),
      field<&Row::transactions>("transactions"),
  }};
  return table;
}

// Both lists hold the same row type, so only the key tells a receivable from a payable. The sums
// by finer bucket stand in the rows, not here.
const json::RecordTable& DdsOpenAmounts::json_table() {
  using Row = DdsOpenAmounts;
  static const json::RecordTable table{"DdsOpenAmounts", {
      field<&Row::as_of_date>("as_of_date"),
      field<&Row::receivables>("receivables"),
      field<&Row::payables>("payables"),
      field<&Row::receivables_total>("receivables_total"),
      field<&Row::receivables_overdue>("receivables_overdue"),
      field<&Row::payables_total>("payables_total"),
      field<&Row::payables_overdue>("payables_overdue"),
  }};
  return table;
}

// `ending_balance` depends on the periods before it: 1000 carried in, income 500, expense 200 and
// transfer_out 100 end at 1200.
const json::RecordTable& DdsAccountPeriodRow::json_table() {
  using Row = DdsAccountPeriodRow;
  static const json::RecordTable table{"DdsAccountPeriodRow", {
      field<&Row::bucket>("bucket"),
      field<&Row::income>("income"),
      field<&Row::expense>("expense"),
      field<&Row::transfer_in>("transfer_in"),
      field<&Row::transfer_out>("transfer_out"),
      field<&Row::ending_balance>("ending_balance"),
  }};
  return table;
}

// The `_period` figures are the sums over `monthly_breakdown`, and `sparkline` has one net value
// for each of its entries.
const json::RecordTable& DdsAccountCard::json_table() {
  using Row = DdsAccountCard;
  static const json::RecordTable table{"DdsAccountCard", {
      field<&Row::account_id>("account_id"),
      field<&Row::name>("name"),
      field<&Row::acc_type>("acc_type"),
      field<&Row::account_num>("account_num", optional),
      field<&Row::bank_bic>("bank_bic", optional),
      field<&Row::is_active>("is_active"),
      field<&Row::balance>("balance"),
      field<&Row::income_period>("income_period"),
      field<&Row::expense_period>("expense_period"),
      field<&Row::transfer_in_period>("transfer_in_period"),
      field<&Row::transfer_out_period>("transfer_out_period"),
      field<&Row::sparkline>("sparkline"),
      field<&Row::monthly_breakdown>("monthly_breakdown"),
  }};
  return table;
}

// `periods` has the length and order of every card's `monthly_breakdown`, so one index names the
// same period in both.
const json::RecordTable& DdsAccountsOverview::json_table() {
  using Row = DdsAccountsOverview;
  static const json::RecordTable table{"DdsAccountsOverview", {
      field<&Row::accounts>("accounts"),
      field<&Row::periods>("periods"),
      field<&Row::total_balance_operating>("total_balance_operating"),
      field<&Row::total_balance_funds>("total_balance_funds"),
      field<&Row::total_balance>("total_balance"),
  }};
  return table;
}

// `values` has no labels of its own; its index is that of the report's `periods`.
const json::RecordTable& DdsPnlCategoryRow::json_table() {
  using Row = DdsPnlCategoryRow;
  static const json::RecordTable table{"DdsPnlCategoryRow", {
      field<&Row::category_id>("category_id", optional),
      field<&Row::name>("name"),
      field<&Row::values>("values"),
      field<&Row::total>("total"),
  }};
  return table;
}

// The figures per period are keyed `totals` here, but `values` in the category and derived rows.
const json::RecordTable& DdsPnlGroupRow::json_table() {
  using Row = DdsPnlGroupRow;
  static const json::RecordTable table{"DdsPnlGroupRow", {
      field<&Row::key>("key"),
      field<&Row::label>("label"),
      field<&Row::row_type>("row_type"),
      field<&Row::totals>("totals"),
      field<&Row::total>("total"),
      field<&Row::categories>("categories"),
  }};
  return table;
}

// `is_margin` gives the unit of `values` and `total`: 12.5 means per cent when it is true and
// roubles when it is false.
const json::RecordTable& DdsPnlDerivedRow::json_table() {
  using Row = DdsPnlDerivedRow;
  static const json::RecordTable table{"DdsPnlDerivedRow", {
      field<&Row::key>("key"),
      field<&Row::label>("label"),
      field<&Row::values>("values"),
      field<&Row::total>("total"),
      field<&Row::is_margin>("is_margin"),
  }};
  return table;
}

// The labels stand only in `periods`; a period added or removed there shifts the meaning of the
// number lists in the groups, their categories and the derived rows.
const json::RecordTable& DdsPnlReport::json_table() {
  using Row = DdsPnlReport;
  static const json::RecordTable table{"DdsPnlReport", {
      field<&Row::periods>("periods"),
      field<&Row::groups>("groups"),
      field<&Row::derived>("derived"),
  }};
  return table;
}

}  // namespace quillon::ledger
