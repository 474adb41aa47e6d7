#include "app/analytics/reads/dashboard/product_names.h"

#include <optional>
#include <utility>
#include <vector>

namespace quillon::analytics {
namespace {

// The text of the first column of the statement's next row, none when it has no more rows.
std::expected<std::optional<std::string>, sqlite::Error> next_text(sqlite::Statement& statement) {
  auto stepped = statement.step();
  if (!stepped) return std::unexpected(stepped.error());
  if (!*stepped) return std::nullopt;
  auto text = statement.row().get<std::optional<std::string>>(0);
  if (!text) return std::unexpected(text.error());
  return std::move(*text);
}

// A name's length as the interface counts it: in UTF-16 units.
std::size_t shown_length(std::string_view text) {
  std::size_t length = 0;
  for (unsigned char byte : text) {
    if ((byte & 0xC0) != 0x80) ++length;  // a character starts
    if (byte >= 0xF0) ++length;           // beyond the basic plane: two units
  }
  return length;
}

// The product's distinct non-empty names of any day, read from the index of names.
class NamesOfProduct {
 public:
  static std::expected<NamesOfProduct, sqlite::Error> prepare(sqlite::Connection& connection) {
    auto next = connection.prepare(
        "SELECT min(product_name) FROM normalized_metrics WHERE product_id = ?1 AND product_name > ?2");
    if (!next) return std::unexpected(next.error());
    return NamesOfProduct(std::move(*next));
  }

  std::expected<std::vector<std::string>, sqlite::Error> of(std::int64_t product) {
    std::vector<std::string> names;
    for (std::string after;;) {
      if (auto bound = next_.bind({product, after}); !bound) return std::unexpected(bound.error());
      auto name = next_text(next_);
      if (!name) return std::unexpected(name.error());
      if (!*name) return names;
      names.push_back(std::move(**name));
      after = names.back();
    }
  }

 private:
  explicit NamesOfProduct(sqlite::Statement next) : next_(std::move(next)) {}
  sqlite::Statement next_;
};

}  // namespace

std::expected<ProductNames, sqlite::Error> last_product_names(sqlite::Connection& connection,
                                                              std::string_view date_from, std::string_view date_to,
                                                              std::span<const std::int64_t> products) {
  auto last = connection.prepare(
      "SELECT product_name FROM normalized_metrics WHERE product_id = ?1 AND product_name <> '' AND date = "
      "(SELECT date FROM normalized_metrics WHERE product_id = ?1 AND date >= ?2 AND date <= ?3 "
      "AND product_name <> '' ORDER BY date DESC LIMIT 1) ORDER BY metric DESC LIMIT 1");
  if (!last) return std::unexpected(last.error());
  ProductNames names;
  for (std::int64_t product : products) {
    if (auto bound = last->bind({product, date_from, date_to}); !bound) return std::unexpected(bound.error());
    auto name = next_text(*last);
    if (!name) return std::unexpected(name.error());
    names[product] = name->value_or("");
  }
  return names;
}

std::expected<ProductNames, sqlite::Error> longest_product_names(sqlite::Connection& connection,
                                                                 std::string_view date_from,
                                                                 std::string_view date_to,
                                                                 std::span<const std::int64_t> products) {
  auto candidates = NamesOfProduct::prepare(connection);
  if (!candidates) return std::unexpected(candidates.error());
  // The place of the name's first row of the period in the table's order; none outside it. The
  // product's rows are walked by day from the period's first (the name is left out of the index
  // choice: by name, every row of a year would be read for the earliest).
  auto first_row = connection.prepare(
      "SELECT date || char(31) || metric FROM normalized_metrics "
      "WHERE product_id = ?1 AND +product_name = ?2 AND date >= ?3 AND date <= ?4 ORDER BY date, metric LIMIT 1");
  if (!first_row) return std::unexpected(first_row.error());
  ProductNames names;
  for (std::int64_t product : products) {
    auto all = candidates->of(product);
    if (!all) return std::unexpected(all.error());
    std::string& chosen = names[product];
    std::optional<std::string> chosen_place;
    for (const std::string& name : *all) {
      if (chosen_place && shown_length(name) < shown_length(chosen)) continue;
      if (auto bound = first_row->bind({product, name, date_from, date_to}); !bound) {
        return std::unexpected(bound.error());
      }
      auto place = next_text(*first_row);
      if (!place) return std::unexpected(place.error());
      if (!*place) continue;
      if (chosen_place && shown_length(name) == shown_length(chosen) && **place > *chosen_place) continue;
      chosen = name;
      chosen_place = **place;
    }
  }
  return names;
}

std::expected<ProductNames, sqlite::Error> first_product_days(sqlite::Connection& connection,
                                                              std::string_view date_from, std::string_view date_to,
                                                              std::span<const std::int64_t> products) {
  auto first = connection.prepare(
      "SELECT min(date) FROM normalized_metrics WHERE product_id = ?1 AND date >= ?2 AND date <= ?3");
  if (!first) return std::unexpected(first.error());
  ProductNames days;
  for (std::int64_t product : products) {
    if (auto bound = first->bind({product, date_from, date_to}); !bound) return std::unexpected(bound.error());
    auto stepped = first->step();
    if (!stepped) return std::unexpected(stepped.error());
    auto day = first->row().get<std::optional<std::string>>(0);
    if (!day) return std::unexpected(day.error());
    days[product] = day->value_or("");
  }
  return days;
}

}  // namespace quillon::analytics
