/*
 * Reads from SQLite what the profit and loss of a day is computed from: one summed record per
 * product, the storage, advertising and detail lookups of that day, and the cost history of all
 * products. The row-by-row reads share one loop that skips a row it cannot convert but stops at a
 * database error, while the lists of days come from plain queries. A caller reads the cost history
 * once, then asks for the days, and for each day its records and its lookups.
 */
#include "app/analytics/pnl/pnl_aggregate.h"

#include <optional>
#include <vector>

#include <fmt/format.h>

#include "core/console.h"
#include "core/json/record.h"
#include "core/sqlite/record_row.h"

namespace quillon::analytics {

// The entries stand in the order of the result columns of `pnl_day_sql`. Apart from the first two,
// those columns are bare expressions without an alias, so their names cannot tie them to a field;
// a sum added to the query needs its field at the same place here. `additional_payment`, for one,
// is the 18th column and lands in `compensation_total`, the 18th entry.
const json::RecordTable& PnlSourceRow::json_table() {
  using namespace json::fields;
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const json::RecordTable table{"PnlSourceRow", {
      field<&PnlSourceRow::op_date>("op_date"),
      field<&PnlSourceRow::nm_id>("nm_id"),
      field<&PnlSourceRow::product_name>("product_name"),
      field<&PnlSourceRow::sales_amount>("sales_amount"),
      field<&PnlSourceRow::returns_amount>("returns_amount"),
      field<&PnlSourceRow::sales_qty>("sales_qty"),
      field<&PnlSourceRow::returns_qty>("returns_qty"),
      field<&PnlSourceRow::ppvz_sales>("ppvz_sales"),
      field<&PnlSourceRow::ppvz_returns>("ppvz_returns"),
      field<&PnlSourceRow::logistics_direct>("logistics_direct"),
      field<&PnlSourceRow::logistics_reverse>("logistics_reverse"),
      field<&PnlSourceRow::rebill_logistic_total>("rebill_logistic_total"),
      field<&PnlSourceRow::acquiring_sales>("acquiring_sales"),
      field<&PnlSourceRow::acquiring_returns>("acquiring_returns"),
      field<&PnlSourceRow::storage_total>("storage_total"),
      field<&PnlSourceRow::acceptance_total>("acceptance_total"),
      field<&PnlSourceRow::penalty_total>("penalty_total"),
      field<&PnlSourceRow::compensation_total>("compensation_total"),
      field<&PnlSourceRow::deduction_total>("deduction_total"),
      field<&PnlSourceRow::commission_sales>("commission_sales"),
      field<&PnlSourceRow::commission_returns>("commission_returns"),
      field<&PnlSourceRow::ra_sales>("ra_sales"),
      field<&PnlSourceRow::ra_returns>("ra_returns"),
      field<&PnlSourceRow::vw_sales>("vw_sales"),
      field<&PnlSourceRow::vw_returns>("vw_returns"),
      field<&PnlSourceRow::vw_nds_sales>("vw_nds_sales"),
      field<&PnlSourceRow::vw_nds_returns>("vw_nds_returns"),
      field<&PnlSourceRow::reward_sales>("reward_sales"),
      field<&PnlSourceRow::reward_returns>("reward_returns"),
  }};
  return table;
}

// The logistics pattern is left to SQLite's LIKE, whose case folding is ASCII only: for this
// Cyrillic pattern the match is case-sensitive, as the stored reports spell it. The bounds on
// `rr_dt` take every line of the day and a few more, which the day's own condition leaves out.
const std::string_view pnl_day_sql =
    "SELECT substr(rr_dt, 1, 10) AS op_date, nm_id,\n"
    "COALESCE(MAX(CASE WHEN doc_type_name = 'Продажа' THEN subject_name END), ''),\n"
    "SUM(CASE WHEN doc_type_name = 'Продажа' THEN retail_price_withdisc_rub ELSE 0 END),\n"
    "SUM(CASE WHEN doc_type_name = 'Возврат' THEN retail_price_withdisc_rub ELSE 0 END),\n"
    "SUM(CASE WHEN doc_type_name = 'Продажа' THEN quantity ELSE 0 END),\n"
    "SUM(CASE WHEN doc_type_name = 'Возврат' THEN quantity ELSE 0 END),\n"
    "SUM(CASE WHEN doc_type_name = 'Продажа' THEN ppvz_for_pay ELSE 0 END),\n"
    "SUM(CASE WHEN doc_type_name = 'Возврат' THEN ppvz_for_pay ELSE 0 END),\n"
    "SUM(CASE WHEN supplier_oper_name = 'Логистика' AND bonus_type_name LIKE '%К клиенту%продаж%'\n"
    "    THEN delivery_rub ELSE 0 END),\n"
    "SUM(CASE WHEN supplier_oper_name = 'Логистика' AND bonus_type_name NOT LIKE '%К клиенту%продаж%'\n"
    "    THEN delivery_rub ELSE 0 END),\n"
    "SUM(rebill_logistic_cost),\n"
    "SUM(CASE WHEN doc_type_name = 'Продажа' THEN acquiring_fee ELSE 0 END),\n"
    "SUM(CASE WHEN doc_type_name = 'Возврат' THEN acquiring_fee ELSE 0 END),\n"
    "SUM(storage_fee), SUM(acceptance), SUM(penalty), SUM(additional_payment), SUM(deduction),\n"
    "SUM(CASE WHEN doc_type_name = 'Продажа' THEN ppvz_sales_commission ELSE 0 END),\n"
    "SUM(CASE WHEN doc_type_name = 'Возврат' THEN ppvz_sales_commission ELSE 0 END),\n"
    "SUM(CASE WHEN doc_type_name = 'Продажа' THEN retail_amount ELSE 0 END),\n"
    "SUM(CASE WHEN doc_type_name = 'Возврат' THEN retail_amount ELSE 0 END),\n"
    "SUM(CASE WHEN doc_type_name = 'Продажа' THEN ppvz_vw ELSE 0 END),\n"
    "SUM(CASE WHEN doc_type_name = 'Возврат' THEN ppvz_vw ELSE 0 END),\n"
    "SUM(CASE WHEN doc_type_name = 'Продажа' THEN ppvz_vw_nds ELSE 0 END),\n"
    "SUM(CASE WHEN doc_type_name = 'Возврат' THEN ppvz_vw_nds ELSE 0 END),\n"
    "SUM(CASE WHEN doc_type_name = 'Продажа' THEN ppvz_reward ELSE 0 END),\n"
    "SUM(CASE WHEN doc_type_name = 'Возврат' THEN ppvz_reward ELSE 0 END)\n"
    "FROM financial_reports\n"
    "WHERE report_type = 1 AND nm_id > 0 AND rr_dt >= ?1 AND rr_dt < ?2 AND substr(rr_dt, 1, 10) = ?1\n"
    "GROUP BY op_date, nm_id\n"
    "ORDER BY op_date, nm_id";

namespace {

// Unlike the day's records, this has no condition on `nm_id`, so storage fees charged to no
// product count too. That is why the day's storage can exceed what its products carry. Grouping by
// the one day gives a single row, or none when the day has no such line.
constexpr std::string_view storage_of_day_sql =
    "SELECT substr(rr_dt, 1, 10) AS day, SUM(storage_fee) FROM financial_reports\n"
    "WHERE report_type = 1 AND supplier_oper_name = 'Хранение'\n"
    "AND rr_dt >= ?1 AND rr_dt < ?2 AND substr(rr_dt, 1, 10) = ?1\n"
    "GROUP BY day";

// From the `rr_dt` index alone.
constexpr std::string_view report_days_sql =
    "SELECT DISTINCT substr(rr_dt, 1, 10) AS day FROM financial_reports\n"
    "WHERE rr_dt >= ?1 AND rr_dt < ?2 AND day >= ?1 AND day != ''\n"
    "ORDER BY day";

// `day` is the alias from the SELECT list, which SQLite accepts in WHERE. The bound on `rr_dt` can
// use an index, while the one on `day` settles a start longer than ten characters: from
// "2024-05-01T12", the day "2024-05-01" sorts below the start and is left out.
constexpr std::string_view product_days_sql =
    "SELECT DISTINCT substr(rr_dt, 1, 10) AS day FROM financial_reports\n"
    "WHERE nm_id = ?1 AND report_type = 1 AND rr_dt >= ?2 AND day >= ?2 AND day != ''\n"
    "ORDER BY day";

// The order by date within a product is relied on: entries are appended as they come, and the
// search for the cost in force stops at the first later date.
constexpr std::string_view cost_history_sql =
    "SELECT nm_id, date, value FROM product_attributes WHERE attribute_key = 'cost_price' ORDER BY nm_id, date ASC";

// Grouped so that a product with several campaigns on one day comes as one row: 30 and 20 give 50.
// The lookup stores a product's value by assignment, so ungrouped rows would overwrite each other.
constexpr std::string_view ad_spend_sql =
    "SELECT date, nm_id, SUM(sum) FROM campaign_stats WHERE date >= ?1 AND date <= ?2 GROUP BY date, nm_id";

// One query serves both the storage and the acceptance details; ?3 and ?4 pick the metric and the
// source that wrote it.
constexpr std::string_view detail_sql =
    "SELECT date, product_id, value FROM normalized_metrics\n"
    "WHERE metric = ?3 AND source = ?4 AND date >= ?1 AND date <= ?2";

// Calls `take(row)` for each result row; a row whose `take` fails is reported and left out.
template <class Take>
std::expected<void, sqlite::Error> for_each_readable_row(sqlite::Connection& connection, std::string_view query_name,
                                                         std::string_view sql, sqlite::Params params, Take&& take) {
  // A failure to prepare, bind or step concerns the whole query and is returned at once. Rows
  // already handed to `take` stay taken, so a caller must not use its partly filled result after
  // an error.
  auto statement = connection.prepare(sql);
  if (!statement) return std::unexpected(statement.error());
  if (auto bound = statement->bind(params); !bound) return std::unexpected(bound.error());
  for (;;) {
    auto stepped = statement->step();
    if (!stepped) return std::unexpected(stepped.error());
    // A step that succeeds without a row marks the end of the result, which is also how an empty
    // result ends: with success and no call of `take`.
    if (!*stepped) return {};
    // Only the conversion of this one row failed, so the loop goes on with the next; the totals
    // built from the rows then lack its amount.
    if (auto taken = take(statement->row()); !taken) {
      console::err_line(fmt::format("⚠️ [FinAgg] {}: строка пропущена: {}", query_name, taken.error().message));
    }
  }
}

// Reads columns (text, integer, real) of a keyed value.
struct KeyedValue {
  // The day of the value, or for a cost price the date from which it applies.
  std::string text;
  std::int64_t id = 0;
  double value = 0;
};

// The value is read from column 2, while the places of the other two vary: the cost history
// selects the product first (text 1, id 0), the daily lookups select the date first (text 0, id
// 1). The first column that does not convert rejects the whole row.
std::expected<KeyedValue, sqlite::Error> read_keyed_value(const sqlite::Row& row, int text_column, int id_column) {
  auto text = row.get<std::string>(text_column);
  if (!text) return std::unexpected(text.error());
  auto id = row.get<std::int64_t>(id_column);
  if (!id) return std::unexpected(id.error());
  auto value = row.get<double>(2);
  if (!value) return std::unexpected(value.error());
  return KeyedValue{std::move(*text), *id, *value};
}

// A (day, product) lookup, with the sum over all products of each day beside it when asked.
std::expected<void, sqlite::Error> read_day_product_values(sqlite::Connection& connection, std::string_view query_name,
                                                           std::string_view sql, sqlite::Params params,
                                                           DayProductValues& values,
                                                           std::unordered_map<std::string, double>* by_day) {
  return for_each_readable_row(connection, query_name, sql, params,
                               [&](const sqlite::Row& row) -> std::expected<void, sqlite::Error> {
                                 auto read = read_keyed_value(row, 0, 1);
                                 if (!read) return std::unexpected(read.error());
                                 // Must come before the next statement, which moves the text out
                                 // into the key. Rows add up here, so products with 30 and 20 on
                                 // one day give that day 50.
                                 if (by_day) (*by_day)[read->text] += read->value;
                                 values[DayProductKey(std::move(read->text), read->id)] = read->value;
                                 return {};
                               });
}

}  // namespace

// As bytes, "2024-05-01" followed by 0xFF is above "2024-05-01T23:59:59" and still below
// "2024-05-02", because the tenth character decides first. So `rr_dt >= day AND rr_dt <
// day_end(day)` takes a date with or without a time part.
std::string day_end(std::string_view day) { return std::string(day) + '\xff'; }

std::expected<std::vector<std::string>, sqlite::Error> read_report_days(sqlite::Connection& connection,
                                                                        std::string_view date_from,
                                                                        std::optional<std::string_view> date_to) {
  // Without a last day the bound is the single byte 0xFF, which is above any UTF-8 text.
  const std::string end = date_to ? day_end(*date_to) : day_end("");
  auto days = connection.query_rows(report_days_sql, {date_from, end}, sqlite::first_column<std::string>);
  if (!days || !date_to) return days;
  // Matters when the last day is given shorter than a full date: the bound for "2024-05" lets all
  // of May through, yet "2024-05-03" sorts after "2024-05" and is dropped here. With a full date
  // there is nothing to remove.
  std::erase_if(*days, [&](const std::string& day) { return day > *date_to; });
  return days;
}

std::expected<std::vector<std::string>, sqlite::Error> read_product_days(sqlite::Connection& connection,
                                                                         std::int64_t nm_id,
                                                                         std::string_view date_from) {
  // Narrower than read_report_days(): a day counts only if the main report has a line of this
  // product.
  return connection.query_rows(product_days_sql, {nm_id, date_from}, sqlite::first_column<std::string>);
}

std::expected<std::vector<PnlSourceRow>, sqlite::Error> read_day_records(sqlite::Connection& connection,
                                                                         std::string_view day) {
  std::vector<PnlSourceRow> records;
  // The text made by day_end(day) lives until this whole statement ends, which covers every step
  // of the query.
  auto read = for_each_readable_row(connection, "financial_reports", pnl_day_sql, {day, day_end(day)},
                                    [&](const sqlite::Row& row) -> std::expected<void, sqlite::Error> {
                                      auto record = sqlite::read_record<PnlSourceRow>(row);
                                      if (!record) return std::unexpected(record.error());
                                      records.push_back(std::move(*record));
                                      return {};
                                    });
  // Records gathered before a database error are discarded, so a caller never takes part of a day
  // for the whole.
  if (!read) return std::unexpected(read.error());
  return records;
}

std::expected<void, sqlite::Error> read_day_lookups(sqlite::Connection& connection, std::string_view day,
                                                    PnlLookups& lookups) {
  // Everything but `cost_history` is emptied first, so one PnlLookups can serve day after day
  // without figures of an earlier day remaining. The cost history stays because it is read once
  // per run.
  lookups.storage_by_day.clear();
  lookups.ad_spend.clear();
  lookups.ad_spend_by_day.clear();
  lookups.storage_detail.clear();
  lookups.storage_detail_by_day.clear();
  lookups.acceptance_detail.clear();
  if (auto read = for_each_readable_row(connection, "storage_by_day", storage_of_day_sql, {day, day_end(day)},
                                        [&](const sqlite::Row& row) -> std::expected<void, sqlite::Error> {
                                          auto read_day = row.get<std::string>(0);
                                          if (!read_day) return std::unexpected(read_day.error());
                                          auto sum = row.get<double>(1);
                                          if (!sum) return std::unexpected(sum.error());
                                          // A day without storage lines gets no entry, which the
                                          // readers of this map take as 0.
                                          lookups.storage_by_day[std::move(*read_day)] = *sum;
                                          return {};
                                        });
      !read) {
    return read;
  }
  // The day is passed as both bounds, which narrows the range to that one date. The total per day
  // is gathered as well, since spend on products without a record that day is found by comparing
  // against it.
  if (auto read = read_day_product_values(connection, "campaign_stats", ad_spend_sql, {day, day}, lookups.ad_spend,
                                          &lookups.ad_spend_by_day);
      !read) {
    return read;
  }
  // The day's total is needed as the divisor when the storage fee is split among products in
  // proportion to their detail.
  if (auto read = read_day_product_values(connection, "storage_detail", detail_sql,
                                          {day, day, "хранение_детализация_руб", "api_storage"},
                                          lookups.storage_detail, &lookups.storage_detail_by_day);
      !read) {
    return read;
  }
  // No total per day is asked for: acceptance is looked up product by product, and a product
  // without a detail falls back on its own sum from the report.
  return read_day_product_values(connection, "acceptance_detail", detail_sql,
                                 {day, day, "приёмка_детализация_руб", "api_acceptance"}, lookups.acceptance_detail,
                                 nullptr);
}

// Appends without clearing, so it must be given lookups whose cost history is empty. A second read
// into the same object would put the early dates after the late ones and break the ascending
// order.
std::expected<void, sqlite::Error> read_cost_history(sqlite::Connection& connection, PnlLookups& lookups) {
  return for_each_readable_row(connection, "cost_price", cost_history_sql, {},
                               [&](const sqlite::Row& row) -> std::expected<void, sqlite::Error> {
                                 auto read = read_keyed_value(row, 1, 0);
                                 if (!read) return std::unexpected(read.error());
                                 lookups.cost_history[read->id].push_back({std::move(read->text), read->value});
                                 return {};
                               });
}

}  // namespace quillon::analytics
