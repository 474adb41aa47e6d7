/*
 * Reads pages, counts and distinct column values of a table described by a BrowsedTable, whose
 * callbacks supply the period's span and the relation holding a month's rows. Each read cuts the
 * period into steps and enters with_connection anew for each, so the lock is not held across the
 * whole period. MonthStatement builds the SQL of one step; the page read then joins the steps'
 * rows in memory, where before_in must order them just as the statement's ORDER BY does.
 */
#include "app/analytics/reads/data_page/table_pages.h"

#include <algorithm>
#include <climits>
#include <set>

#include "app/analytics/reads/data_page/number_text.h"
#include "core/json/record.h"
#include "core/text/unicode_case.h"

namespace quillon::analytics {
namespace {

// A rank past every value a key's order lists.
constexpr std::int64_t unlisted_rank = INT_MAX;

// One key of the order.
struct OrderKey {
  std::size_t place = 0;  // of the field among the table's
  bool descending = false;
  const std::vector<std::string>* order = nullptr;  // for a text ranked by the page's collation
};

// Columns are looked up without a check, so the query's sort must name fields the table has. The
// keys may point into query.sort, and the query must outlive them.
std::vector<OrderKey> order_keys(const BrowsedTable& table, const DataRowsQuery& query) {
  std::vector<OrderKey> keys;
  for (const DataRowsSortKey& key : query.sort) {
    const TableField& field = *table.field(key.column);
    OrderKey order{table.place_of(key.column), key.direction == "desc", nullptr};
    // A collation list is ignored on a number, which sorts by value; a text without a list
    // compares by bytes.
    if (field.kind == FieldKind::text && !key.order.empty()) order.order = &key.order;
    keys.push_back(order);
  }
  // The listing columns come last to settle ties, so that a page can resume from a row without
  // skipping or repeating its equals.
  for (std::string_view column : table.listing) keys.push_back({table.place_of(column), false, nullptr});
  return keys;
}

// Whether the sort or a filter takes a computed field, which the month's rows must then carry.
bool takes_computed(const BrowsedTable& table, const DataRowsQuery& query, bool with_sort) {
  const auto computed = [&](std::string_view column) { return std::ranges::find(table.computed, column) != table.computed.end(); };
  // The counts pass with_sort as false, because order does not change how many rows there are.
  if (with_sort && std::ranges::any_of(query.sort, [&](const DataRowsSortKey& key) { return computed(key.column); })) return true;
  // A filter without values narrows nothing, so it does not call for the computed field either.
  return std::ranges::any_of(query.filters, [&](const DataRowsFilter& filter) { return !filter.values.empty() && computed(filter.column); });
}

// Goes by how SQLite stored the value, not by the field's kind alone: a whole number in a real
// field may come back as an integer and is widened here, so that comparisons and JSON treat it as
// a real.
FieldValue read_value(const sqlite::Row& row, int at, FieldKind kind) {
  switch (row.storage_class(at)) {
    case sqlite::StorageClass::null: return FieldValue();
    case sqlite::StorageClass::integer: {
      const std::int64_t whole = row.get<std::int64_t>(at).value_or(0);
      return kind == FieldKind::real ? FieldValue(static_cast<double>(whole)) : FieldValue(whole);
    }
    case sqlite::StorageClass::real: return row.get<double>(at).value_or(0);
    default: return std::string(row.column_bytes(at));
  }
}

// The value of a key: a ranked text's rank, else the field's value.
FieldValue key_value(const TableRow& row, const OrderKey& key) {
  const FieldValue& value = row[key.place];
  if (!key.order) return value;
  const auto* text = std::get_if<std::string>(&value);
  const auto found = text ? std::ranges::find(*key.order, *text) : key.order->end();
  // Unlisted texts and nulls share one rank and tie, leaving the next keys to decide. This mirrors
  // the COALESCE in MonthStatement::expression; the two must change together.
  return found == key.order->end() ? unlisted_rank : static_cast<std::int64_t>(found - key.order->begin());
}

// As SQLite orders values: NULL, then numbers by value, then texts by their bytes.
int compare_values(const FieldValue& a, const FieldValue& b) {
  // Depends on the order of the variant's alternatives: index 0 is null, 3 is text, and the rest
  // are numbers.
  const auto rank = [](const FieldValue& value) { return value.index() == 0 ? 0 : value.index() == 3 ? 2 : 1; };
  if (rank(a) != rank(b)) return rank(a) < rank(b) ? -1 : 1;
  if (rank(a) == 0) return 0;
  if (rank(a) == 2) return std::get<std::string>(a).compare(std::get<std::string>(b)) < 0 ? -1 : std::get<std::string>(a) == std::get<std::string>(b) ? 0 : 1;
  const auto* ai = std::get_if<std::int64_t>(&a);
  const auto* bi = std::get_if<std::int64_t>(&b);
  // Two whole numbers are compared as integers, since doubles cannot tell all of them apart past
  // 2^53.
  if (ai && bi) return *ai < *bi ? -1 : *ai > *bi ? 1 : 0;
  const double x = ai ? static_cast<double>(*ai) : std::get<double>(a);
  const double y = bi ? static_cast<double>(*bi) : std::get<double>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

// Whether `a` comes before `b` in the order walked (`forward`, or backward from the end).
bool before_in(const std::vector<OrderKey>& keys, bool forward, const TableRow& a, const TableRow& b) {
  for (const OrderKey& key : keys) {
    const int compared = compare_values(key_value(a, key), key_value(b, key));
    // With a descending key walked forward the right side is false, so `a` comes first when it
    // compares greater; walked backward, it comes first when it compares less.
    if (compared != 0) return (compared < 0) == (forward != key.descending);
  }
  // Equal rows must give false, as the sort needs a strict ordering.
  return false;
}

// A value as a bound parameter.
std::string bound(SqlWithParams& sql, const FieldValue& value) {
  if (const auto* whole = std::get_if<std::int64_t>(&value)) return sql.param(*whole);
  if (const auto* real = std::get_if<double>(&value)) return sql.param(*real);
  if (const auto* text = std::get_if<std::string>(&value)) return sql.param(*text);
  return "NULL";
}

// A field of a row the page received, as the table holds it.
FieldValue from_json(const json::Value& row, const TableField& field) {
  // A row that is not an object, or lacks the field, yields null instead of an error.
  const auto* object = row.get_if<json::Value::Object>();
  if (!object) return FieldValue();
  const auto found = object->find(std::string(field.name));
  if (found == object->end()) return FieldValue();
  const json::Value& value = found->second;
  if (const auto* text = value.get_if<std::string>()) return *text;
  if (const auto* whole = value.get_if<std::int64_t>()) {
    // JSON may carry the real 5.0 as a plain 5; widening it keeps the bound the same type as the
    // column's values.
    return field.kind == FieldKind::real ? FieldValue(static_cast<double>(*whole)) : FieldValue(*whole);
  }
  if (const auto* real = value.get_if<double>()) return *real;
  return FieldValue();
}

// The statement of one month: its rank lists, the search, the filters and the key conditions.
class MonthStatement {
 public:
  // Keeps references, so the table and the query must outlive the statement. Calls to expression()
  // and narrowing() come before text() and params(), because they add the parameters and joins the
  // final text relies on.
  MonthStatement(const BrowsedTable& table, const DataRowsQuery& query) : table_(table), query_(query) {}

  // Shared with the table's month_rows callback, so that its parameters and the statement's own
  // are numbered in one sequence. Numbered placeholders let the pieces be spliced in an order
  // other than the one they were bound in.
  SqlWithParams& sql() { return sql_; }

  // "t.<field>", or the rank of a ranked text.
  std::string expression(const OrderKey& key) {
    // The name goes into the SQL as it stands, so it comes from the table's description and not
    // from the request's text.
    const std::string column = fmt::format("t.{}", table_.fields[key.place].name);
    if (!key.order) return column;
    // Numbered names keep the lists of several ranked keys apart: r0, r1 and so on.
    const std::string rank = fmt::format("r{}", ranks_++);
    // For an array, json_each gives the element's index as its key: ["b","a"] ranks b as 0 and a
    // as 1.
    with_ += fmt::format("{}{}(value, rank) AS MATERIALIZED (SELECT value, CAST(key AS INTEGER) FROM json_each({}))",
                         with_.empty() ? "WITH " : ", ", rank, sql_.param(json_list(*key.order)));
    // An inner join would lose the rows whose text the list does not hold; the left join keeps
    // them with a null rank, which becomes unlisted_rank.
    joins_ += fmt::format(" LEFT JOIN {0} ON {0}.value = {1}", rank, column);
    return fmt::format("COALESCE({}.rank, {})", rank, unlisted_rank);
  }

  // The search and the filters, as conditions on `t`.
  std::string narrowing() {
    std::string where;
    // Lower-cased once here and bound once, then used for all searched columns.
    const std::string needle = text::full_lower_case(query_.search);
    if (!needle.empty()) {
      const std::string bound_needle = sql_.param(needle);
      std::string any;
      for (std::string_view column : table_.searched) {
        const TableField& field = *table_.field(column);
        // One matching column is enough. A number is searched in its decimal text, so "12" finds
        // product 3124.
        any += fmt::format("{}{}", any.empty() ? "" : " OR ",
                           field.kind == FieldKind::text ? fmt::format("folded_contains(t.{}, {})", column, bound_needle)
                                                         : fmt::format("instr(CAST(t.{} AS TEXT), {}) > 0", column, bound_needle));
      }
      where += fmt::format(" AND ({})", any);
    }
    for (const DataRowsFilter& filter : query_.filters) {
      // An empty list means no filter on the column; IN over an empty list would instead drop all
      // the rows.
      if (filter.values.empty()) continue;
      where += fmt::format(" AND ({})", filter_condition(*table_.field(filter.column), filter.values));
    }
    return where;
  }

  std::string text(std::string_view relation, std::string_view columns, std::string_view where, std::string_view tail) const {
    // The constant 1 lets the search, filter and boundary conditions each begin with AND, and
    // leaves a valid statement when there are none.
    return fmt::format("{} SELECT {} FROM {} t{} WHERE 1{} {}", with_, columns, relation, joins_, where, tail);
  }

 private:
  // The field's value is the text of one of `values`, as the page writes it.
  std::string filter_condition(const TableField& field, const std::vector<std::string>& values) {
    const ValueKind kind = field.kind == FieldKind::integer ? ValueKind::integer
                           : field.kind == FieldKind::real  ? ValueKind::real
                                                            : ValueKind::text;
    std::string condition = fmt::format("t.{} IN (SELECT value FROM json_each({}))", field.name,
                                        sql_.param(filter_value_list(kind, values)));
    // The page shows a missing value as an empty text, but IN does not match NULL, so choosing the
    // empty text needs its own condition.
    if (field.nullable && std::ranges::find(values, "") != values.end()) condition += fmt::format(" OR t.{} IS NULL", field.name);
    return condition;
  }

  const BrowsedTable& table_;
  const DataRowsQuery& query_;
  SqlWithParams sql_;
  // Filled together with joins_ by expression(); both stay empty when no key is ranked.
  std::string with_;
  std::string joins_;
  int ranks_ = 0;
};

std::vector<bool> directions_of(const std::vector<OrderKey>& keys) {
  std::vector<bool> descending;
  for (const OrderKey& key : keys) descending.push_back(key.descending);
  return descending;
}

// Follows the order of table.fields, because read_rows matches result columns to fields by
// position.
std::string column_list(const BrowsedTable& table) {
  std::string columns;
  for (const TableField& field : table.fields) columns += fmt::format("{}t.{}", columns.empty() ? "" : ", ", field.name);
  return columns;
}

std::expected<std::vector<TableRow>, sqlite::Error> read_rows(sqlite::Connection& connection, const BrowsedTable& table,
                                                              const std::string& sql, sqlite::Params params) {
  return connection.query_rows(sql, params, [&](const sqlite::Row& row) -> std::expected<TableRow, sqlite::Error> {
    TableRow read;
    read.reserve(table.fields.size());
    for (std::size_t at = 0; at < table.fields.size(); ++at) read.push_back(read_value(row, static_cast<int>(at), table.fields[at].kind));
    return read;
  });
}

// The months of the query, in order.
std::expected<std::vector<PeriodStep>, sqlite::Error> months_of(db::Database& database, const BrowsedTable& table,
                                                               const DataRowsQuery& query) {
  // The span is read in its own with_connection call, before any month is. No span means there is
  // nothing to read, and the callers then answer with no rows, zero counts or no values.
  auto span = database.with_connection([&](sqlite::Connection& connection) { return table.months_of(connection, query); });
  if (!span) return std::unexpected(span.error());
  if (!*span) return std::vector<PeriodStep>{};
  return month_steps((*span)->first, (*span)->second);
}

// At most `limit` rows of one month in the order walked, after `boundary` when given.
std::expected<std::vector<TableRow>, sqlite::Error> month_page(sqlite::Connection& connection, const BrowsedTable& table,
                                                               const DataRowsQuery& query, const PeriodStep& month,
                                                               const std::vector<OrderKey>& keys, bool forward,
                                                               const TableRow* boundary, std::size_t limit) {
  MonthStatement statement(table, query);
  // Computed fields that sort or filter the rows have to be in the relation before LIMIT cuts it;
  // otherwise they can wait until the page's rows are known.
  const bool planned = takes_computed(table, query, true);
  std::vector<std::string> expressions;
  // Made once per key and reused in the boundary and in ORDER BY, since a second call for a ranked
  // key would add another list and join.
  for (const OrderKey& key : keys) expressions.push_back(statement.expression(key));
  auto relation = table.month_rows(connection, query, month, MonthUse{.planned = planned}, statement.sql());
  if (!relation) return std::unexpected(relation.error());
  std::string where = statement.narrowing();
  if (boundary) {
    std::vector<std::string> bounds;
    // Bounds pass through key_value, so a ranked text is compared by its rank, like the expression
    // on the other side.
    for (const OrderKey& key : keys) bounds.push_back(bound(statement.sql(), key_value(*boundary, key)));
    // The first key's bound narrows the rows an index can start from.
    const bool up = forward != keys[0].descending;
    where += fmt::format(" AND {} {} {} AND ({})", expressions[0], up ? ">=" : "<=", bounds[0],
                         after_condition(expressions, directions_of(keys), bounds, forward));
  }
  std::string order_by;
  for (std::size_t at = 0; at < keys.size(); ++at) {
    // Walking backward reverses each key: value descending, date ascending becomes value
    // ascending, date descending, and LIMIT then takes the rows nearest the end or the boundary.
    const bool descending = forward ? keys[at].descending : !keys[at].descending;
    order_by += fmt::format("{}{} {}", order_by.empty() ? "" : ", ", expressions[at], descending ? "DESC" : "ASC");
  }
  const std::string tail = fmt::format("ORDER BY {} LIMIT {}", order_by, statement.sql().param(static_cast<std::int64_t>(limit)));
  auto rows = read_rows(connection, table, statement.text(*relation, column_list(table), where, tail), statement.sql().params());
  if (!rows) return rows;
  // Neither the sort nor the filters used the computed fields, so they are completed for at most
  // `limit` rows instead of the whole month.
  if (!planned && table.complete) {
    if (auto completed = table.complete(connection, *rows); !completed) return std::unexpected(completed.error());
  }
  return rows;
}

void write_value(json::Writer& writer, const FieldValue& value, FieldKind kind) {
  if (const auto* whole = std::get_if<std::int64_t>(&value)) {
    if (kind == FieldKind::real) writer.number(static_cast<double>(*whole));
    else writer.integer(*whole);
  } else if (const auto* real = std::get_if<double>(&value)) {
    writer.number(*real);
  } else if (const auto* text = std::get_if<std::string>(&value)) {
    writer.string(*text);
  } else {
    writer.null();
  }
}

json::Written written(const BrowsedTable& table, const std::vector<TableRow>& rows) {
  json::Writer writer;
  writer.begin_array();
  for (const TableRow& row : rows) {
    writer.begin_object();
    // Each row is written with all its fields, nulls included, so that a row the page sends back
    // as a boundary can give its keys to from_json.
    for (std::size_t at = 0; at < table.fields.size(); ++at) {
      writer.key(table.fields[at].name);
      write_value(writer, row[at], table.fields[at].kind);
    }
    writer.end_object();
  }
  writer.end_array();
  return json::Written{std::move(writer).finish().value_or("[]")};
}

// The page's text of a value (as the interface's String() of it).
std::string page_text(const FieldValue& value) {
  if (const auto* whole = std::get_if<std::int64_t>(&value)) return std::to_string(*whole);
  if (const auto* real = std::get_if<double>(&value)) return script_number_text(*real);
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  // The same empty text that filter_condition takes to mean NULL, so a listed value can be sent
  // back as a filter.
  return "";
}

}  // namespace

const json::RecordTable& TableRowCounts::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"TableRowCounts", {
      field<&TableRowCounts::loaded>("loaded"),
      field<&TableRowCounts::shown>("shown"),
  }};
  return table;
}

const json::RecordTable& TableColumnValues::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"TableColumnValues", {
      field<&TableColumnValues::values>("values"),
      field<&TableColumnValues::complete>("complete"),
  }};
  return table;
}

// A field the table has but does not show is refused like an unknown one.
std::optional<std::string> table_query_problem(const BrowsedTable& table, const DataRowsQuery& query) {
  return query_problem(query, [&](std::string_view column) {
    const TableField* field = table.field(column);
    return field && field->shown;
  });
}

std::expected<json::Written, sqlite::Error> read_table_page(db::Database& database, const BrowsedTable& table,
                                                           const DataRowsQuery& query, PageStart start,
                                                           const json::Value* boundary, std::size_t limit) {
  const bool forward = start == PageStart::first || start == PageStart::after;
  // keys[0] is read below, so the sort and the table's listing must not both be empty.
  const std::vector<OrderKey> keys = order_keys(table, query);
  std::optional<TableRow> bound_row;
  // Without a boundary, `after` reads as the first rows and `before` as the last.
  if ((start == PageStart::after || start == PageStart::before) && boundary) {
    bound_row.emplace();
    // Filled in field order, because the keys find their values by place.
    for (const TableField& field : table.fields) bound_row->push_back(from_json(*boundary, field));
  }
  auto months = months_of(database, table, query);
  if (!months) return std::unexpected(months.error());
  // Sorted first by the months' field, the months come in the order walked and the first that fill
  // the page are all it needs; the months wholly on the other side of the boundary hold none.
  const bool by_months = keys[0].place == table.place_of(table.month_field) && !keys[0].order;
  // True when the first key's values grow along the walk: ascending forward, or descending
  // backward.
  const bool walk_up = forward != keys[0].descending;
  if (by_months && !walk_up) std::ranges::reverse(*months);
  std::vector<TableRow> rows;
  for (const PeriodStep& month : *months) {
    // Holds only when months follow the walk; under another first key a later month may still have
    // a row that belongs at the top, so all of them are read.
    if (by_months && rows.size() >= limit) break;
    if (by_months && bound_row) {
      const auto* day = std::get_if<std::string>(&(*bound_row)[keys[0].place]);
      // With a boundary on 2024-02-10, walking up skips the step that ends before 2024-02-01, and
      // walking down skips one that starts on 2024-03-01. The boundary's own month stays, since it
      // may hold rows on either side, and so does a step whose included end is that very day.
      if (day && (walk_up ? (month.end_included ? month.end < *day : month.end <= *day) : month.first > *day)) continue;
    }
    auto read = database.with_connection([&](sqlite::Connection& connection) {
      // Each month is asked for a full `limit`, because the whole page may come from one month.
      return month_page(connection, table, query, month, keys, forward, bound_row ? &*bound_row : nullptr, limit);
    });
    if (!read) return std::unexpected(read.error());
    std::ranges::move(*read, std::back_inserter(rows));
  }
  // Each month's rows are sorted only among themselves, so the joined list is sorted again with
  // the same keys and direction.
  if (!by_months) std::ranges::stable_sort(rows, [&](const TableRow& a, const TableRow& b) { return before_in(keys, forward, a, b); });
  // Cut before turning the rows around: in a backward walk the wanted rows are at the front, and
  // reversing first would keep the farthest ones.
  if (rows.size() > limit) rows.resize(limit);
  if (!forward) std::ranges::reverse(rows);
  return written(table, rows);
}

std::expected<TableRowCounts, sqlite::Error> read_table_counts(db::Database& database, const BrowsedTable& table,
                                                               const DataRowsQuery& query) {
  auto months = months_of(database, table, query);
  if (!months) return std::unexpected(months.error());
  // Must agree with what narrowing() turns into conditions, or the shortcuts below would report
  // unfiltered counts as shown.
  const bool narrowed = !text::full_lower_case(query.search).empty() ||
                        std::ranges::any_of(query.filters, [](const DataRowsFilter& filter) { return !filter.values.empty(); });
  const bool planned = takes_computed(table, query, false);
  TableRowCounts counts;
  std::optional<std::int64_t> kept;
  if (table.kept_rows) {
    auto read = database.with_connection([&](sqlite::Connection& connection) { return table.kept_rows(connection, query); });
    if (!read) return std::unexpected(read.error());
    kept = *read;
  }
  // With a kept total and nothing to narrow, both counts are known without visiting the months.
  if (kept && !narrowed) return TableRowCounts{*kept, *kept};
  // A narrowed count reads each row the period holds: a day at a time where the days are known.
  if (narrowed && table.row_days) {
    auto days = database.with_connection([&](sqlite::Connection& connection) { return table.row_days(connection, query); });
    if (!days) return std::unexpected(days.error());
    // No list of days leaves the monthly steps in place, while an empty list means no steps at
    // all.
    if (*days) {
      months->clear();
      // First and end are the same day with the end included, so the step covers just that day.
      for (const std::string& day : **days) months->push_back({day, day, true});
    }
  }
  for (const PeriodStep& month : *months) {
    auto counted = database.with_connection([&](sqlite::Connection& connection) -> std::expected<TableRowCounts, sqlite::Error> {
      TableRowCounts of_month;
      const auto count_where = [&](bool narrow, bool with_plans) -> std::expected<std::int64_t, sqlite::Error> {
        // A new statement for each count, so that parameters of one do not shift the numbering of
        // the other.
        MonthStatement statement(table, query);
        auto relation = table.month_rows(connection, query, month, MonthUse{.planned = with_plans, .counted = true},
                                         statement.sql());
        if (!relation) return std::unexpected(relation.error());
        const std::string where = narrow ? statement.narrowing() : std::string();
        return connection.query_one(statement.text(*relation, "count(*)", where, ""), statement.sql().params(),
                                    sqlite::first_column<std::int64_t>);
      };
      // With a kept total, of_month.loaded stays 0 here and the sum is replaced after the loop.
      if (!kept) {
        auto loaded = count_where(false, false);
        if (!loaded) return std::unexpected(loaded.error());
        of_month.loaded = *loaded;
        // One count settles a step that is empty or not narrowed; the costlier narrowed count is
        // skipped.
        if (!narrowed || *loaded == 0) {
          of_month.shown = narrowed ? 0 : *loaded;
          return of_month;
        }
      }
      auto shown = count_where(true, planned);
      if (!shown) return std::unexpected(shown.error());
      of_month.shown = *shown;
      return of_month;
    });
    if (!counted) return std::unexpected(counted.error());
    counts.loaded += counted->loaded;
    counts.shown += counted->shown;
  }
  if (kept) counts.loaded = *kept;
  return counts;
}

std::expected<TableColumnValues, sqlite::Error> read_table_column_values(db::Database& database,
                                                                        const BrowsedTable& table,
                                                                        std::string_view date_from,
                                                                        std::string_view date_to,
                                                                        std::string_view column) {
  TableColumnValues answer;
  const TableField* field = table.field(column);
  // An unknown or hidden column gives an empty answer, not an error.
  if (!field || !field->shown) return answer;
  // Carries no search or filters, so the values are those of the whole period and not of the rows
  // shown.
  const DataRowsQuery query{std::string(date_from), std::string(date_to), "", {}, {}};
  auto months = months_of(database, table, query);
  if (!months) return std::unexpected(months.error());
  const bool planned = std::ranges::find(table.computed, column) != table.computed.end();
  // Merges values that recur across months and keeps them in byte order. Different stored values
  // with one text, such as NULL and an empty text, become one entry.
  std::set<std::string> values;
  for (const PeriodStep& month : *months) {
    if (values.size() > table_column_values_cap) break;
    auto visited = database.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
      MonthStatement statement(table, query);
      auto relation = table.month_rows(connection, query, month, MonthUse{.planned = planned}, statement.sql());
      if (!relation) return std::unexpected(relation.error());
      return connection.visit_rows(
          statement.text(*relation, fmt::format("DISTINCT t.{}", column), "", ""), statement.sql().params(),
          [&](const sqlite::Row& row) { return std::expected<FieldValue, sqlite::Error>(read_value(row, 0, field->kind)); },
          [&](const FieldValue& value) {
            // One value past the cap is let in: holding cap + 1 values is what shows that the list
            // is incomplete, and it also ends the loop over the months.
            if (values.size() <= table_column_values_cap) values.insert(page_text(value));
          });
    });
    if (!visited) return std::unexpected(visited.error());
  }
  answer.complete = values.size() <= table_column_values_cap;
  for (const std::string& value : values) {
    // Leaves out the extra value that served as the sign.
    if (answer.values.size() == table_column_values_cap) break;
    answer.values.push_back(value);
  }
  return answer;
}

}  // namespace quillon::analytics
