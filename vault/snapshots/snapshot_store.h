#pragma once
// Taking snapshots and letting them go. A snapshot is a VACUUM INTO copy of the live database,
// compressed with zstd into a `.tmp` sibling that is renamed to `snapshots/<id>.db.zst` once it is
// whole, and then listed in the index. Automatic snapshots
// (taken before migrations, materialisation, ledger imports and archive import) are followed by a
// retention run; manual ones are never deleted but by the user.
//
// Creation needs the vault's live connection, taken from the Database while its caller holds the
// lock, with no open transaction and no statement in progress; the connection stays usable.
// Retention and deletion need no connection.
//
// A creation first removes what cut creations left (cut_leftovers.h). A failed one removes its copy
// and its partial stream, and leaves no `<id>.db.zst`, unless only the listing failed: then the
// complete file stays, unlisted.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "core/sqlite/connection.h"
#include "vault/cut_leftovers.h"
#include "vault/records/snapshot_entry.h"
#include "vault/vault_error.h"

namespace quillon::vault {

// The limits of the retention run that follows every automatic snapshot.
inline constexpr std::uint64_t default_max_auto_snapshots = 5;
inline constexpr std::uint64_t default_max_total_size_bytes = 2000000000;

// The result of a retention run (`SnapshotGcResult` in the interface).
struct GcReport {
  std::vector<std::string> deleted;  // in the order deleted
  std::uint64_t kept_auto = 0;
  std::uint64_t kept_manual = 0;               // every manual snapshot found at the start
  std::uint64_t total_size_bytes_after = 0;    // compressed bytes over the index read again afterwards

  static const json::RecordTable& json_table();
};

// Takes a snapshot under `id`, or under `id` + "_2", "_3", … when that id is listed already or its
// file exists (ids have a resolution of one second); answers the id used. Nothing is written when
// the index cannot be read. Writes `_meta` `last_snapshot_at` and `last_snapshot_id` afterwards,
// ignoring a failure there.
std::expected<std::string, VaultError> create_snapshot(sqlite::Connection& connection,
                                                       const std::filesystem::path& root, std::string_view id,
                                                       std::string_view reason, std::optional<std::string> note,
                                                       std::string_view app_version);

// "auto_<reason>_<stamp>" with reason "auto:<reason>", then a retention run with the default
// limits. A failed retention run is only written to standard error; the new id is answered.
std::expected<std::string, VaultError> create_auto(sqlite::Connection& connection, const std::filesystem::path& root,
                                                   std::string_view reason, std::string_view app_version);

// An automatic snapshot in steps, for a caller that writes while the copy is compressed: the copy
// is taken first (with the connection, as above), compressed and listed with no connection, and
// its `_meta` entries written once the caller holds the connection again. The index lists the
// snapshot only when complete_snapshot succeeds; until then the copy keeps its id taken.
struct SnapshotCopy {
  std::filesystem::path copy;  // the uncompressed copy, `snapshots/<id>.db`
  SnapshotEntry entry;         // all but `compressed_bytes` and `created_at`
  FilesInProgress in_progress;
};

std::expected<SnapshotCopy, VaultError> copy_for_auto_snapshot(sqlite::Connection& connection,
                                                             const std::filesystem::path& root,
                                                             std::string_view reason, std::string_view app_version);

// The moments at which tests stop a creation: the compressed stream is whole in its `.tmp` sibling;
// it has been renamed to `<id>.db.zst` and is not listed yet.
enum class SnapshotStep { compressed, in_place };
struct SnapshotHooks {
  std::function<void(SnapshotStep)> reached = [](SnapshotStep) {};
};

// Compresses the copy into the snapshot, removes the copy and lists the snapshot; answers its id.
std::expected<std::string, VaultError> complete_snapshot(const std::filesystem::path& root, SnapshotCopy copy,
                                                         const SnapshotHooks& hooks = {});

// `_meta` `last_snapshot_at` and `last_snapshot_id`, a failure there ignored.
void note_snapshot_taken(sqlite::Connection& connection, std::string_view id);

// The retention run with the default limits; a failure is only written to standard error.
void retain_after_auto_snapshot(const std::filesystem::path& root, std::string_view id);

// "manual_<stamp>" with reason "manual"; no retention run follows.
std::expected<std::string, VaultError> create_manual_snapshot(sqlite::Connection& connection,
                                                              const std::filesystem::path& root,
                                                              std::optional<std::string> note,
                                                              std::string_view app_version);

// Keeps the `max_auto_snapshots` newest automatic snapshots, then drops the oldest kept ones while
// all snapshots together exceed `max_total_size_bytes`. Stops at the first deletion that fails.
std::expected<GcReport, VaultError> gc_snapshots(const std::filesystem::path& root, std::uint64_t max_auto_snapshots,
                                                 std::uint64_t max_total_size_bytes);

// Removes the entry and its file (a missing file is no error); "Snapshot not found: <id>" when the
// id is not listed.
std::expected<void, VaultError> delete_snapshot(const std::filesystem::path& root, std::string_view id);

}  // namespace quillon::vault
