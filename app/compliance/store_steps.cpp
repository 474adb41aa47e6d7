/*
 * Takes the records fetched for one compliance endpoint through to the database and the
 * notifications. `store_rows` does the common part, driven by a `StepTable` constant for each
 * endpoint: it keeps a raw copy, builds rows that carry the copy's reference, upserts them and
 * notes the counts. The public functions supply the request parameters and then offer
 * notifications from the rows that come back, one per row or one per week, or none for
 * measurements. Failures in keeping the copy or upserting do not stop a step; they become warnings
 * in the `ComplianceSyncResult` that all steps share.
 */
#include "app/compliance/store_steps.h"

#include <algorithm>
#include <expected>
#include <functional>
#include <span>
#include <utility>

#include <fmt/format.h>

#include "app/compliance/alerts.h"
#include "app/compliance/row_mapper.h"
#include "app/compliance/store/upserts.h"
#include "app/compliance/texts.h"
#include "app/db/notifications.h"
#include "app/events/run_alerts.h"
#include "app/sync_contract/raw_kinds.h"
#include "vault/raw_store/raw_key.h"

namespace quillon::compliance {
namespace {

// One slot for the whole process. While it holds a text, `raw_body` fails with that text for every
// endpoint; `ScopedRawBodyFailure` fills and restores it.
std::optional<std::string>& raw_body_failure() {
  static std::optional<std::string> failure;
  return failure;
}

// What distinguishes one store step from another.
template <class Record, class Row>
struct StepTable {
  // The name the raw copy is filed under; `table` is the name used in the upsert warning and the
  // `fetched` entry.
  std::string_view raw_endpoint;
  std::string_view table;
  std::function<std::string(const std::vector<Record>&)> write_body;
  // Gives the row, or the key under which the dropped record is counted in `left_out`.
  std::function<Keyed<Row>(const Record&, std::string_view, std::optional<std::string>, std::int64_t)> build_row;
  std::function<UpsertCount(db::Database&, std::span<const Row>)> upsert;
};

// With a failure set, `write` is not called at all.
std::expected<std::string, std::string> raw_body(const std::function<std::string()>& write) {
  if (raw_body_failure()) return std::unexpected(*raw_body_failure());
  return write();
}

// Keeps the copy and answers its reference (none when the body cannot be written).
std::optional<std::string> keep_raw_copy(db::Database& database, const std::filesystem::path& root,
                                         std::string_view endpoint, std::string_view params,
                                         const std::function<std::string()>& write, ComplianceSyncResult& result) {
  // Without a body there is nothing to store or to compute a key from, so the step goes on with
  // rows built without a reference.
  const auto body = raw_body(write);
  if (!body) {
    result.warnings.push_back(fmt::format(texts::raw_serialise_failed, endpoint, body.error()));
    return std::nullopt;
  }
  // Two layers of errors: the outer one is the database's, from taking the connection, and the
  // inner one is the vault's, from storing the copy. Both end as the same kind of warning.
  const auto held = database.with_connection(
      [&](sqlite::Connection& connection)
          -> std::expected<std::expected<vault::RawIndexEntry, vault::VaultError>, sqlite::Error> {
        // The copy is filed under the fixed `raw_answer_seller`; the step's own `seller_id` is not
        // passed to this function and goes only into the rows.
        return vault::raw_store::put(connection, root, endpoint, "v1", params, app::raw_answer_seller, *body,
                                     app::raw_answer_content_type);
      });
  if (!held) {
    result.warnings.push_back(fmt::format(texts::raw_put_failed, endpoint, held.error().message));
  } else if (!*held) {
    result.warnings.push_back(fmt::format(texts::raw_put_failed, endpoint, held->error().message()));
  }
  // Computed from endpoint, parameters and body alone, not taken from the stored entry, so a
  // reference is answered even when the put above ended in a warning.
  return vault::compute_raw_key(endpoint, params, *body);
}

// Steps 1 to 7 of every store step: raw copy, rows, upsert, the `fetched` entry. Answers the rows; a
// record that gives none is counted in the result's `left_out`.
template <class Record, class Row>
std::vector<Row> store_rows(const StepTable<Record, Row>& step, db::Database& database,
                            const std::filesystem::path& root, const std::vector<Record>& records,
                            std::string_view params, std::int64_t seller_id, std::string_view synced_at,
                            ComplianceSyncResult& result) {
  // Comes before the rows because each of them is given the reference. The body is written from
  // all records, including those that give no row below.
  const auto reference =
      keep_raw_copy(database, root, step.raw_endpoint, params, [&] { return step.write_body(records); }, result);
  std::vector<Row> rows;
  rows.reserve(records.size());
  for (const Record& record : records) {
    auto row = step.build_row(record, synced_at, reference, seller_id);
    if (row) {
      rows.push_back(std::move(*row));
    } else {
      result.left_out.add(row.error(), 1);
    }
  }
  // Stays 0 when the upsert fails, even if rows before the failing one were written.
  std::uint64_t inserted = 0;
  if (auto count = step.upsert(database, rows)) {
    inserted = *count;
  } else {
    result.warnings.push_back(fmt::format(texts::upsert_failed, step.table, count.error().message));
  }
  // `fetched` counts records and `inserted` counts rows written: ten deductions of which one gives
  // no row and three are already stored make 10 and 6. An empty answer still adds an entry with 0
  // and 0.
  result.fetched.push_back({.endpoint = std::string{step.table}, .fetched = records.size(), .inserted = inserted});
  // All rows built, whatever the upsert did with them, so the notifications below do not depend on
  // a row being new.
  return rows;
}

// `build` makes one notification from a row and the sync time; they are offered in row order, and
// `result` is passed along with each offer.
template <class Row, class Builder>
void offer_each(db::Database& database, const std::vector<Row>& rows, Builder build, std::string_view synced_at,
                ComplianceSyncResult& result) {
  for (const Row& row : rows) app::offer_run_notification(database, build(row, synced_at), result);
}

// The week groups in first-appearance order.
std::vector<AntifraudWeekGroup> week_groups(const std::vector<WbAntifraudOrderRow>& rows) {
  // Rows with sums 100, 50 and 25, the first and third in the same week, give two groups: 125 with
  // two orders, then 50 with one.
  std::vector<AntifraudWeekGroup> groups;
  for (const auto& row : rows) {
    auto group = std::find_if(groups.begin(), groups.end(), [&](const AntifraudWeekGroup& candidate) {
      return candidate.date_from == row.date_from && candidate.date_to == row.date_to;
    });
    if (group == groups.end()) {
      // `insert` may move the vector's storage, so the iterator it returns has to replace the old
      // one. The sum and count start at 0 because the new group falls through to the additions
      // below; starting with the row's own sum would count it twice.
      group = groups.insert(groups.end(), AntifraudWeekGroup{.date_from = row.date_from,
                                                             .date_to = row.date_to,
                                                             .weekly_sum = 0,
                                                             .orders_count = 0,
                                                             .first_row = row});
    }
    group->weekly_sum += row.sum;
    ++group->orders_count;
  }
  return groups;
}

// The lambda settles which overload is meant, the one taking the `Database`, which a bare function
// name could not do for a `std::function`. The same holds for the four steps below.
const StepTable<market::WBMeasurementPenalty, WbPenaltyRow> penalties_step{
    app::wb_penalties.kind, "wb_penalties", market::write_wb_measurement_penalty_list, map_penalty_row,
    [](db::Database& database, std::span<const WbPenaltyRow> rows) { return upsert_wb_penalties(database, rows); }};

const StepTable<market::WBWarehouseMeasurement, WbWarehouseMeasurementRow> measurements_step{
    app::wb_warehouse_measurements.kind, "wb_warehouse_measurements", market::write_wb_warehouse_measurement_list,
    map_warehouse_measurement_row, [](db::Database& database, std::span<const WbWarehouseMeasurementRow> rows) {
      return upsert_wb_warehouse_measurements(database, rows);
    }};

const StepTable<market::WBDeduction, WbDeductionRow> deductions_step{
    app::wb_deductions.kind, "wb_deductions", market::write_wb_deduction_list, map_deduction_row,
    [](db::Database& database, std::span<const WbDeductionRow> rows) { return upsert_wb_deductions(database, rows); }};

const StepTable<market::WBGoodsLabelingItem, WbGoodsLabelingRow> labeling_step{
    app::wb_goods_labeling.kind, "wb_goods_labeling", market::write_wb_goods_labeling_item_list, map_goods_labeling_row,
    [](db::Database& database, std::span<const WbGoodsLabelingRow> rows) {
      return upsert_wb_goods_labeling(database, rows);
    }};

// The raw copy goes under the kind of the details answer, while the rows go to the orders table.
const StepTable<market::WBAntifraudOrder, WbAntifraudOrderRow> antifraud_step{
    app::wb_antifraud_details.kind, "wb_antifraud_orders", market::write_wb_antifraud_order_list, map_antifraud_row,
    [](db::Database& database, std::span<const WbAntifraudOrderRow> rows) {
      return upsert_wb_antifraud_orders(database, rows);
    }};

}  // namespace

// The period enters only the parameters of the raw copy; the records are not filtered by it here.
void store_penalties(db::Database& database, const std::filesystem::path& root,
                     const std::vector<market::WBMeasurementPenalty>& records, std::string_view from,
                     std::string_view to, std::int64_t seller_id, std::string_view synced_at,
                     ComplianceSyncResult& result) {
  const auto rows = store_rows(penalties_step, database, root, records, app::period_params_json(from, to), seller_id,
                               synced_at, result);
  offer_each(database, rows, build_penalty_notification, synced_at, result);
}

// The rows are dropped on purpose: a measurement carries no charge, so nothing is offered for it.
void store_warehouse_measurements(db::Database& database, const std::filesystem::path& root,
                                  const std::vector<market::WBWarehouseMeasurement>& records, std::string_view from,
                                  std::string_view to, std::int64_t seller_id, std::string_view synced_at,
                                  ComplianceSyncResult& result) {
  (void)store_rows(measurements_step, database, root, records, app::period_params_json(from, to), seller_id,
                   synced_at, result);
}

void store_deductions(db::Database& database, const std::filesystem::path& root,
                      const std::vector<market::WBDeduction>& records, std::string_view from, std::string_view to,
                      std::int64_t seller_id, std::string_view synced_at, ComplianceSyncResult& result) {
  const auto rows = store_rows(deductions_step, database, root, records, app::period_params_json(from, to), seller_id,
                               synced_at, result);
  offer_each(database, rows, build_deduction_notification, synced_at, result);
}

void store_goods_labeling(db::Database& database, const std::filesystem::path& root,
                          const std::vector<market::WBGoodsLabelingItem>& records, std::string_view from,
                          std::string_view to, std::int64_t seller_id, std::string_view synced_at,
                          ComplianceSyncResult& result) {
  const auto rows = store_rows(labeling_step, database, root, records, app::period_params_json(from, to), seller_id,
                               synced_at, result);
  offer_each(database, rows, build_goods_labeling_notification, synced_at, result);
}

// This request has no period, so the raw copy is filed with the empty parameter form. The weekly
// sums cover the rows of this answer, not what the table already holds.
void store_antifraud_orders(db::Database& database, const std::filesystem::path& root,
                            const std::vector<market::WBAntifraudOrder>& records, std::int64_t seller_id,
                            std::string_view synced_at, ComplianceSyncResult& result) {
  const auto rows =
      store_rows(antifraud_step, database, root, records, app::no_params_json(), seller_id, synced_at, result);
  const auto groups = week_groups(rows);
  // `groups` is a named local that lives as long as the walk over it; the loop ends when the walk
  // has no further notification.
  AntifraudWeekWalk walk{groups, synced_at};
  while (auto notification = walk.next_antifraud_week_notification()) {
    app::offer_run_notification(database, *notification, result);
  }
}

// Saves whatever the slot held, which may be nothing, before putting the new text in. With scopes
// for "a" and then "b" nested, the end of the inner one brings "a" back.
ScopedRawBodyFailure::ScopedRawBodyFailure(std::string error) : previous_(std::move(raw_body_failure())) {
  raw_body_failure() = std::move(error);
}

// Restores the earlier state, so nested scopes have to end in the reverse order of their start.
ScopedRawBodyFailure::~ScopedRawBodyFailure() { raw_body_failure() = std::move(previous_); }

}  // namespace quillon::compliance
