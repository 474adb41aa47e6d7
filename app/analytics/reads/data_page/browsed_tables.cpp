/*
 * Describes four tables whose rows can be read month by month, and finds a description by its key.
 * months_of gives the span of days the months run over, and month_rows returns a table name or
 * subquery for one month, adding the parameters it needs to the SqlWithParams it is handed.
 * kept_rows and row_days answer from separate count tables, or with an empty optional when those
 * are not kept. The stock and analytics sources can also fill temporary tables, so their SQL must
 * run on the same connection, before another month_rows call refills them.
 */
#include "app/analytics/reads/data_page/browsed_tables.h"

#include <algorithm>
#include <array>
#include <map>

#include "app/analytics/store/stock_planning.h"
#include "app/db/schema/row_counts_tables.h"
#include "core/sqlite/record_params.h"
#include "core/sqlite/record_row.h"

namespace quillon::analytics {
namespace {

using Kind = FieldKind;

// A month of the field `column` of `alias`: from its first text to its end.
std::string month_condition(std::string_view column, const PeriodStep& month, SqlWithParams& sql) {
  // The end is compared with < or <= as the step says. A step from day 10 whose end is the 1st of
  // the next month, not included, stops at the last day of its own month, so a following step that
  // starts on the 1st does not count that day twice.
  return fmt::format("{0} >= {1} AND {0} {2} {3}", column, sql.param(month.first), month.end_included ? "<=" : "<",
                     sql.param(month.end));
}

// The query's own period as the months' span.
std::expected<std::optional<std::pair<std::string, std::string>>, sqlite::Error> own_period(sqlite::Connection&,
                                                                                           const DataRowsQuery& query) {
  // The span is present even when the table holds no rows in it, unlike that of analytics_months,
  // which is empty when nothing was fetched.
  return std::optional(std::pair{query.date_from, query.date_to});
}

// The sum of `column` of the kept counts `table` over the period's days of `day`, or none where
// they are not kept.
std::expected<std::optional<std::int64_t>, sqlite::Error> kept_sum(sqlite::Connection& connection,
                                                                   std::string_view table, std::string_view column,
                                                                   std::string_view day, const DataRowsQuery& query) {
  auto present = db::schema::row_counts_kept(connection, table);
  if (!present) return std::unexpected(present.error());
  // An empty optional means that no counts are kept, which differs from a count of 0; a caller
  // must not read it as "no rows".
  if (!*present) return std::optional<std::int64_t>{};
  // Names cannot be bound as SQL parameters, so table and columns are formatted into the text and
  // must be identifiers from the code, while the dates are bound. COALESCE turns the NULL that SUM
  // gives over no rows into 0, which the int64 read needs.
  auto sum = connection.query_one(
      fmt::format("SELECT COALESCE(SUM({}), 0) FROM {} WHERE {} >= ?1 AND {} <= ?2", column, table, day, day),
      {query.date_from, query.date_to}, sqlite::first_column<std::int64_t>);
  if (!sum) return std::unexpected(sum.error());
  return std::optional(*sum);
}

// The days of `day` of the kept counts `table` whose `period` lies in the query's period, or none
// where they are not kept.
std::expected<std::optional<std::vector<std::string>>, sqlite::Error> kept_days(sqlite::Connection& connection,
                                                                                std::string_view table,
                                                                                std::string_view day,
                                                                                std::string_view period,
                                                                                const DataRowsQuery& query) {
  auto present = db::schema::row_counts_kept(connection, table);
  if (!present) return std::unexpected(present.error());
  if (!*present) return std::optional<std::vector<std::string>>{};
  // The listed day and the filtered day may be different columns, as they are for analytics. One
  // fetch day can then stand beside several business days, and DISTINCT keeps it from being listed
  // more than once.
  auto days = connection.query_rows(
      fmt::format("SELECT DISTINCT {} FROM {} WHERE {} >= ?1 AND {} <= ?2 ORDER BY 1", day, table, period, period),
      {query.date_from, query.date_to}, sqlite::first_column<std::string>);
  if (!days) return std::unexpected(days.error());
  return std::optional(std::move(*days));
}

// ---- campaign_stats

constexpr std::string_view campaign_sums =
    "SELECT date, advert_id, nm_id, nm_name, SUM(views) AS views, SUM(clicks) AS clicks, "
    "CASE WHEN SUM(views) > 0 THEN CAST(SUM(clicks) AS REAL) / SUM(views) * 100 ELSE 0 END AS ctr, "
    "CASE WHEN SUM(clicks) > 0 THEN SUM(sum) / SUM(clicks) ELSE 0 END AS cpc, SUM(atbs) AS atbs, "
    "SUM(orders) AS orders, CASE WHEN SUM(clicks) > 0 THEN CAST(SUM(orders) AS REAL) / SUM(clicks) * 100 ELSE 0 END "
    "AS cr, SUM(shks) AS shks, SUM(sum) AS sum, SUM(sum_price) AS sum_price FROM campaign_stats";

// A row here is a group of stored rows with the same day, campaign, product and name, and its
// rates are worked out again from the group's sums. Stored rows with 1 click in 10 views and 9
// clicks in 190 views give a ctr of 10 / 200 * 100 = 5, not the mean of the two rates. The CAST
// matters because dividing whole numbers in SQLite would give 0, and the CASE gives 0 where there
// is nothing to divide by.
BrowsedTable campaign_table() {
  return BrowsedTable{
      .key = "campaign_stats",
      .fields = {{"date", Kind::text}, {"advert_id", Kind::integer}, {"nm_id", Kind::integer}, {"nm_name", Kind::text},
                 {"views", Kind::integer}, {"clicks", Kind::integer}, {"ctr", Kind::real}, {"cpc", Kind::real},
                 {"atbs", Kind::integer}, {"orders", Kind::integer}, {"cr", Kind::real}, {"shks", Kind::integer},
                 {"sum", Kind::real}, {"sum_price", Kind::real}},
      .listing = {"date", "advert_id", "nm_id", "nm_name"},
      .searched = {"nm_name", "advert_id", "nm_id"},
      .month_field = "date",
      .computed = {},
      .months_of = own_period,
      .month_rows = [](sqlite::Connection&, const DataRowsQuery&, const PeriodStep& month, MonthUse, SqlWithParams& sql)
          -> std::expected<std::string, sqlite::Error> {
        // campaign_sums ends at its FROM clause, so the month's condition and the grouping are
        // added here. The condition is on date, which is also a grouping column, so no group is
        // split between two months.
        return fmt::format("({} WHERE {} GROUP BY date, advert_id, nm_id, nm_name)", campaign_sums,
                           month_condition("date", month, sql));
      },
      .kept_rows = [](sqlite::Connection& connection, const DataRowsQuery& query) {
        // Sums the number of groups and not of stored rows, because a group is what month_rows
        // yields as one row.
        return kept_sum(connection, "campaign_day_groups", "groups", "date", query);
      },
      .row_days = [](sqlite::Connection& connection, const DataRowsQuery& query) {
        return kept_days(connection, "campaign_day_groups", "date", "date", query);
      },
      .complete = nullptr,
  };
}

// ---- stocks_products

constexpr std::string_view stock_stored =
    "date, nm_id, product_name, subject_name, brand_name, vendor_code, stock_count, stock_sum, orders_count, "
    "orders_sum, buyout_count, buyout_sum, buyout_percent";

// The table a month's planned rows are written to, for its sort and filters to read.
constexpr std::string_view stock_plans_table = "temp.data_page_stock_plans";

// Of the seven planning figures this handles the one that is optional, so that a missing rate is
// not passed on as a computed number.
FieldValue value_of(const std::optional<double>& value) { return value ? FieldValue(*value) : FieldValue(); }

// The planning figures of `plans` into the computed places of `rows`, its 14th to 20th fields.
void put_plans(const std::vector<StockPlanRow>& plans, std::vector<TableRow>& rows) {
  // Plans and rows are matched by index alone, so the planning must keep the order and number of
  // the rows. The fixed places follow the field order in stock_table: a field added or moved there
  // before the computed ones shifts them, and the numbers here must change with it.
  for (std::size_t at = 0; at < rows.size(); ++at) {
    const StockPlanRow& plan = plans[at];
    TableRow& row = rows[at];
    row[13] = plan.orders_per_day;
    row[14] = plan.days_left;
    row[15] = plan.days_till_order;
    row[16] = plan.supply_plan;
    row[17] = value_of(plan.buyout_rate_30d);
    row[18] = plan.adjusted_orders_per_day;
    row[19] = plan.return_processing_days;
  }
}

// What the planning reads of the rows: their day, product and stock.
std::vector<StockPlanRow> plan_rows_of(const std::vector<TableRow>& rows) {
  std::vector<StockPlanRow> plans;
  plans.reserve(rows.size());
  // std::get throws when the value holds another type, so the rows must carry the day as text and
  // the product and stock as whole numbers, in places 0, 1 and 6 of stock_table's fields.
  const auto text = [](const FieldValue& value) { return std::get<std::string>(value); };
  const auto whole = [](const FieldValue& value) { return std::get<std::int64_t>(value); };
  for (const TableRow& row : rows) {
    StockPlanRow plan;
    plan.date = text(row[0]);
    plan.nm_id = whole(row[1]);
    plan.stock_count = whole(row[6]);
    plans.push_back(std::move(plan));
  }
  return plans;
}

// Fills in the planning figures for rows read from the unplanned source, whose computed columns
// hold placeholders. All rows are planned in one call, and if that fails they are returned as they
// came.
std::expected<void, sqlite::Error> complete_stock_rows(sqlite::Connection& connection, std::vector<TableRow>& rows) {
  std::vector<StockPlanRow> plans = plan_rows_of(rows);
  if (auto planned = plan_stock_rows(connection, plans); !planned) return planned;
  put_plans(plans, rows);
  return {};
}

// The month's rows planned, written to the temporary table the month's statement reads.
std::expected<void, sqlite::Error> write_month_plans(sqlite::Connection& connection, const PeriodStep& month) {
  SqlWithParams sql;
  const std::string condition = month_condition("date", month, sql);
  // The stored columns are followed by seven placeholders, so that the row has the twenty columns
  // a StockPlanRow is read from. plan_stock_rows then works on these records in place.
  auto rows = connection.query_rows(
      fmt::format("SELECT {}, 0.0, 0.0, 0.0, 0.0, NULL, 0.0, 0.0 FROM stocks_products WHERE {}", stock_stored, condition),
      sql.params(), sqlite::read_record<StockPlanRow>);
  if (!rows) return std::unexpected(rows.error());
  if (auto planned = plan_stock_rows(connection, *rows); !planned) return planned;
  // A temporary table lives as long as its connection, so a later month finds it already there.
  // Creating it only if absent and then emptying it serves both cases; without the DELETE the rows
  // of an earlier month would be mixed with this one's.
  if (auto made = connection.execute_batch(fmt::format(
          "CREATE TEMP TABLE IF NOT EXISTS data_page_stock_plans (date TEXT, nm_id INTEGER, product_name TEXT, "
          "subject_name TEXT, brand_name TEXT, vendor_code TEXT, stock_count INTEGER, stock_sum REAL, "
          "orders_count INTEGER, orders_sum REAL, buyout_count INTEGER, buyout_sum REAL, buyout_percent REAL, "
          "orders_per_day REAL, days_left REAL, days_till_order REAL, supply_plan REAL, buyout_rate_30d REAL, "
          "adjusted_orders_per_day REAL, return_processing_days REAL); DELETE FROM {};",
          stock_plans_table));
      !made) {
    return made;
  }
  // Values go in by position, so the column list of the temporary table, the twenty placeholders
  // and the field order of StockPlanRow must stay in step.
  auto statement = connection.prepare(fmt::format(
      "INSERT INTO {} VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20)",
      stock_plans_table));
  if (!statement) return std::unexpected(statement.error());
  for (const StockPlanRow& row : *rows) {
    // The vector outlives both bind and run, so the span handed to bind stays valid while the row
    // is inserted.
    const std::vector<sqlite::Param> params = sqlite::record_params(row);
    if (auto bound = statement->bind(std::span<const sqlite::Param>(params)); !bound) return bound;
    if (auto ran = statement->run(); !ran) return ran;
  }
  return {};
}

// The first thirteen fields are those of stock_stored, in the same order, and the other seven are
// the planning figures also named in computed. Those seven are not stored in stocks_products, so
// they come either from write_month_plans before the month is read or from complete_stock_rows
// afterwards.
BrowsedTable stock_table() {
  return BrowsedTable{
      .key = "stocks_products",
      .fields = {{"date", Kind::text}, {"nm_id", Kind::integer}, {"product_name", Kind::text},
                 {"subject_name", Kind::text}, {"brand_name", Kind::text}, {"vendor_code", Kind::text},
                 {"stock_count", Kind::integer}, {"stock_sum", Kind::real}, {"orders_count", Kind::integer},
                 {"orders_sum", Kind::real}, {"buyout_count", Kind::integer}, {"buyout_sum", Kind::real},
                 {"buyout_percent", Kind::real}, {"orders_per_day", Kind::real}, {"days_left", Kind::real},
                 {"days_till_order", Kind::real}, {"supply_plan", Kind::real},
                 {"buyout_rate_30d", Kind::real, false, true}, {"adjusted_orders_per_day", Kind::real, false},
                 {"return_processing_days", Kind::real, false}},
      .listing = {"date", "nm_id"},
      .searched = {"product_name", "vendor_code", "nm_id"},
      .month_field = "date",
      .computed = {"orders_per_day", "days_left", "days_till_order", "supply_plan", "buyout_rate_30d",
                   "adjusted_orders_per_day", "return_processing_days"},
      .months_of = own_period,
      .month_rows = [](sqlite::Connection& connection, const DataRowsQuery&, const PeriodStep& month, MonthUse use,
                       SqlWithParams& sql) -> std::expected<std::string, sqlite::Error> {
        // When the statement itself needs the planning figures, they must exist before it runs, so
        // the whole month is planned and written first. The result is then just a table name: the
        // month's condition was already applied with parameters of its own, and nothing is added
        // to sql.
        if (use.planned) {
          if (auto written = write_month_plans(connection, month); !written) return std::unexpected(written.error());
          return std::string(stock_plans_table);
        }
        // The cheaper way plans nothing here and gives 0.0 or NULL as placeholders, which keeps
        // the columns the same in both cases. They are not real figures: a sort or filter on them
        // would be meaningless, and complete_stock_rows has to replace them before use.
        return fmt::format(
            "(SELECT {}, 0.0 AS orders_per_day, 0.0 AS days_left, 0.0 AS days_till_order, 0.0 AS supply_plan, "
            "NULL AS buyout_rate_30d, 0.0 AS adjusted_orders_per_day, 0.0 AS return_processing_days "
            "FROM stocks_products WHERE {})",
            stock_stored, month_condition("date", month, sql));
      },
      .kept_rows = [](sqlite::Connection& connection, const DataRowsQuery& query) {
        return kept_sum(connection, "stock_product_day_rows", "rows", "date", query);
      },
      .row_days = [](sqlite::Connection& connection, const DataRowsQuery& query) {
        return kept_days(connection, "stock_product_day_rows", "date", "date", query);
      },
      .complete = complete_stock_rows,
  };
}

// ---- stocks_sizes_offices

BrowsedTable size_office_table() {
  // The two helpers differ just in the third flag. A field made with kept is still part of fields,
  // so field and place_of find it, and chrt_id and office_id serve in listing although they are
  // not marked as shown.
  auto shown = [](std::string_view name, Kind kind) { return TableField{name, kind, true}; };
  auto kept = [](std::string_view name, Kind kind) { return TableField{name, kind, false}; };
  return BrowsedTable{
      .key = "stocks_sizes_offices",
      .fields = {shown("date", Kind::text), shown("nm_id", Kind::integer), shown("product_name", Kind::text),
                 shown("brand_name", Kind::text), shown("size_name", Kind::text), kept("chrt_id", Kind::integer),
                 shown("region_name", Kind::text), kept("office_id", Kind::integer), shown("office_name", Kind::text),
                 shown("orders_count", Kind::integer), kept("orders_sum", Kind::real),
                 shown("buyout_count", Kind::integer), kept("buyout_sum", Kind::real),
                 shown("buyout_percent", Kind::real), shown("stock_count", Kind::integer), kept("stock_sum", Kind::real),
                 shown("sale_rate_days", Kind::integer), shown("avg_stock_turnover_days", Kind::integer),
                 shown("lost_orders_count", Kind::real), shown("lost_buyouts_count", Kind::real),
                 kept("avg_orders", Kind::real), shown("to_client_count", Kind::integer),
                 shown("orders_count_office", Kind::integer), kept("orders_sum_office", Kind::real),
                 shown("buyout_count_office", Kind::integer), kept("buyout_sum_office", Kind::real),
                 shown("buyout_percent_office", Kind::real), shown("stock_count_office", Kind::integer),
                 kept("stock_sum_office", Kind::real), kept("sale_rate_days_office", Kind::integer),
                 kept("avg_stock_turnover_days_office", Kind::integer), kept("lost_orders_count_office", Kind::real),
                 kept("lost_buyouts_count_office", Kind::real), kept("avg_orders_office", Kind::real),
                 kept("to_client_count_office", Kind::integer)},
      .listing = {"date", "nm_id", "chrt_id", "office_id"},
      .searched = {"product_name", "size_name", "office_name", "nm_id"},
      .month_field = "date",
      .computed = {},
      .months_of = own_period,
      .month_rows = [](sqlite::Connection&, const DataRowsQuery&, const PeriodStep& month, MonthUse, SqlWithParams& sql)
          -> std::expected<std::string, sqlite::Error> {
        // Stored rows pass through as they are, without grouping or computed columns, so the kept
        // count below is one of plain rows.
        return fmt::format("(SELECT * FROM stocks_sizes_offices WHERE {})", month_condition("date", month, sql));
      },
      .kept_rows = [](sqlite::Connection& connection, const DataRowsQuery& query) {
        return kept_sum(connection, "stock_size_day_rows", "rows", "date", query);
      },
      .row_days = [](sqlite::Connection& connection, const DataRowsQuery& query) {
        return kept_days(connection, "stock_size_day_rows", "date", "date", query);
      },
      .complete = nullptr,
  };
}

// ---- analytics

// The fetch days of each business day: of the kept counts, else from the key's first two fields (a
// seek each).
std::expected<std::map<std::string, std::vector<std::string>>, sqlite::Error> fetch_days(sqlite::Connection& connection) {
  std::map<std::string, std::vector<std::string>> days;
  // Both ways give the fetch days of a business day in ascending order. If the counts are kept,
  // they are taken as complete, and an empty count table gives an empty map without a look at
  // analytics.
  auto kept = db::schema::row_counts_kept(connection, "analytics_fetch_days");
  if (!kept) return std::unexpected(kept.error());
  if (*kept) {
    auto visited = connection.visit_rows(
        "SELECT business_date, date FROM analytics_fetch_days ORDER BY business_date, date", {},
        [](const sqlite::Row& row) -> std::expected<std::pair<std::string, std::string>, sqlite::Error> {
          auto business = row.get<std::string>(0);
          if (!business) return std::unexpected(business.error());
          auto date = row.get<std::string>(1);
          if (!date) return std::unexpected(date.error());
          return std::pair{std::move(*business), std::move(*date)};
        },
        [&](std::pair<std::string, std::string> day) { days[day.first].push_back(std::move(day.second)); });
    if (!visited) return std::unexpected(visited.error());
    return days;
  }
  // Holds the pair found last, from which the next seek starts; it is empty just for the first
  // query.
  std::optional<std::pair<std::string, std::string>> last;
  for (;;) {
    // Steps from one distinct (date, business_date) pair to the next and skips the rows that share
    // a pair. With the pairs (5, 4), (5, 5) and (6, 5) it takes four queries, the last one finding
    // nothing, however many rows each pair has. The result is 4 with fetch day 5, and 5 with fetch
    // days 5 and 6.
    auto next = connection.query_rows(
        last ? "SELECT date, business_date FROM analytics WHERE (date, business_date) > (?1, ?2) "
               "ORDER BY date, business_date LIMIT 1"
             : "SELECT date, business_date FROM analytics ORDER BY date, business_date LIMIT 1",
        last ? sqlite::Params{last->first, last->second} : sqlite::Params{},
        [](const sqlite::Row& row) -> std::expected<std::pair<std::string, std::string>, sqlite::Error> {
          auto date = row.get<std::string>(0);
          if (!date) return std::unexpected(date.error());
          auto business = row.get<std::string>(1);
          if (!business) return std::unexpected(business.error());
          return std::pair{std::move(*date), std::move(*business)};
        });
    if (!next) return std::unexpected(next.error());
    if (next->empty()) return days;
    // The pair must move forward on each round, as the strict comparison in the query depends on
    // it; otherwise the loop would find the same pair again and not end.
    last = std::move(next->front());
    days[last->second].push_back(last->first);
  }
}

// The query's period is one of business days, but months of this table run over fetch days, so the
// period is translated into the range from the earliest to the latest fetch of its business days.
// If business days 1 to 3 were fetched on days 2, 3 and 4, and day 1 again on day 9, the span is 2
// to 9 and reaches past the period. With no fetch at all it stays empty.
std::expected<std::optional<std::pair<std::string, std::string>>, sqlite::Error> analytics_months(
    sqlite::Connection& connection, const DataRowsQuery& query) {
  auto days = fetch_days(connection);
  if (!days) return std::unexpected(days.error());
  std::optional<std::pair<std::string, std::string>> span;
  // The map is ordered by business day, so the walk starts at the first one not before date_from
  // and stops after date_to. This relies on dates being text that sorts in calendar order.
  for (auto it = days->lower_bound(query.date_from); it != days->end() && it->first <= query.date_to; ++it) {
    for (const std::string& day : it->second) {
      if (!span) span = std::pair{day, day};
      span->first = std::min(span->first, day);
      span->second = std::max(span->second, day);
    }
  }
  return span;
}

// The fetch days of the period's business days, each marked when it is its business day's first,
// written to the temporary table a month's statement looks fetches up in.
std::expected<void, sqlite::Error> write_fetches(sqlite::Connection& connection, const DataRowsQuery& query) {
  auto days = fetch_days(connection);
  if (!days) return std::unexpected(days.error());
  // The table is emptied before it is filled, since the same connection may still hold the fetches
  // of another query's period. Its primary key lets the month's statement look fetches up by
  // business day and then by date.
  if (auto made = connection.execute_batch(
          "CREATE TEMP TABLE IF NOT EXISTS data_page_fetches (business_date TEXT, date TEXT, first INTEGER, "
          "PRIMARY KEY (business_date, date)) WITHOUT ROWID; DELETE FROM temp.data_page_fetches;");
      !made) {
    return made;
  }
  auto statement = connection.prepare("INSERT INTO temp.data_page_fetches VALUES (?1, ?2, ?3)");
  if (!statement) return std::unexpected(statement.error());
  for (auto it = days->lower_bound(query.date_from); it != days->end() && it->first <= query.date_to; ++it) {
    // The list is never empty here, because fetch_days creates an entry only when it adds a day to
    // it; the dereference depends on that.
    const std::string& first = *std::ranges::min_element(it->second);
    for (const std::string& day : it->second) {
      // Business day 4 fetched on days 5 and 9 gives the rows (4, 5, 1) and (4, 9, 0).
      if (auto bound = statement->bind({it->first, day, day == first ? 1 : 0}); !bound) return bound;
      if (auto ran = statement->run(); !ran) return ran;
    }
  }
  return {};
}

// The columns carry the alias a because the month's statement joins analytics with the fetches
// table, and both have date and business_date.
constexpr std::string_view analytics_columns =
    "a.date, a.business_date, a.nm_id, a.brand, a.vendor_code, a.subject_name, a.subject_id, a.period, a.metric, "
    "a.value";

// The same key of a's business day at a fetch `relation` to a's ("<" earlier, ">" later).
std::string same_key_fetched(std::string_view relation) {
  // The text works only inside a query that calls analytics a, and after write_fetches has filled
  // the temporary table on the same connection. Going through that table leads to the other
  // fetches of the business day by date, and a row counts as the same key when business day,
  // product, period and metric all agree.
  return fmt::format(
      "EXISTS (SELECT 1 FROM temp.data_page_fetches e JOIN analytics b ON b.date = e.date "
      "AND b.business_date = a.business_date AND b.nm_id = a.nm_id AND b.period = a.period AND b.metric = a.metric "
      "WHERE e.business_date = a.business_date AND e.date {} a.date)",
      relation);
}

// The same figure can be stored once per fetch, so month_rows picks a single row for each key of
// business day, product, period and metric. That is why listing needs no fetch date to tell rows
// apart.
BrowsedTable analytics_table() {
  return BrowsedTable{
      .key = "analytics",
      .fields = {{"date", Kind::text}, {"business_date", Kind::text}, {"nm_id", Kind::integer}, {"brand", Kind::text},
                 {"vendor_code", Kind::text}, {"subject_name", Kind::text}, {"subject_id", Kind::integer},
                 {"period", Kind::text}, {"metric", Kind::text}, {"value", Kind::real}},
      .listing = {"business_date", "nm_id", "period", "metric"},
      .searched = {"metric", "brand", "subject_name", "vendor_code", "nm_id"},
      .month_field = "date",
      .computed = {},
      .months_of = analytics_months,
      .month_rows = [](sqlite::Connection& connection, const DataRowsQuery& query, const PeriodStep& month, MonthUse use,
                       SqlWithParams& sql) -> std::expected<std::string, sqlite::Error> {
        // The fetches of the whole period are written, not just the month's, because the fetch
        // that replaces or precedes a row may lie in another month. Leaving those out would let
        // one key appear in two months.
        if (auto written = write_fetches(connection, query); !written) return std::unexpected(written.error());
        // Each fetch of the month's, its rows by the key's first fields; a row its key's latest when
        // no later fetch holds the key, and, counted, its key's first when none before does.
        const std::string kept = use.counted ? fmt::format("(f.first OR NOT {})", same_key_fetched("<"))
                                             : fmt::format("NOT {}", same_key_fetched(">"));
        // A key fetched on days 5 and 9 yields its row of day 5 when counted and its row of day 9
        // otherwise, so over all the months it is taken once either way. The first flag settles
        // the counted case without a lookup, since nothing can precede a business day's first
        // fetch.
        return fmt::format(
            "(SELECT {} FROM temp.data_page_fetches f JOIN analytics a ON a.date = f.date AND a.business_date = "
            "f.business_date WHERE {} AND {})",
            analytics_columns, month_condition("a.date", month, sql), kept);
      },
      .kept_rows = [](sqlite::Connection& connection, const DataRowsQuery& query) {
        // Counts keys by business day, so that a key fetched several times adds one, in line with
        // the single row month_rows keeps for it.
        return kept_sum(connection, "analytics_day_keys", "keys", "business_date", query);
      },
      .row_days = [](sqlite::Connection& connection, const DataRowsQuery& query) {
        // Filters by business day but lists fetch days, the days that month_field refers to.
        return kept_days(connection, "analytics_fetch_days", "date", "business_date", query);
      },
      .complete = nullptr,
  };
}

}  // namespace

// The pointer leads into this table's own fields and is null for an unknown name, which makes this
// the way to check a name before place_of is used.
const TableField* BrowsedTable::field(std::string_view name) const {
  const auto found = std::ranges::find(fields, name, &TableField::name);
  return found == fields.end() ? nullptr : &*found;
}

// An unknown name gives the number of fields, one past the last valid place, so the result must
// not be used as an index unless the name is known to exist.
std::size_t BrowsedTable::place_of(std::string_view name) const {
  return static_cast<std::size_t>(std::ranges::find(fields, name, &TableField::name) - fields.begin());
}

const BrowsedTable* browsed_table(std::string_view key) {
  // The tables are built on the first call and then live until the program ends, so the returned
  // pointers stay valid and callers do not own them. A key that matches none of the four gives
  // null.
  static const std::array<BrowsedTable, 4> tables = {campaign_table(), stock_table(), size_office_table(),
                                                    analytics_table()};
  const auto found = std::ranges::find(tables, key, &BrowsedTable::key);
  return found == tables.end() ? nullptr : &*found;
}

}  // namespace quillon::analytics
