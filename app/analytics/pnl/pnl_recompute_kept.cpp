/*
 * Turns the unfinished recompute request into one JSON value in `_meta` and back. Keeping a
 * request replaces the whole value, so a caller that adds to it or takes from it reads it, changes
 * it and keeps it again under one database hold; otherwise a request stored in between would be
 * lost.
 */
#include "app/analytics/pnl/pnl_recompute_kept.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/json/json.h"
#include "core/json/record.h"
#include "vault/meta.h"

namespace quillon::analytics {
namespace {

struct KeptProduct {
  std::int64_t nm_id = 0;
  std::string from;

  static const json::RecordTable& json_table() {
    using namespace json::fields;
    static const json::RecordTable table{"KeptProduct",
                                         {field<&KeptProduct::nm_id>("nm_id"), field<&KeptProduct::from>("from")}};
    return table;
  }
};

struct KeptRecompute {
  bool every_product = false;
  std::vector<KeptProduct> products;

  static const json::RecordTable& json_table() {
    using namespace json::fields;
    static const json::RecordTable table{"KeptRecompute",
                                         {field<&KeptRecompute::every_product>("every_product"),
                                          field<&KeptRecompute::products>("products")}};
    return table;
  }
};

// The message alone is carried over; the other fields of the database error keep their defaults.
sqlite::Error meta_error(const vault::VaultError& error) { return sqlite::Error{.message = error.message()}; }

}  // namespace

std::expected<std::optional<CostPriceReach>, sqlite::Error> read_kept_pnl_recompute(sqlite::Connection& connection) {
  auto value = vault::meta_get(connection, kept_pnl_recompute_key);
  if (!value) return std::unexpected(meta_error(value.error()));
  if (!*value) return std::nullopt;
  auto kept = json::read<KeptRecompute>(**value, json::Use::stored_data);
  if (!kept) return CostPriceReach{.every_product = true};
  CostPriceReach reach{.every_product = kept->every_product};
  // Merged one by one, so a product listed twice becomes one entry: 7 from 2024-05-12 and 7 from
  // 2024-05-01 give 7 from 2024-05-01.
  for (KeptProduct& product : kept->products) reach.merge({.products = {{product.nm_id, std::move(product.from)}}});
  return reach;
}

std::expected<void, sqlite::Error> keep_pnl_recompute(sqlite::Connection& connection, const CostPriceReach& reach) {
  // Runs before both branches, since the DELETE too would fail on a database without the table.
  if (auto made = connection.execute(vault::meta_table_ddl); !made) return std::unexpected(std::move(made.error()));
  if (reach.empty()) {
    auto removed = connection.execute("DELETE FROM _meta WHERE key = ?1", {kept_pnl_recompute_key});
    if (!removed) return std::unexpected(std::move(removed.error()));
    return {};
  }
  // The flag and the products are stored side by side, so a request for every product still
  // carries the days of the products it names.
  KeptRecompute kept{.every_product = reach.every_product};
  for (const auto& [nm_id, from] : reach.products) kept.products.push_back({nm_id, from});
  auto text = json::write(kept);
  if (!text) return std::unexpected(sqlite::Error{.message = text.error().message});
  if (auto set = vault::meta_set(connection, kept_pnl_recompute_key, *text); !set) {
    return std::unexpected(meta_error(set.error()));
  }
  return {};
}

}  // namespace quillon::analytics
