#pragma once
// The stored tables the data page browses beside the metric rows, as table_pages.h reads them: each
// row's fields in the order of the table's command (the keys of its JSON), which of them the page
// shows, searches and sorts, the order in which the command lists its rows, and the SQL of the rows
// of one month of the period.
//
// - campaign_stats: the advertising statistics summed over app types per day, campaign, product
//   and product name (`get_campaign_stats`, campaign_stats.h);
// - stocks_products: the daily stock with its planning figures (`get_stocks_products`,
//   stock_planning.h), planned for the rows a page answers, or for a month's rows when the sort or
//   a filter takes a planning figure;
// - stocks_sizes_offices: the stock by size and office as stored;
// - analytics: the sales funnel's values, each business day as it stood at its latest fetch
//   (`get_analytics`, analytics_values.h); the months are those of the fetch day, which the page
//   sorts by first, and the period bounds the business day. A count takes each key at its first
//   fetch instead, which needs no look-up for the rows of a business day's first fetch.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/analytics/reads/data_page/period_steps.h"
#include "app/analytics/reads/data_page/rows_query.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

enum class FieldKind { text, integer, real };

struct TableField {
  std::string_view name;
  FieldKind kind;
  bool shown = true;     // a column of the page: searched, filtered and sorted by name
  bool nullable = false;
};

// A field's value as a read holds it: none (NULL), a whole number, a real, a text.
using FieldValue = std::variant<std::monostate, std::int64_t, double, std::string>;
using TableRow = std::vector<FieldValue>;

struct BrowsedTable;

// What a read takes of a month's rows: `planned` when they must carry what is computed of them (a
// sort or filter takes it); `counted` when only their number matters, which a table may reach by
// another way to the same rows.
struct MonthUse {
  bool planned = false;
  bool counted = false;
};

// The SQL of the rows of one month (a subquery, or a table the hook filled), its parameters bound
// in `sql`.
using MonthRows = std::function<std::expected<std::string, sqlite::Error>(
    sqlite::Connection& connection, const DataRowsQuery& query, const PeriodStep& month, MonthUse use,
    SqlWithParams& sql)>;

struct BrowsedTable {
  std::string_view key;
  std::vector<TableField> fields;
  // The order in which the table's command lists its rows, ascending: the last keys of every sort.
  std::vector<std::string_view> listing;
  std::vector<std::string_view> searched;
  // The field the months are cut on.
  std::string_view month_field;
  // The fields computed for the rows as they are read; none where every field is stored.
  std::vector<std::string_view> computed;
  // The first and last day of the months a query's period reaches (its own unless the months are of
  // another field).
  std::function<std::expected<std::optional<std::pair<std::string, std::string>>, sqlite::Error>(
      sqlite::Connection&, const DataRowsQuery&)>
      months_of;
  MonthRows month_rows;
  // The period's rows as counted at write time (app/db/schema/row_counts_tables.h); none where the
  // table's rows are not counted so, and the read counts them a month at a time.
  std::function<std::expected<std::optional<std::int64_t>, sqlite::Error>(sqlite::Connection&, const DataRowsQuery&)>
      kept_rows;
  // The days of `month_field` that hold the period's rows, as counted at write time, for a count
  // that reads every row it lets through to go a day at a time; none where they are not counted so.
  std::function<std::expected<std::optional<std::vector<std::string>>, sqlite::Error>(sqlite::Connection&,
                                                                                     const DataRowsQuery&)>
      row_days;
  // Fills the computed fields of the rows a page answers, read without them; none for a table
  // without any.
  std::function<std::expected<void, sqlite::Error>(sqlite::Connection&, std::vector<TableRow>&)> complete;

  const TableField* field(std::string_view name) const;
  std::size_t place_of(std::string_view name) const;
};

// The table of `key`, or none.
const BrowsedTable* browsed_table(std::string_view key);

}  // namespace quillon::analytics
