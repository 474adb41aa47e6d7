/*
 * Maps free district texts and warehouse names to a fixed set of district codes. A warehouse goes
 * through two steps: its name is looked up in the map loaded from the database, and the stored
 * district text is then reduced to a code. The two caching classes wrap these lookups for one
 * computation and remember failed answers as well as found ones. Codes are views of constants here
 * and outlive the map, while a stored district text is a view into the map.
 */
#include "app/logistics/districts.h"

#include <array>
#include <utility>

#include "app/db/storage_errors.h"
#include "core/sqlite/record_row.h"
#include "core/text/white_space.h"

namespace quillon::logistics {
namespace {

struct DistrictName {
  std::string_view code;
  std::string_view stem;
};

// The order of testing decides texts that name two districts.
constexpr std::array<DistrictName, 8> districts{{
    {"ЦФО", "Центральн"},
    {"СЗФО", "Запад"},
    {"ПФО", "Приволж"},
    {"ЮФО", "Южн"},
    {"СКФО", "Кавказ"},
    {"УФО", "Уральск"},
    {"СФО", "Сибирск"},
    {"ДВФО", "Дальн"},
}};

enum class Area { none, south, east };

// Codes outside the two joined areas, and texts that are no code, give `none`, which callers must
// not take for a shared area.
Area area_of(std::string_view code) {
  if (code == "ЮФО" || code == "СКФО") return Area::south;
  if (code == "СФО" || code == "ДВФО") return Area::east;
  return Area::none;
}

constexpr std::string_view active_warehouses_sql =
    "SELECT office_name, federal_district FROM wb_warehouse_geo WHERE is_active = 1";

}  // namespace

std::optional<std::string_view> federal_district_of(std::string_view text) {
  const std::string_view trimmed = text::trim_white_space(text);
  if (trimmed.empty()) return std::nullopt;
  for (const DistrictName& district : districts) {
    // "Южный и Северо-Кавказский" holds the stems of both ЮФО and СКФО and gives ЮФО, which stands
    // earlier in the table.
    if (trimmed.contains(district.code) || trimmed.contains(district.stem)) return district.code;
  }
  return std::nullopt;
}

std::optional<std::string_view> DistrictCodes::of(std::string_view text) {
  if (const auto found = codes_.find(text); found != codes_.end()) return found->second;
  return codes_.emplace(text, federal_district_of(text)).first->second;
}

bool same_macro_region(std::string_view a, std::string_view b) {
  if (a == b) return true;
  const Area area = area_of(a);
  // Without the test for `none`, ЦФО and ПФО would count as one area, since both give `none`.
  return area != Area::none && area == area_of(b);
}

std::expected<WarehouseDistrictMap, sqlite::Error> load_warehouse_district_map(sqlite::Connection& connection) {
  auto rows = connection.query_rows(active_warehouses_sql, {}, sqlite::read_record<analytics::WarehouseDistrictRow>);
  if (!rows) return std::unexpected(std::move(rows.error()));
  WarehouseDistrictMap map;
  // If an office name comes twice, the row read last replaces the earlier one.
  for (auto& row : *rows) map.insert_or_assign(std::move(row.office_name), std::move(row.federal_district));
  return map;
}

std::expected<WarehouseDistrictMap, std::string> read_warehouse_district_map(db::Database& database) {
  return db::with_error_text(
      database.with_connection([](sqlite::Connection& connection) { return load_warehouse_district_map(connection); }),
      "Ошибка загрузки справочника складов: ");
}

std::optional<std::string_view> resolve_warehouse_district(const WarehouseDistrictMap& map, std::string_view name) {
  const std::string_view trimmed = text::trim_white_space(name);
  if (trimmed.empty()) return std::nullopt;
  if (const auto exact = map.find(trimmed); exact != map.end()) return exact->second;
  for (const auto& [office_name, district] : map) {
    // Containment works both ways, so a longer or a shorter spelling of an office name is found;
    // the first entry in the map's order wins.
    if (trimmed.contains(office_name) || std::string_view(office_name).contains(trimmed)) return district;
  }
  return std::nullopt;
}

// The cache key is the name as given, before trimming, so two spellings that differ in outer
// spaces take two entries with the same answer.
WarehousePlace WarehousePlaces::of(std::string_view name) {
  if (const auto seen = places_.find(name); seen != places_.end()) return seen->second;
  WarehousePlace place;
  if (const auto district = resolve_warehouse_district(map_, name)) {
    // A district text that gives no code still leaves the place known, which is how callers tell a
    // warehouse abroad from an unknown one.
    place = {true, federal_district_of(*district)};
  }
  places_.emplace(name, place);
  return place;
}

std::expected<std::vector<WarehouseGeoRow>, std::string> list_wb_warehouses(app::AppState& state) {
  return db::with_error_text(analytics::list_active_warehouse_districts(*state.db),
                             "Ошибка чтения справочника складов: ");
}

}  // namespace quillon::logistics
