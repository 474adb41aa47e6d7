#pragma once
// What the data page asks of a table's rows: a period, a search text, value filters by column and a
// sort by columns; and the text of an SQL statement built for it with its bound parameters.
//
// The page's own arithmetic, which the reads keep:
// - search: the lower-cased search text (full Unicode lower-casing) is contained in a searched
//   column's value lower-cased, a number's value as its decimal text;
// - filters: a row passes when, for every filter, its value's text is one of the filter's texts (a
//   number's text as the interface writes it, number_text.h; a missing value's the empty text);
// - sort: by each key in turn, ascending or descending; numbers as numbers, a day as its text, other
//   texts by the rank of their value in the key's `order` (the interface's collation of the
//   column's values; a value it does not list goes last, a key without a list compares the texts'
//   bytes); then in the order in which the table lists its rows.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "core/json/fwd.h"
#include "core/json/json.h"
#include "core/sqlite/param.h"

namespace quillon::analytics {

struct DataRowsFilter {
  std::string column;
  std::vector<std::string> values;

  static const json::RecordTable& json_table();
};

struct DataRowsSortKey {
  std::string column;
  std::string direction;  // "asc" or "desc"
  std::vector<std::string> order;

  static const json::RecordTable& json_table();
};

struct DataRowsQuery {
  std::string date_from;
  std::string date_to;
  std::string search;
  std::vector<DataRowsFilter> filters;
  std::vector<DataRowsSortKey> sort;

  static const json::RecordTable& json_table();
};

// What is wrong with `query` whose columns `known` tells apart (a column it does not know, a
// direction other than "asc" or "desc"), or none.
std::optional<std::string> query_problem(const DataRowsQuery& query, const std::function<bool(std::string_view)>& known);

// How a column's values are read from the texts of a filter.
enum class ValueKind { text, integer, real };

// A filter's texts as the JSON list of the values they name: a whole number's only as its decimal
// text, a real's only as the interface writes it (number_text.h), a text as it is.
std::string filter_value_list(ValueKind kind, const std::vector<std::string>& values);

// The rows after a row in the order of the keys' expressions, each ascending unless `descending`
// says so (walked backward when not `forward`): `bounds` are the row's values of the keys.
std::string after_condition(const std::vector<std::string>& expressions, const std::vector<bool>& descending,
                            const std::vector<std::string>& bounds, bool forward);

// Where a page starts: the first rows, those after or before a row the page shows, the last rows.
enum class PageStart { first, after, before, last };

// A list as the JSON text that json_each reads; "[]" for one that cannot be written.
template <class T>
std::string json_list(const std::vector<T>& values) {
  auto text = json::write(values);
  return text ? *text : "[]";
}

// A statement's text and its parameters, whose texts live as long as the builder.
class SqlWithParams {
 public:
  // The placeholder of a new parameter.
  std::string param(std::string text) {
    texts_.push_back(std::move(text));
    params_.emplace_back(std::string_view(texts_.back()));
    return placeholder();
  }
  std::string param(std::int64_t value) {
    params_.emplace_back(value);
    return placeholder();
  }
  std::string param(double value) {
    params_.emplace_back(value);
    return placeholder();
  }
  sqlite::Params params() const { return std::span<const sqlite::Param>(params_); }

 private:
  std::string placeholder() const { return fmt::format("?{}", params_.size()); }

  std::deque<std::string> texts_;
  std::vector<sqlite::Param> params_;
};

}  // namespace quillon::analytics
