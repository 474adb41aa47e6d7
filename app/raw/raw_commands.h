#pragma once
// The raw store's maintenance commands: its figures, clean-up by age and of orphan files, and the
// retention setting in months (`_meta` key `raw_ttl_months`, decimal text; empty: no setting). No
// native code reads the setting but `raw_get_ttl_months`: clean-up runs only when asked, with the
// months it is given. Each body locks the Database itself for its storage step and answers "db mutex
// poisoned", changing nothing, when the lock is poisoned; a raw store or `_meta` failure answers the
// vault error's text.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "app/state/app_state.h"
#include "core/json/fwd.h"
#include "core/time/instant.h"
#include "vault/raw_store/raw_gc.h"
#include "vault/records/raw_stats.h"

namespace quillon::raw {

inline constexpr std::uint32_t max_raw_ttl_months = 240;

struct RawOrphanGcResult {
  std::uint64_t deleted = 0;

  static const json::RecordTable& json_table();
};

// The moment `months` months of 30 days before `now`; none when it lies before the earliest moment
// an instant can hold.
std::optional<time::UtcInstant> raw_ttl_cutoff(time::UtcInstant now, std::uint32_t months);

std::expected<vault::RawStats, std::string> raw_get_stats(app::AppState& state);
// Refuses 0 months without touching anything.
std::expected<vault::RawGcResult, std::string> raw_gc_by_ttl(std::uint32_t months, app::AppState& state);
std::expected<RawOrphanGcResult, std::string> raw_gc_orphans(app::AppState& state);
std::expected<std::optional<std::uint32_t>, std::string> raw_get_ttl_months(app::AppState& state);
// Refuses more than 240 months; 0 clears the setting.
std::expected<void, std::string> raw_set_ttl_months(std::uint32_t months, app::AppState& state);

}  // namespace quillon::raw
