#include "app/analytics/reads/order_districts.h"

#include <bit>
#include <functional>
#include <utility>

namespace quillon::analytics {
namespace {

// The orders of a span of days with their districts, from their covering index (idx_og_day_district).
constexpr std::string_view span_sql = "SELECT srid, oblast_okrug_name FROM orders_geo WHERE date >= ?1 AND date <= ?2";

constexpr std::string_view srid_sql = "SELECT oblast_okrug_name FROM orders_geo WHERE srid = ?1";

std::uint64_t hash_of(std::string_view srid) { return std::hash<std::string_view>{}(srid); }

}  // namespace

OrderDistricts::OrderDistricts(sqlite::Statement lookup, std::size_t srids)
    : lookup_(std::move(lookup)), slots_(std::bit_ceil(std::max<std::size_t>(srids * 2, 16))) {}

std::expected<OrderDistricts, sqlite::Error> OrderDistricts::read(sqlite::Connection& connection,
                                                                  std::span<const std::string_view> srids,
                                                                  std::string_view since, std::string_view until) {
  auto lookup = connection.prepare(srid_sql);
  if (!lookup) return std::unexpected(std::move(lookup.error()));
  OrderDistricts districts(std::move(*lookup), srids.size());
  for (const std::string_view srid : srids) {
    if (srid.empty()) continue;
    Slot& slot = districts.slot_of(srid);
    if (slot.srid.empty()) slot = {hash_of(srid), srid, unread};
  }
  auto span = connection.prepare(span_sql);
  if (!span) return std::unexpected(std::move(span.error()));
  if (auto bound = span->bind({since, until}); !bound) return std::unexpected(std::move(bound.error()));
  for (;;) {
    auto stepped = span->step();
    if (!stepped) return std::unexpected(std::move(stepped.error()));
    if (!*stepped) return districts;
    const sqlite::Row row = span->row();
    auto srid = row.get<std::string_view>(0);
    if (!srid) return std::unexpected(std::move(srid.error()));
    if (srid->empty()) continue;
    Slot& slot = districts.slot_of(*srid);
    if (slot.srid.empty()) continue;  // an order no charge names
    auto district = row.get<std::string_view>(1);
    if (!district) return std::unexpected(std::move(district.error()));
    slot.district = districts.interned(*district);
  }
}

std::expected<std::optional<std::string>, sqlite::Error> OrderDistricts::of(std::string_view srid) {
  Slot& slot = slot_of(srid);
  if (slot.srid.empty() || slot.district == unread) {
    // Looked up, and kept for the srid's other charges.
    auto district = looked_up(srid);
    if (!district) return std::unexpected(std::move(district.error()));
    if (slot.srid.empty()) return district->empty() ? std::nullopt : std::optional<std::string>(std::move(*district));
    slot.district = interned(*district);
  }
  if (slot.district == empty) return std::nullopt;
  return districts_[static_cast<std::size_t>(slot.district - 1)];
}

std::expected<std::string, sqlite::Error> OrderDistricts::looked_up(std::string_view srid) {
  if (auto bound = lookup_.bind({srid}); !bound) return std::unexpected(std::move(bound.error()));
  auto stepped = lookup_.step();
  if (!stepped) return std::unexpected(std::move(stepped.error()));
  if (!*stepped) return std::string();
  return lookup_.row().get<std::string>(0);
}

OrderDistricts::Slot& OrderDistricts::slot_of(std::string_view srid) {
  const std::uint64_t hash = hash_of(srid);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.srid.empty() || (slot.hash == hash && slot.srid == srid)) return slot;
  }
}

std::int32_t OrderDistricts::interned(std::string_view district) {
  if (district.empty()) return empty;
  if (const auto found = district_places_.find(district); found != district_places_.end()) return found->second;
  const std::string_view kept = districts_.emplace_back(district);
  const auto place = static_cast<std::int32_t>(districts_.size());
  district_places_.emplace(kept, place);
  return place;
}

}  // namespace quillon::analytics
