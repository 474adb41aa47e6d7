#pragma once
// The buyers' districts of the orders of many srids at once, for the logistics charges of a period:
// the srids are put in a table of their own, the orders of the days those charges mostly come from
// are read in one range of an index and fill the table's districts, and only a srid none of them
// named is looked up in the srid index of `orders_geo` (unique). A month of a large cabinet's
// charges thus costs one range of an index and a hash probe each, where a look-up each in the srid
// index costs several times the whole read. The caller holds the Database lock while the object
// lives (it holds a statement of the connection), and the srids it was given outlive it; the
// district texts are kept in the pool it is given.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"
#include "core/sqlite/statement.h"
#include "core/text/text_pool.h"

namespace quillon::analytics {

class OrderDistricts {
 public:
  // The districts of the orders of `srids` (empty ones left out) placed from `since` to `until`
  // (both included), read at once.
  static std::expected<OrderDistricts, sqlite::Error> read(sqlite::Connection& connection,
                                                           std::span<const std::string_view> srids,
                                                           std::string_view since, std::string_view until,
                                                           text::TextPool& texts);

  // The district of the order of the srid at `at` of those given; none when the srid is empty, there
  // is no such order or its district is empty. Found by place, without a probe of the table.
  std::expected<std::optional<std::string_view>, sqlite::Error> of(std::size_t at);

 private:
  static constexpr std::int32_t unread = -1;  // no order of the days read had the srid
  static constexpr std::int32_t empty = 0;    // the order's district is empty

  // A srid given, by the high half of its hash and its place in `srids_` plus one (0: a free slot);
  // small, so that the table stays in the cache.
  struct Slot {
    std::uint32_t tag = 0;
    std::uint32_t srid = 0;
  };

  OrderDistricts(sqlite::Statement lookup, std::span<const std::string_view> srids, text::TextPool& texts);

  // The slot of `srid`, whose hash is `hash`, or the free slot where it would go.
  Slot& slot_of(std::string_view srid, std::uint64_t hash);
  // Asks the memory for the first slot a srid of `hash` probes, without waiting for it.
  void fetch_slot(std::uint64_t hash) const;
  // The district place kept for the srid of a slot in use.
  std::int32_t& district_of(const Slot& slot) { return districts_of_[slot.srid - 1]; }
  // The district of the order `srid` in the srid index, kept in the pool; empty when there is none.
  std::expected<std::string_view, sqlite::Error> looked_up(std::string_view srid);
  std::int32_t interned(std::string_view district);

  sqlite::Statement lookup_;
  std::span<const std::string_view> srids_;
  std::vector<std::int32_t> districts_of_;  // per srid given: its district's place plus one, `empty` or `unread`
  std::vector<std::uint32_t> first_of_;     // per srid given: the place plus one of its first equal (0: empty)
  std::vector<Slot> slots_;  // open addressing, a power of two, at most half full
  text::TextPool& texts_;
  std::vector<std::string_view> districts_;  // the few district texts, each once, in the pool
  std::unordered_map<std::string_view, std::int32_t> district_places_;
};

}  // namespace quillon::analytics
