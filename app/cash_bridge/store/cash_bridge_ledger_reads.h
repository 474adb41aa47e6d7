#pragma once
// What the cash bridge reads from the cash-flow ledger (`dds_transactions`), each read one fixed
// statement under the Database lock. Dates are compared as the stored "%Y-%m-%d" texts.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/cash_bridge/store/cash_bridge_rows.h"
#include "app/db/database.h"
#include "core/json/fwd.h"
#include "core/sqlite/error.h"

namespace quillon::cash_bridge {

// One transaction for the recurring-outflow detector, its texts valid only while it is being
// visited; names and description "" when there are none.
struct RecurringLedgerRow {
  std::string_view date;
  double amount = 0;
  std::string_view direction;
  std::string_view category;
  std::string_view counterparty;
  std::string_view description;
};

// Every transaction of the seller, paid or planned, whatever its date, handed to `visit` one at a
// time as it is read, in no particular order, none kept: a ledger of 100 000 rows is never held.
// The first row that cannot be read is the answer, after the rows before it were visited.
std::expected<void, sqlite::Error> visit_recurring_ledger_rows(
    db::Database& database, std::int64_t seller_id, const std::function<void(const RecurringLedgerRow&)>& visit);

// Income of every payment status with `after` < date <= `up_to`, by date.
std::expected<std::vector<DdsIncomeRow>, sqlite::Error> list_dds_income_between(db::Database& database,
                                                                                std::int64_t seller_id,
                                                                                const std::string& after,
                                                                                const std::string& up_to);

// Paid expenses (status 'paid' or none) dated before `before`, as date and roubles, for the reserve.
std::expected<std::vector<DdsIncomeRow>, sqlite::Error> list_paid_dds_expenses_before(db::Database& database,
                                                                                      std::int64_t seller_id,
                                                                                      const std::string& before);

// Pending expenses expected from `from` to `to`, both included, by expected date; the label is the
// trimmed description or "Плановый платёж", the amount its absolute value in kopecks.
std::expected<std::vector<PlannedDdsPaymentRow>, sqlite::Error> list_planned_dds_payments(db::Database& database,
                                                                                          std::int64_t seller_id,
                                                                                          const std::string& from,
                                                                                          const std::string& to);

// How current the data behind a forecast is. Each value falls back on its own when its read fails:
// an empty ledger, no import, no marketplace report.
struct DataFreshness {
  bool dds_empty = true;
  std::optional<std::string> last_bank_import;  // newest `created_at` of rows whose source begins "import"
  std::optional<std::string> last_wb_sync;      // newest `rr_dt` of the finance report

  static const json::RecordTable& json_table();
};

// The three one-row reads under one hold of the lock.
DataFreshness read_data_freshness(db::Database& database, std::int64_t seller_id);

}  // namespace quillon::cash_bridge
