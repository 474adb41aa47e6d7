#pragma once
// The answers of the ledger's four reports and the records nested in them: the cash-flow overview,
// the open amounts, the account cards and the cash-flow profit and loss. They are only ever
// written: one field table per record gives its keys, in the order the interface relies on.
// Amounts are roubles as stored, never rounded; a non-finite number is written as null.
//
// Period labels ("bucket", "periods") are those of the report's grouping (period_grouping.h):
// "2024-03", a week's Monday "2024-03-04", "2024-Q1" or "2024".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/fwd.h"

namespace quillon::ledger {

// Overview ---------------------------------------------------------------------------------------

// Paid figures of the range and of the comparison range before it.
struct DdsOverviewKpi {
  double balance = 0.0;  // all accounts together, at the end of `dateTo`
  double income = 0.0;
  double expense = 0.0;
  double net = 0.0;  // income − expense
  double balance_prev = 0.0;
  double income_prev = 0.0;
  double expense_prev = 0.0;
  double net_prev = 0.0;

  static const json::RecordTable& json_table();
};

// One period of the running series.
struct DdsTimeseriesRow {
  std::string bucket;
  double income = 0.0;
  double expense = 0.0;
  double cumulative_balance = 0.0;  // after this period, transfers included

  static const json::RecordTable& json_table();
};

// One category's share of a direction; no id for the uncategorised rows and for "Прочее".
struct DdsCategoryShareRow {
  std::optional<std::int64_t> category_id;
  std::string category_name;
  double amount = 0.0;
  double percent = 0.0;

  static const json::RecordTable& json_table();
};

// One of the largest counterparties; `amount` sums every direction, `percent` is of the listed ones.
struct DdsCounterpartyShareRow {
  std::optional<std::int64_t> counterparty_id;
  std::string name;
  double amount = 0.0;
  double percent = 0.0;
  double income = 0.0;
  double expense = 0.0;

  static const json::RecordTable& json_table();
};

// Open rows of one direction, whatever their dates; `count` is of distinct counterparties, a row
// without one counting by itself.
struct DdsOpenSummary {
  double amount = 0.0;
  std::int64_t count = 0;

  static const json::RecordTable& json_table();
};

// The answer of `dds_get_overview`.
struct DdsOverview {
  DdsOverviewKpi kpi;
  std::vector<double> sparkline_income;
  std::vector<double> sparkline_expense;
  std::vector<double> sparkline_net;
  std::vector<double> sparkline_balance;
  std::vector<DdsTimeseriesRow> timeseries;
  std::vector<DdsCategoryShareRow> expense_by_category;
  std::vector<DdsCategoryShareRow> income_by_category;
  std::vector<DdsCounterpartyShareRow> top_counterparties;
  DdsOpenSummary receivables;
  DdsOpenSummary payables;
  std::string prev_from;  // "" when there is no comparison range
  std::string prev_to;

  static const json::RecordTable& json_table();
};

// Open amounts ------------------------------------------------------------------------------------

// One pending or planned transaction with its ageing.
struct DdsOpenAmountRow {
  std::int64_t id = 0;
  std::string date;
  std::optional<std::string> expected_date;
  double amount = 0.0;
  std::string description;
  std::optional<std::int64_t> account_id;
  std::optional<std::string> account_name;
  std::string payment_status;
  std::optional<std::string> doc_number;
  std::int64_t days_to_due = 0;  // as-of date − due date: positive when overdue
  std::string aging_bucket;      // "overdue", "due_7d", "due_30d", "later"

  static const json::RecordTable& json_table();
};

// The open rows of one direction and one counterparty.
struct DdsCounterpartyAgingRow {
  std::optional<std::int64_t> counterparty_id;
  std::string name;
  std::optional<std::string> inn;
  double total = 0.0;
  std::int64_t count = 0;
  double overdue = 0.0;
  double due_7d = 0.0;
  double due_30d = 0.0;
  double later = 0.0;
  std::vector<DdsOpenAmountRow> transactions;  // by due date

  static const json::RecordTable& json_table();
};

// The answer of `dds_get_open_amounts`.
struct DdsOpenAmounts {
  std::string as_of_date;
  std::vector<DdsCounterpartyAgingRow> receivables;
  std::vector<DdsCounterpartyAgingRow> payables;
  double receivables_total = 0.0;
  double receivables_overdue = 0.0;
  double payables_total = 0.0;
  double payables_overdue = 0.0;

  static const json::RecordTable& json_table();
};

// Account cards -----------------------------------------------------------------------------------

// One account's paid flows in one period.
struct DdsAccountPeriodRow {
  std::string bucket;
  double income = 0.0;
  double expense = 0.0;
  double transfer_in = 0.0;
  double transfer_out = 0.0;
  double ending_balance = 0.0;

  static const json::RecordTable& json_table();
};

struct DdsAccountCard {
  std::int64_t account_id = 0;
  std::string name;
  std::string acc_type;
  std::optional<std::string> account_num;
  std::optional<std::string> bank_bic;
  bool is_active = true;
  double balance = 0.0;  // at the end of the range
  double income_period = 0.0;
  double expense_period = 0.0;
  double transfer_in_period = 0.0;
  double transfer_out_period = 0.0;
  std::vector<double> sparkline;  // each period's net flow
  std::vector<DdsAccountPeriodRow> monthly_breakdown;  // one per period, whatever the grouping

  static const json::RecordTable& json_table();
};

// The answer of `dds_get_accounts_overview`.
struct DdsAccountsOverview {
  std::vector<DdsAccountCard> accounts;
  std::vector<std::string> periods;
  double total_balance_operating = 0.0;  // every `acc_type` but exactly "fund"
  double total_balance_funds = 0.0;
  double total_balance = 0.0;

  static const json::RecordTable& json_table();
};

// Profit and loss ---------------------------------------------------------------------------------

// One category line of a group; no id for the uncategorised rows ("Без категории").
struct DdsPnlCategoryRow {
  std::optional<std::int64_t> category_id;
  std::string name;
  std::vector<double> values;  // signed, one per period
  double total = 0.0;

  static const json::RecordTable& json_table();
};

struct DdsPnlGroupRow {
  std::string key;
  std::string label;
  std::string row_type;  // "revenue", "expense", "tax", "financing", "other"
  std::vector<double> totals;
  double total = 0.0;
  std::vector<DdsPnlCategoryRow> categories;

  static const json::RecordTable& json_table();
};

struct DdsPnlDerivedRow {
  std::string key;
  std::string label;
  std::vector<double> values;
  double total = 0.0;
  bool is_margin = false;  // per cent rather than roubles

  static const json::RecordTable& json_table();
};

// The answer of `dds_get_pnl`.
struct DdsPnlReport {
  std::vector<std::string> periods;
  std::vector<DdsPnlGroupRow> groups;
  std::vector<DdsPnlDerivedRow> derived;

  static const json::RecordTable& json_table();
};

}  // namespace quillon::ledger
