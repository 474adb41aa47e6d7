/*
 * Checks a rows query and turns its parts into text for SQL statements. A query should pass
 * query_problem first, because the statement builders look its columns up without asking again;
 * filter_value_list then gives the JSON text bound for json_each, and after_condition the key
 * comparison a page starts from.
 */
#include "app/analytics/reads/data_page/rows_query.h"

#include <charconv>

#include "app/analytics/reads/data_page/number_text.h"
#include "core/json/record.h"

namespace quillon::analytics {

const json::RecordTable& DataRowsFilter::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"DataRowsFilter", {
      field<&DataRowsFilter::column>("column"),
      field<&DataRowsFilter::values>("values"),
  }};
  return table;
}

const json::RecordTable& DataRowsSortKey::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"DataRowsSortKey", {
      field<&DataRowsSortKey::column>("column"),
      field<&DataRowsSortKey::direction>("direction"),
      field<&DataRowsSortKey::order>("order", defaulted_or_null),
  }};
  return table;
}

const json::RecordTable& DataRowsQuery::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"DataRowsQuery", {
      field<&DataRowsQuery::date_from>("dateFrom"),
      field<&DataRowsQuery::date_to>("dateTo"),
      field<&DataRowsQuery::search>("search", defaulted_or_null),
      field<&DataRowsQuery::filters>("filters", defaulted_or_null),
      field<&DataRowsQuery::sort>("sort", defaulted_or_null),
  }};
  return table;
}

std::optional<std::string> query_problem(const DataRowsQuery& query, const std::function<bool(std::string_view)>& known) {
  for (const DataRowsFilter& filter : query.filters) {
    if (!known(filter.column)) return fmt::format("Неизвестная колонка: {}", filter.column);
  }
  for (const DataRowsSortKey& key : query.sort) {
    if (!known(key.column)) return fmt::format("Неизвестная колонка: {}", key.column);
    if (key.direction != "asc" && key.direction != "desc") {
      return fmt::format("Неизвестное направление сортировки: {}", key.direction);
    }
  }
  return std::nullopt;
}

std::string filter_value_list(ValueKind kind, const std::vector<std::string>& values) {
  if (kind == ValueKind::integer) {
    std::vector<std::int64_t> ids;
    for (const std::string& text : values) {
      std::int64_t id = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
      // Converting back rejects other spellings of a number: "007" parses to 7, whose text is "7",
      // so it names no value and is dropped. A list left empty matches no number.
      if (error == std::errc() && end == text.data() + text.size() && std::to_string(id) == text) ids.push_back(id);
    }
    return json_list(ids);
  }
  if (kind == ValueKind::real) {
    // Only a text the interface writes for some number names that number.
    std::vector<double> numbers;
    for (const std::string& text : values) {
      double number = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
      // "1.0" parses to 1, which the interface writes as "1", so it is dropped, while "0.5" is
      // kept.
      if (error == std::errc() && end == text.data() + text.size() && script_number_text(number) == text) {
        numbers.push_back(number);
      }
    }
    return json_list(numbers);
  }
  return json_list(values);
}

// Compares key by key, since a later key counts only where the earlier ones are equal. Keys a
// ascending and b descending, walked forward, give (a > ?1) OR (a = ?1 AND b < ?2). The three
// lists run in parallel and must have the same length; the row itself is left out, as no branch
// accepts equality on the last key.
std::string after_condition(const std::vector<std::string>& expressions, const std::vector<bool>& descending,
                            const std::vector<std::string>& bounds, bool forward) {
  std::string any;
  std::string equal_before;
  for (std::size_t at = 0; at < expressions.size(); ++at) {
    // Walking backward flips the comparison of both ascending and descending keys.
    const bool greater = forward != descending[at];
    any += fmt::format("{}({}{} {} {})", any.empty() ? "" : " OR ", equal_before, expressions[at], greater ? ">" : "<",
                       bounds[at]);
    equal_before += fmt::format("{} = {} AND ", expressions[at], bounds[at]);
  }
  return any;
}

}  // namespace quillon::analytics
