#pragma once
// Russia's eight federal districts as every logistics computation sees them: the district code of
// any district or region text, whether two codes form one route area, and the warehouse reference
// list (`wb_warehouse_geo`) as a map from warehouse name to its stored district text.
//
// The text operations cannot fail and keep no state; none is an ordinary answer. Codes are
// constants of this file, never allocated. The map is read on a connection whose lock the caller
// holds (or through `read_warehouse_district_map`, which takes the lock for that one read) and is
// owned by one computation.

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/analytics/reads/logistics_queries.h"
#include "app/db/database.h"
#include "app/state/app_state.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::logistics {

// One row of `list_wb_warehouses`.
using WarehouseGeoRow = analytics::WarehouseDistrictRow;

// Active warehouse name → district text as stored (a code, or "Зарубеж" abroad). Ordered by bytes,
// so that the fallback walk of `resolve_warehouse_district` gives the same answer every run.
using WarehouseDistrictMap = std::map<std::string, std::string, std::less<>>;

// The code of the first district whose code or word stem the trimmed text holds, tested byte-exact
// in the order ЦФО, СЗФО, ПФО, ЮФО, СКФО, УФО, СФО, ДВФО; none for anything else ("Зарубеж").
std::optional<std::string_view> federal_district_of(std::string_view text);

// Equal texts, or both in the south area (ЮФО, СКФО) or both in the east area (СФО, ДВФО).
bool same_macro_region(std::string_view a, std::string_view b);

// The rows of `wb_warehouse_geo` with `is_active` = 1; storage errors unchanged.
std::expected<WarehouseDistrictMap, sqlite::Error> load_warehouse_district_map(sqlite::Connection& connection);

// The map under one hold of the database lock, or "Ошибка загрузки справочника складов: " and the
// storage error's text.
std::expected<WarehouseDistrictMap, std::string> read_warehouse_district_map(db::Database& database);

// The stored district text of the trimmed name: its own entry, else the first entry (in byte order)
// whose name holds it or is held by it; none for an empty name or no match.
std::optional<std::string_view> resolve_warehouse_district(const WarehouseDistrictMap& map, std::string_view name);

// Where a warehouse lies for one computation: unknown to the map, known but outside the eight
// districts (abroad), or in the district `code`.
struct WarehousePlace {
  bool known = false;
  std::optional<std::string_view> code;
};

// Hashes a text and the views of one alike, so that a map of texts finds a view without a copy.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// The district codes of buyers' district texts, each text resolved once per computation: a
// period's orders name few texts, and each resolution searches every district's names.
class DistrictCodes {
 public:
  std::optional<std::string_view> of(std::string_view text);

 private:
  std::unordered_map<std::string, std::optional<std::string_view>, TextHash, std::equal_to<>> codes_;
};

// The places of warehouse names, each resolved once per computation (the fallback walk is linear).
class WarehousePlaces {
 public:
  explicit WarehousePlaces(const WarehouseDistrictMap& map) : map_(map) {}
  WarehousePlace of(std::string_view name);

 private:
  const WarehouseDistrictMap& map_;
  std::unordered_map<std::string, WarehousePlace, TextHash, std::equal_to<>> places_;
};

// The command `list_wb_warehouses`: the active warehouses by `office_name`, or
// "Ошибка чтения справочника складов: " and the storage error's text.
std::expected<std::vector<WarehouseGeoRow>, std::string> list_wb_warehouses(app::AppState& state);

}  // namespace quillon::logistics
