/*
 * Reads the compliance tables for one seller and one period as rows, as counts or as sums. The
 * statements are put together from small text builders, and all of them use the same parameters:
 * ?1 the seller, ?2 the start, ?3 the end. The rule for comparing a date with a bound lives in
 * `bound` alone, so a list, its count and its sum agree on which rows belong to the period. The
 * functions taking a db::Database obtain its connection and then run either the matching
 * connection overload or a statement of their own.
 */
#include "app/compliance/store/lists.h"

#include <string>

#include <fmt/format.h>

#include "core/sqlite/record_params.h"

namespace quillon::compliance {

namespace {

// `column` against the bound ?N (?2 the period's start, ?3 its end): a day bound meets the
// column's day part.
std::string bound(std::string_view column, std::string_view comparison, int parameter) {
  // With the end 2024-03-05 a row of 2024-03-05T14:00:00Z is cut to its first ten characters and
  // matches. Compared whole, it would sort after the bound and the last day would lose its rows. A
  // bound of any other length is compared with the full column text. The parameter is numbered, so
  // its two uses in the text need one bound value.
  return fmt::format("(CASE WHEN length(?{2}) = 10 THEN substr({0}, 1, 10) ELSE {0} END) {1} ?{2}", column,
                     comparison, parameter);
}

// The rows of seller ?1 whose `from_column` is not before the start and whose `to_column` is not
// after the end, unordered. Where the two columns differ (a week), a reversed period is refused
// outright: a week reaching over both of its bounds would match it.
std::string period_rows_sql(std::string_view table_name, const json::RecordTable& row, std::string_view from_column,
                            std::string_view to_column) {
  // Take the week 2024-03-04 to 2024-03-10 and the reversed period from 2024-03-09 to 2024-03-05:
  // the week ends after the 9th and starts before the 5th, so both comparisons hold and only this
  // extra condition rejects it. With a single column no day is both after the 9th and before the
  // 5th, so the condition is left out.
  const std::string_view ordered = from_column == to_column ? "" : " AND ?2 <= ?3";
  // Table and column names are formatted into the text because SQL parameters can stand only for
  // values. They come from literals and record tables in the code; the seller and the bounds are
  // always bound.
  return fmt::format("SELECT {} FROM {} WHERE seller_id = ?1{} AND {} AND {}", sqlite::column_list(row), table_name,
                     ordered, bound(from_column, ">=", 2), bound(to_column, "<=", 3));
}

std::string list_sql(std::string_view table_name, const json::RecordTable& row, std::string_view from_column,
                     std::string_view to_column, std::string_view order) {
  // The order is added here and not in `period_rows_sql`, so that counting does not ask for a
  // sort.
  return fmt::format("{} ORDER BY {}", period_rows_sql(table_name, row, from_column, to_column), order);
}

// Counts what `period_rows_sql` lists. SQLite folds the inner select away, so no row is read out,
// yet it still resolves every column of the list's record.
std::string count_sql(std::string_view table_name, const json::RecordTable& row, std::string_view from_column,
                      std::string_view to_column, std::string_view summed) {
  // TOTAL gives 0.0 over no rows, where SUM would give NULL, so an empty period reads as a count
  // of 0 and a sum of 0.
  return fmt::format("SELECT count(*), TOTAL({}) FROM ({})", summed,
                     period_rows_sql(table_name, row, from_column, to_column));
}

// The sum of `amount` over the rows that `list_sql` lists for the same bounds.
std::string sum_sql(std::string_view table_name, std::string_view amount, std::string_view column) {
  // No test for a reversed period is needed, as both bounds apply to the same column.
  return fmt::format("SELECT TOTAL({}) FROM {} WHERE seller_id = ?1 AND {} AND {}", amount, table_name,
                     bound(column, ">=", 2), bound(column, "<=", 3));
}

// Reads by position: column 0 is the count and column 1 the total, in the order `count_sql`
// selects them. Changing one means changing the other.
std::expected<PeriodCount, sqlite::Error> read_period_count(const sqlite::Row& row) {
  auto rows = row.get<std::uint64_t>(0);
  if (!rows) return std::unexpected(std::move(rows.error()));
  auto sum = row.get<double>(1);
  if (!sum) return std::unexpected(std::move(sum.error()));
  return PeriodCount{*rows, *sum};
}

// The pointer type of `list` picks the overload for an open connection. That is what keeps a
// database overload, which passes its own name here, from calling itself.
template <class Row>
RowList<Row> locked_list(db::Database& database, std::string_view from, std::string_view to, std::int64_t seller_id,
                         RowList<Row> (*list)(sqlite::Connection&, std::string_view, std::string_view, std::int64_t)) {
  return database.with_connection(
      [&](sqlite::Connection& connection) { return list(connection, from, to, seller_id); });
}

}  // namespace

// The statement text is built on the first call and reused afterwards; C++ guarantees that
// concurrent first calls build it once. The braces bind seller, start and end to ?1, ?2 and ?3, so
// their order must not change.
RowList<WbPenaltyRow> list_wb_penalties(sqlite::Connection& connection, std::string_view from, std::string_view to,
                                        std::int64_t seller_id) {
  static const std::string sql =
      list_sql("wb_penalties", WbPenaltyRow::json_table(), "dt_bonus", "dt_bonus", "dt_bonus DESC");
  return connection.query_rows(sql, {seller_id, from, to}, map_wb_penalty_row);
}

RowList<WbWarehouseMeasurementRow> list_wb_warehouse_measurements(sqlite::Connection& connection,
                                                                  std::string_view from, std::string_view to,
                                                                  std::int64_t seller_id) {
  static const std::string sql =
      list_sql("wb_warehouse_measurements", WbWarehouseMeasurementRow::json_table(), "dt", "dt", "dt DESC");
  return connection.query_rows(sql, {seller_id, from, to}, map_wb_warehouse_measurement_row);
}

RowList<WbDeductionRow> list_wb_deductions(sqlite::Connection& connection, std::string_view from,
                                           std::string_view to, std::int64_t seller_id) {
  static const std::string sql =
      list_sql("wb_deductions", WbDeductionRow::json_table(), "dt_bonus", "dt_bonus", "dt_bonus DESC");
  return connection.query_rows(sql, {seller_id, from, to}, map_wb_deduction_row);
}

RowList<WbGoodsLabelingRow> list_wb_goods_labeling(sqlite::Connection& connection, std::string_view from,
                                                   std::string_view to, std::int64_t seller_id) {
  static const std::string sql =
      list_sql("wb_goods_labeling", WbGoodsLabelingRow::json_table(), "date", "date", "date DESC");
  return connection.query_rows(sql, {seller_id, from, to}, map_wb_goods_labeling_row);
}

// The two columns are passed crossed: the end of the week is held against the start of the period,
// and the start of the week against its end. For the period 2024-03-10 to 2024-03-12 the week
// 2024-03-04 to 2024-03-10 is listed, as the 10th is not before the 10th and the 4th is not after
// the 12th. Orders of one week share `date_to`, so `nm_id` gives them a fixed order.
RowList<WbAntifraudOrderRow> list_wb_antifraud_orders(sqlite::Connection& connection, std::string_view from,
                                                      std::string_view to, std::int64_t seller_id) {
  // A week is listed when it overlaps the period.
  static const std::string sql = list_sql("wb_antifraud_orders", WbAntifraudOrderRow::json_table(), "date_to",
                                          "date_from", "date_to DESC, nm_id ASC");
  return connection.query_rows(sql, {seller_id, from, to}, map_wb_antifraud_order_row);
}

RowList<WbPenaltyRow> list_wb_penalties(db::Database& database, std::string_view from, std::string_view to,
                                        std::int64_t seller_id) {
  return locked_list<WbPenaltyRow>(database, from, to, seller_id, list_wb_penalties);
}

RowList<WbWarehouseMeasurementRow> list_wb_warehouse_measurements(db::Database& database, std::string_view from,
                                                                  std::string_view to, std::int64_t seller_id) {
  return locked_list<WbWarehouseMeasurementRow>(database, from, to, seller_id, list_wb_warehouse_measurements);
}

RowList<WbDeductionRow> list_wb_deductions(db::Database& database, std::string_view from, std::string_view to,
                                           std::int64_t seller_id) {
  return locked_list<WbDeductionRow>(database, from, to, seller_id, list_wb_deductions);
}

RowList<WbGoodsLabelingRow> list_wb_goods_labeling(db::Database& database, std::string_view from, std::string_view to,
                                                   std::int64_t seller_id) {
  return locked_list<WbGoodsLabelingRow>(database, from, to, seller_id, list_wb_goods_labeling);
}

RowList<WbAntifraudOrderRow> list_wb_antifraud_orders(db::Database& database, std::string_view from,
                                                      std::string_view to, std::int64_t seller_id) {
  return locked_list<WbAntifraudOrderRow>(database, from, to, seller_id, list_wb_antifraud_orders);
}

// Counts a list by the same conditions that select its rows, so the figure equals the length of
// the list for the same bounds as long as the table does not change in between.
std::expected<PeriodCount, sqlite::Error> count_compliance_rows(db::Database& database, ComplianceList list,
                                                                std::string_view from, std::string_view to,
                                                                std::int64_t seller_id) {
  // The position in this array is the value of the ComplianceList enumerator, so the entries must
  // keep the order of that enumeration. All five texts are built on the first call, whichever list
  // is asked for. The anti-fraud entry repeats the crossed columns of its list.
  static const std::string statements[] = {
      count_sql("wb_penalties", WbPenaltyRow::json_table(), "dt_bonus", "dt_bonus", "0"),
      count_sql("wb_warehouse_measurements", WbWarehouseMeasurementRow::json_table(), "dt", "dt", "0"),
      count_sql("wb_deductions", WbDeductionRow::json_table(), "dt_bonus", "dt_bonus", "0"),
      count_sql("wb_goods_labeling", WbGoodsLabelingRow::json_table(), "date", "date", "0"),
      count_sql("wb_antifraud_orders", WbAntifraudOrderRow::json_table(), "date_to", "date_from", "sum"),
  };
  const std::string& sql = statements[static_cast<std::size_t>(list)];
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_one(sql, {seller_id, from, to}, read_period_count);
  });
}

// Adds up the three kinds of charge that have an amount tied to a day; anti-fraud sums belong to
// weeks and stay out. Penalties of 1500, deductions of 247.5 and labelling fines of 100 give
// 1847.5.
std::expected<double, sqlite::Error> compliance_total(db::Database& database, std::string_view from,
                                                      std::string_view to, std::int64_t seller_id) {
  static const std::string sums[] = {sum_sql("wb_penalties", "penalty_amount", "dt_bonus"),
                                     sum_sql("wb_deductions", "bonus_summ", "dt_bonus"),
                                     sum_sql("wb_goods_labeling", "amount", "date")};
  // The three sums run inside one use of the connection. The return type is spelled out because
  // the lambda returns both an error and a plain number, from which it could not be deduced.
  return database.with_connection([&](sqlite::Connection& connection) -> std::expected<double, sqlite::Error> {
    double total = 0;
    for (const std::string& sql : sums) {
      auto sum = connection.query_one(sql, {seller_id, from, to}, sqlite::first_column<double>);
      // One failed sum fails the whole total: a partial amount would look like a complete one.
      if (!sum) return std::unexpected(std::move(sum.error()));
      total += *sum;
    }
    return total;
  });
}

}  // namespace quillon::compliance
