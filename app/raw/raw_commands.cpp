/*
 * Carries out the raw store's maintenance commands as thin steps around the vault functions. A
 * command that takes months checks them before it asks for the connection; the storage work then
 * runs in a callback of with_live_connection, and its failure comes back as text. Clean-up by age
 * works from the months in its argument and does not consult the stored setting.
 */
#include "app/raw/raw_commands.h"

#include <chrono>
#include <limits>

#include <fmt/format.h>

#include "app/vault_commands/live_connection.h"
#include "core/json/record.h"
#include "core/text/decimal_text.h"
#include "core/time/clock.h"
#include "vault/meta.h"
#include "vault/raw_store/raw_stats.h"

namespace quillon::raw {
namespace {

// The getter and the setter share this key; changing it would hide a setting that is already
// stored.
constexpr std::string_view ttl_key = "raw_ttl_months";
constexpr std::int64_t month_seconds = 30 * 24 * 60 * 60;

}  // namespace

const json::RecordTable& RawOrphanGcResult::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"RawOrphanGcResult", {
      field<&RawOrphanGcResult::deleted>("deleted"),
  }};
  return table;
}

std::optional<time::UtcInstant> raw_ttl_cutoff(time::UtcInstant now, std::uint32_t months) {
  using std::chrono::duration_cast;
  using std::chrono::seconds;
  // In whole seconds, where months × 30 days cannot overflow; the instant's nanoseconds would.
  const auto whole = std::chrono::floor<seconds>(now);
  // floor rounds down even before 1970, so the fraction is never negative, and adding it back
  // cannot carry the result below the second that was checked.
  const auto fraction = now - whole;
  const std::int64_t earliest = duration_cast<seconds>(time::UtcInstant::duration::min()).count();
  // One month is 2,592,000 seconds, so one month before 2024-05-31 12:00 is 2024-05-01 12:00. Even
  // the largest count, 4,294,967,295 months, gives about 1.1 × 10^16 seconds, far below the 9.2 ×
  // 10^18 that 64 bits hold.
  const std::int64_t cutoff = whole.time_since_epoch().count() - static_cast<std::int64_t>(months) * month_seconds;
  if (cutoff < earliest) return std::nullopt;
  return time::UtcInstant(seconds(cutoff)) + fraction;
}

std::expected<vault::RawStats, std::string> raw_get_stats(app::AppState& state) {
  return app::with_live_connection(*state.db,
                                   [](sqlite::Connection& connection) { return vault::raw_store_stats(connection); });
}

std::expected<vault::RawGcResult, std::string> raw_gc_by_ttl(std::uint32_t months, app::AppState& state) {
  // With 0 months the cutoff would be the present moment, and clean-up by age would turn into
  // clearing the whole store.
  if (months == 0) {
    return std::unexpected(
        "TTL должен быть ≥ 1 месяца. Используйте «Очистить всё» если нужно стереть весь raw layer.");
  }
  // The clock is read before the connection is asked for, so time spent waiting for it does not
  // move the cutoff.
  const auto cutoff = raw_ttl_cutoff(time::active_clock().now().utc, months);
  return app::with_live_connection(
      *state.db, [&](sqlite::Connection& connection) -> std::expected<vault::RawGcResult, vault::VaultError> {
        // Nothing was fetched before the earliest instant there is.
        if (!cutoff) return vault::RawGcResult{};
        return vault::gc_raw_older_than(connection, state.vault_root, *cutoff);
      });
}

std::expected<RawOrphanGcResult, std::string> raw_gc_orphans(app::AppState& state) {
  return app::with_live_connection(
      *state.db, [&](sqlite::Connection& connection) -> std::expected<RawOrphanGcResult, vault::VaultError> {
        auto deleted = vault::gc_raw_orphans(connection, state.vault_root);
        if (!deleted) return std::unexpected(std::move(deleted.error()));
        return RawOrphanGcResult{*deleted};
      });
}

std::expected<std::optional<std::uint32_t>, std::string> raw_get_ttl_months(app::AppState& state) {
  return app::with_live_connection(
      *state.db, [](sqlite::Connection& connection) -> std::expected<std::optional<std::uint32_t>, vault::VaultError> {
        auto stored = vault::meta_get(connection, ttl_key);
        if (!stored) return std::unexpected(std::move(stored.error()));
        // This nullopt becomes a successful answer without a value, so a key that was never stored
        // is not reported as an error.
        if (!*stored) return std::nullopt;
        return text::parse_decimal<std::uint32_t>(**stored);
      });
}

std::expected<void, std::string> raw_set_ttl_months(std::uint32_t months, app::AppState& state) {
  if (months > max_raw_ttl_months) {
    return std::unexpected(fmt::format("TTL слишком велик ({} мес.); максимум {}.", months, max_raw_ttl_months));
  }
  // Zero is stored as an empty text and not as "0", which the getter would read back as a setting
  // of zero months. Six months are stored as "6".
  const std::string text = months == 0 ? std::string() : std::to_string(months);
  return app::with_live_connection(
      *state.db, [&](sqlite::Connection& connection) { return vault::meta_set(connection, ttl_key, text); });
}

}  // namespace quillon::raw
