/*
 * Finds the district of the order behind each of a list of srids. `read` puts the srids in an
 * open-addressing hash table, then walks the orders of a span of days once and notes the districts
 * of those it finds there. `of` answers by position in the list and queries an order singly only
 * when the span did not hold it, remembering the answer for repeats of the srid. The srids are
 * viewed, not copied, so they must outlive the object.
 */
#include "app/analytics/reads/order_districts.h"

#include <bit>
#include <functional>
#include <utility>

namespace quillon::analytics {
namespace {

// The orders of a span of days with their districts, from the covering index of their routes
// (idx_og_day_routes).
constexpr std::string_view span_sql = "SELECT srid, oblast_okrug_name FROM orders_geo WHERE date >= ?1 AND date <= ?2";

// Serves orders outside the span, one srid at a time.
constexpr std::string_view srid_sql = "SELECT oblast_okrug_name FROM orders_geo WHERE srid = ?1";

std::uint64_t hash_of(std::string_view srid) { return std::hash<std::string_view>{}(srid); }

// The half of a hash that the slot's place does not already tell.
std::uint32_t tag_of(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

// How many srids ahead of the one going in the table its slot is fetched: enough for the memory
// to answer while the probes between run.
constexpr std::size_t fetched_ahead = 16;

}  // namespace

// The table has a power-of-two size, so that a mask can replace a division, and at least twice as
// many slots as srids: 100 srids give 256. The empty slots this leaves are what ends a probe in
// slot_of.
OrderDistricts::OrderDistricts(sqlite::Statement lookup, std::span<const std::string_view> srids,
                               text::TextPool& texts)
    : lookup_(std::move(lookup)),
      srids_(srids),
      districts_of_(srids.size(), unread),
      first_of_(srids.size(), 0),
      slots_(std::bit_ceil(std::max<std::size_t>(srids.size() * 2, 16))),
      texts_(texts) {}

std::expected<OrderDistricts, sqlite::Error> OrderDistricts::read(sqlite::Connection& connection,
                                                                  std::span<const std::string_view> srids,
                                                                  std::string_view since, std::string_view until,
                                                                  text::TextPool& texts) {
  auto lookup = connection.prepare(srid_sql);
  if (!lookup) return std::unexpected(std::move(lookup.error()));
  OrderDistricts districts(std::move(*lookup), srids, texts);
  // The hashes first, so that each srid's slot is fetched from memory while those before it go in.
  std::vector<std::uint64_t> hashes(srids.size());
  for (std::size_t at = 0; at < srids.size(); ++at) hashes[at] = hash_of(srids[at]);
  for (std::size_t at = 0; at < srids.size(); ++at) {
    if (at + fetched_ahead < srids.size()) districts.fetch_slot(hashes[at + fetched_ahead]);
    // An empty srid gets no slot; its first_of_ entry stays 0, which `of` answers with no
    // district.
    if (srids[at].empty()) continue;
    Slot& slot = districts.slot_of(srids[at], hashes[at]);
    // Positions are stored plus one, since 0 marks a free slot. A repeated srid finds the slot
    // taken and gets its first position: for X, Y, X first_of_ becomes 1, 2, 1.
    if (slot.srid == 0) slot = {tag_of(hashes[at]), static_cast<std::uint32_t>(at + 1)};
    districts.first_of_[at] = slot.srid;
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
    const Slot& slot = districts.slot_of(*srid, hash_of(*srid));
    if (slot.srid == 0) continue;  // an order no charge names
    auto district = row.get<std::string_view>(1);
    if (!district) return std::unexpected(std::move(district.error()));
    // Interned before the next step, which ends the life of the row's text. If the span holds
    // several rows of one srid, the last one read stays.
    districts.district_of(slot) = districts.interned(*district);
  }
}

std::expected<std::optional<std::string_view>, sqlite::Error> OrderDistricts::of(std::size_t at) {
  const std::uint32_t first = first_of_[at];
  if (first == 0) return std::nullopt;
  std::int32_t& place = districts_of_[first - 1];
  // Still unread means the span had no row for this srid. A failed lookup leaves the mark as it
  // is, so a later call tries again.
  if (place == unread) {
    // Looked up, and kept for the srid's other charges.
    auto district = looked_up(srids_[first - 1]);
    if (!district) return std::unexpected(std::move(district.error()));
    place = interned(*district);
  }
  // Covers both an order without a district and one not found at all; either is remembered and not
  // queried again.
  if (place == empty) return std::nullopt;
  return districts_[static_cast<std::size_t>(place - 1)];
}

std::expected<std::string_view, sqlite::Error> OrderDistricts::looked_up(std::string_view srid) {
  if (auto bound = lookup_.bind({srid}); !bound) return std::unexpected(std::move(bound.error()));
  auto stepped = lookup_.step();
  if (!stepped) return std::unexpected(std::move(stepped.error()));
  // No such order: the empty text is turned into the `empty` mark by interned.
  if (!*stepped) return std::string_view();
  auto district = lookup_.row().get<std::string_view>(0);
  if (!district) return std::unexpected(std::move(district.error()));
  return texts_.kept(*district);
}

void OrderDistricts::fetch_slot(std::uint64_t hash) const { __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]); }

// Returns the srid's slot or the free one where it would go, which the caller tells apart by
// slot.srid being 0. The tag is compared first, so the texts are read only when the upper hash
// halves agree. Probing wraps round: after slot 15 of 16 comes slot 0.
OrderDistricts::Slot& OrderDistricts::slot_of(std::string_view srid, std::uint64_t hash) {
  const std::uint32_t tag = tag_of(hash);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.srid == 0 || (slot.tag == tag && srids_[slot.srid - 1] == srid)) return slot;
  }
}

std::int32_t OrderDistricts::interned(std::string_view district) {
  if (district.empty()) return empty;
  if (const auto found = district_places_.find(district); found != district_places_.end()) return found->second;
  // The map's key must be the pooled copy, as `district` may view a row that is about to change.
  // Places count from 1, so the first district gets 1 and sits at index 0.
  const std::string_view kept = districts_.emplace_back(texts_.kept(district));
  const auto place = static_cast<std::int32_t>(districts_.size());
  district_places_.emplace(kept, place);
  return place;
}

}  // namespace quillon::analytics
