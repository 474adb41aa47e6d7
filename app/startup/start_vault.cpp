/*
 * Brings a vault up at program start and answers its database, lock, folder, id and start-up
 * record. The order is fixed: choose the folder, lock it, clear leftovers, copy old files,
 * migrate, open, close, migrate and open again, then run the repairs. A failure to choose, lock or
 * copy ends the process; a failed migration or open gives recovery mode with an in-memory
 * placeholder; a failed repair is recorded and waits for a later start. One StepClock goes through
 * the helpers, so each recorded time depends on the record before it.
 */
#include "app/startup/start_vault.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <set>
#include <vector>

#include "app/db/open.h"
#include "app/db/report_sales_days.h"
#include "app/fatal_stop.h"
#include "app/startup/invented_keys.h"
#include "app/startup/legacy_copy.h"
#include "app/startup/stamp_spellings.h"
#include "app/startup/stock_report_rows.h"
#include "core/console.h"
#include "core/time/clock.h"
#include "core/text/utf8.h"
#include "vault/bootstrap.h"
#include "vault/cut_leftovers.h"
#include "vault/file_access.h"
#include "vault/meta.h"
#include "vault/migrations/schema_version.h"
#include "vault/vault_layout.h"

namespace quillon::app {
namespace {

namespace fs = std::filesystem;
using vault::StartupStep;
using vault::VaultError;

// Ends the process with code 1. A vault locked by another process gives 2 and a poisoned database
// lock 101, so the exit code tells these apart.
[[noreturn]] void fail_startup(std::string_view step, const std::string& message) {
  fatal_stop(fmt::format("[Vault] Startup failed at '{}': {}", step, message), 1);
}

// Takes the result by value so that its content can be moved out. fail_startup does not return, so
// the dereference is reached only with a value present.
template <class T>
T or_fail(std::string_view step, std::expected<T, VaultError> result) {
  if (!result) fail_startup(step, result.error().message());
  return std::move(*result);
}

// The overload for results that carry no value: there is nothing to move out, just the error to
// look at.
void or_fail(std::string_view step, std::expected<void, VaultError> result) {
  if (!result) fail_startup(step, result.error().message());
}

StartupStep step(std::string name) { return StartupStep{.step = std::move(name)}; }

// Records `recorded` with the time since the previous record (or since the recorder started); the
// clock restarts right after.
class StepClock {
 public:
  explicit StepClock(vault::StartupRecorder& recorder) : recorder_(recorder), since_(recorder.started_at) {}

  void record(StartupStep recorded, bool timed = true) {
    const auto now = time::active_clock().monotonic_now();
    // An untimed step is written with 0, but the clock restarts after it all the same, so the time
    // before it is not charged to the next step.
    recorded.duration_ms = timed ? vault::whole_milliseconds(now - since_) : 0;
    vault::record_step(recorder_, std::move(recorded));
    // Read a second time instead of reusing now, so that the time record_step itself takes is not
    // counted in the next step.
    since_ = time::active_clock().monotonic_now();
  }

 private:
  // A reference into the startup value of start_vault, so nothing may be recorded once that value
  // has been moved out.
  vault::StartupRecorder& recorder_;
  time::MonotonicInstant since_;
};

json::Value versions_json(const std::vector<std::uint32_t>& versions) {
  json::Value::Array list;
  for (const std::uint32_t version : versions) list.emplace_back(static_cast<std::int64_t>(version));
  return list;
}

json::Value text_or_null(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  return *text;
}

// Holds what both migration runs record; the first run's was_empty is added by start_vault.
StartupStep migration_step(std::string name, const vault::SafeMigrateReport& report) {
  StartupStep recorded = with_detail(step(std::move(name)), "stamped_from_legacy", report.stamped_from_legacy);
  recorded = with_detail(std::move(recorded), "applied", versions_json(report.applied));
  return with_detail(std::move(recorded), "snapshot_created", text_or_null(report.snapshot_created));
}

json::Value path_or_null(const std::optional<fs::path>& path) {
  if (!path) return nullptr;
  // Path bytes need not be valid UTF-8, while JSON text must be. A path that is not may come out
  // changed, so the recorded text is for reading, not for opening the file.
  return text::decode_lossy(path->native());
}

// The resolved vault folder and id; a missing or empty vault gives way to a new default vault.
struct ChosenVault {
  fs::path root;
  std::string id;
};

ChosenVault create_default_vault(const vault::VaultResolution& resolution, std::string_view app_version) {
  constexpr std::string_view step_name = "vault_create";
  const fs::path folder = or_fail(step_name, vault::default_vault_dir());
  // The folder is made before the bootstrap file is written, so a folder that cannot be made does
  // not end up there as the active vault.
  or_fail(step_name, vault::create_folders(folder));
  const fs::path file = or_fail(step_name, vault::bootstrap_path());
  vault::Bootstrap fresh = vault::new_bootstrap(folder, "Основной", std::string(app_version));
  // Written as it is at the first start, and also when a later start finds no bootstrap file to
  // extend.
  vault::Bootstrap written = fresh;
  if (resolution.outcome != vault::VaultResolution::Outcome::first_time) {
    // The old entries stay, so that a folder on a drive that is only unplugged is not forgotten.
    auto existing = or_fail(step_name, vault::read_bootstrap(file));
    if (existing) {
      // The file read is the base, and it takes just the new entry and the new active id. A file
      // with one unusable vault thus ends up with two entries, the second active.
      written = std::move(*existing);
      written.vaults.push_back(fresh.vaults.front());
      written.active_vault_id = fresh.active_vault_id;
    }
    console::err_line(fmt::format(
        "[Vault] Active vault not usable ({}): {}. Opening the default vault; the old entry stays in bootstrap.json.",
        vault::outcome_name(resolution.outcome), text::decode_lossy(resolution.vault_path.native())));
  }
  or_fail(step_name, vault::write_bootstrap(file, written));
  // The id is that of the new entry on both paths, since an extended file has been given the same
  // active id.
  return {folder, fresh.active_vault_id};
}

std::shared_ptr<vault::VaultLockGuard> take_lock(const fs::path& root, std::string_view app_version) {
  auto lock = vault::acquire_vault_lock(root, app_version);
  if (!lock) {
    // A lock held by another process is an expected case and gets its own message, naming the
    // holder, and its own exit code; any other error is a failed start-up step.
    if (const auto* held = lock.error().as<VaultError::Locked>()) {
      fatal_stop(fmt::format("[Vault] Quillon уже запущен (PID {} на {}). Закройте окно и попробуйте снова.",
                             held->pid, held->host),
                 2);
    }
    fail_startup("lock_acquire", lock.error().message());
  }
  // Shared, so that the guard lives on in the startup value after this function returns; the vault
  // is to stay locked as long as it is in use.
  return std::make_shared<vault::VaultLockGuard>(std::move(*lock));
}

json::Value vault_file_text(const fs::path& root, const fs::path& file) {
  // Worked out from the text of the paths without looking at the disk, which is needed because a
  // removed file is no longer there. A file x in the folder data under the root is recorded as
  // "data/x".
  return text::decode_lossy(file.lexically_relative(root).native());
}

// Recorded when leftovers (of cut snapshots, exports and imports, and of earlier versions) were
// removed, or stay because they could not be; a vault without such files adds no step.
void remove_cut_leftovers_at_start(const fs::path& root, StepClock& clock) {
  const vault::LeftoverRemoval removal = vault::remove_cut_leftovers(root, vault::LeftoverForms::at_start);
  if (removal.removed.empty() && removal.not_removed.empty()) return;
  json::Value::Array removed;
  for (const vault::RemovedLeftover& file : removal.removed) {
    removed.emplace_back(json::Value::Object{{"file", vault_file_text(root, file.path)}, {"size_bytes", file.size_bytes}});
  }
  StartupStep recorded = with_detail(step("cut_leftovers_removal"), "removed", std::move(removed));
  recorded = with_detail(std::move(recorded), "removed_bytes", removal.removed_bytes());
  if (!removal.removed.empty()) {
    console::out_line(fmt::format("[Vault] Removed {} files left by cut snapshots and exports, {} bytes",
                                  removal.removed.size(), removal.removed_bytes()));
  }
  if (!removal.not_removed.empty()) {
    json::Value::Array kept;
    for (const vault::LeftoverNotRemoved& file : removal.not_removed) {
      kept.emplace_back(json::Value::Object{{"file", vault_file_text(root, file.path)}, {"error", file.cause.message()}});
    }
    recorded = with_detail(std::move(recorded), "not_removed", std::move(kept));
    // One file that stays makes the whole step failed, even if others were removed; the record
    // then carries both lists. The start goes on regardless.
    recorded.result = vault::StepResult::failed;
    // The message names the first file that stayed; the full list is in the not_removed detail.
    recorded.message = vault::io_error_at(removal.not_removed.front().path, removal.not_removed.front().cause).message();
    console::err_line("[Vault] Files left by cut snapshots and exports stay, tried again at the next start: " +
                      *recorded.message);
  }
  clock.record(std::move(recorded));
}

// An empty member means that nothing was copied for that file, either because the vault had it
// already or because no older folder did.
struct LegacySources {
  std::optional<fs::path> db, profile, token_enc, token_legacy;
};

std::optional<fs::path> copy_or_fail(std::string_view step_name, const fs::path& target, std::string_view name) {
  // Finding nothing to copy is no failure and passes through as none; an actual copy error ends
  // the process under step_name.
  return or_fail(step_name, copy_legacy_file(target, name));
}

LegacySources copy_legacy_files(const fs::path& root, StepClock& clock) {
  LegacySources sources;
  const fs::path data = vault::vault_data_dir(root);
  sources.db = copy_or_fail("legacy_copy", vault::vault_db_path(root), "quillon.db");
  clock.record(with_detail(with_detail(step("legacy_copy"), "copied", sources.db.has_value()), "source",
                                    path_or_null(sources.db)));

  sources.profile = copy_or_fail("legacy_profile_copy", data / "user_profile.json", "user_profile.json");
  // Set whether or not a file was copied, since the profile's place is inside the vault in either
  // case. The same holds for the token paths below.
  vault::set_profile_file_path(data / "user_profile.json");
  clock.record(with_detail(with_detail(step("legacy_profile_copy"), "copied", sources.profile.has_value()),
                                    "source", path_or_null(sources.profile)));

  // The two token files are copied separately but share one step name and one record, so a failure
  // of either is reported as legacy_token_copy.
  sources.token_enc = copy_or_fail("legacy_token_copy", data / "token.enc", "token.enc");
  sources.token_legacy = copy_or_fail("legacy_token_copy", data / "token.json", "token.json");
  vault::set_token_file_paths(data / "token.enc", data / "token.json");
  StartupStep tokens = step("legacy_token_copy");
  tokens = with_detail(std::move(tokens), "copied_enc", sources.token_enc.has_value());
  tokens = with_detail(std::move(tokens), "copied_legacy", sources.token_legacy.has_value());
  tokens = with_detail(std::move(tokens), "source_enc", path_or_null(sources.token_enc));
  tokens = with_detail(std::move(tokens), "source_legacy", path_or_null(sources.token_legacy));
  clock.record(std::move(tokens));
  return sources;
}

void record_legacy_sources(db::Database& database, const LegacySources& sources) {
  // Pairs of a key and a pointer to its source, so that no path is copied; sources outlives the
  // loop.
  const std::pair<const char*, const std::optional<fs::path>*> keys[] = {
      {"migrated_from_legacy_source_db", &sources.db},
      {"migrated_from_legacy_source_profile", &sources.profile},
      {"migrated_from_legacy_source_token_enc", &sources.token_enc},
      {"migrated_from_legacy_source_token_legacy", &sources.token_legacy},
  };
  auto locked = database.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    for (const auto& [key, source] : keys) {
      // A source that cannot be noted costs only the note.
      if (*source) (void)vault::meta_set(connection, key, text::decode_lossy((*source)->native()));
    }
    return {};
  });
  // The work above answers success whatever meta_set says, so an error here comes from
  // with_connection itself. A poisoned lock ends the process; any other error costs the notes and
  // the start goes on.
  if (!locked && locked.error().kind == sqlite::ErrorKind::lock_poisoned) fatal_stop("db mutex poisoned", 101);
}

constexpr std::string_view invented_keys_step = "invented_keys_removal";

// The set gives each day once and in ascending order.
json::Value days_json(const std::set<std::string>& days) { return json::Value::Array(days.begin(), days.end()); }

StartupStep removal_step(const InventedKeysRemoval& removal) {
  StartupStep recorded =
      with_detail(step(std::string(invented_keys_step)), "financial_reports_removed", removal.finance_lines);
  recorded = with_detail(std::move(recorded), "orders_geo_removed", removal.geography_orders);
  recorded = with_detail(std::move(recorded), "known_skus_removed", removal.known_products);
  recorded = with_detail(std::move(recorded), "order_days", days_json(removal.order_days));
  return with_detail(std::move(recorded), "pnl_days", days_json(removal.report_days));
}

// A once-per-vault step that failed: its console line and its failed step; the next start tries
// it again, since nothing marked it done.
void record_retried_step(StepClock& clock, std::string_view step_name, std::string_view what,
                         const std::string& message) {
  console::err_line(fmt::format("[Vault] {} failed, tried again at the next start: {}", what, message));
  // The failure ends here, in the record: the caller returns nothing, and start_vault goes on with
  // the next repair.
  clock.record(StartupStep{.step = std::string(step_name), .result = vault::StepResult::failed, .message = message});
}

// Recorded when rows went, or when the removal failed and waits for the next start; a vault done
// before, or without such rows, adds no step.
void remove_invented_keys_once(db::Database& database, StepClock& clock) {
  // Three outcomes are told apart below: an error, none for a vault done before, and counts. The
  // first star opens the expected and the second the optional, so the test for none must stay
  // ahead of the reads of the counts.
  const auto removed = remove_invented_keys(database);
  if (!removed) {
    return record_retried_step(clock, invented_keys_step, "Removing rows under invented keys", removed.error().message);
  }
  if (!*removed || ((*removed)->finance_lines == 0 && (*removed)->geography_orders == 0 &&
                    (*removed)->known_products == 0)) {
    return;
  }
  const InventedKeysRemoval& removal = **removed;
  console::out_line(fmt::format(
      "[Vault] Removed {} finance lines under rrd_id 0, {} geography orders under \"_noid_\" keys and {} products "
      "of nm_id 0; orders written again for [{}], P&L for [{}]",
      removal.finance_lines, removal.geography_orders, removal.known_products, fmt::join(removal.order_days, ", "),
      fmt::join(removal.report_days, ", ")));
  clock.record(removal_step(removal));
}

constexpr std::string_view stock_report_step = "stock_report_rows_relabel";

// Recorded when rows changed, or when the relabelling failed and waits for the next start; a vault
// done before, or without such rows, adds no step.
void relabel_stock_report_rows_once(db::Database& database, StepClock& clock) {
  const auto relabelled = relabel_stock_report_rows(database);
  if (!relabelled) {
    return record_retried_step(clock, stock_report_step, "Moving the stock report's rows to their own period",
                               relabelled.error().message);
  }
  // Both counts are tested, because a run can remove older rows without relabelling any, and that
  // is recorded too.
  if (!*relabelled || ((*relabelled)->relabelled == 0 && (*relabelled)->duplicates_removed == 0)) return;
  const StockReportRelabel& relabel = **relabelled;
  console::out_line(fmt::format(
      "[Vault] Moved {} stock report rows from the funnel's period \"selected\" to their own; removed {} older "
      "rows of days stored in both forms",
      relabel.relabelled, relabel.duplicates_removed));
  StartupStep recorded = with_detail(step(std::string(stock_report_step)), "relabelled", relabel.relabelled);
  clock.record(with_detail(std::move(recorded), "duplicates_removed", relabel.duplicates_removed));
}

constexpr std::string_view stamp_spellings_step = "stamp_spellings_rewrite";

// Recorded when stamps changed, or when the rewrite failed and waits for the next start; a vault
// done before, or without such stamps, adds no step.
void rewrite_stamp_spellings_once(db::Database& database, StepClock& clock) {
  const auto rewritten = rewrite_stamp_spellings(database);
  if (!rewritten) {
    return record_retried_step(clock, stamp_spellings_step, "Writing the stored date-times in one spelling",
                               rewritten.error().message);
  }
  // If each stamp that needed rewriting clashed with a row already in the stored spelling,
  // rewritten is 0 while duplicates_removed is not, and the step is still recorded.
  if (!*rewritten || ((*rewritten)->rewritten == 0 && (*rewritten)->duplicates_removed == 0)) return;
  const StampRewrite& rewrite = **rewritten;
  console::out_line(fmt::format(
      "[Vault] Wrote {} stored date-times in one spelling; removed {} older rows of records stored in both",
      rewrite.rewritten, rewrite.duplicates_removed));
  StartupStep recorded = with_detail(step(std::string(stamp_spellings_step)), "rewritten", rewrite.rewritten);
  clock.record(with_detail(std::move(recorded), "duplicates_removed", rewrite.duplicates_removed));
}

constexpr std::string_view report_sales_step = "report_sales_days";

// The kept sales of the days that writes left owed, summed again from their lines: after the first
// start of a vault that has a report, its every day. Recorded when days were summed, or when that
// failed and the days wait for the next start or the first read of them.
void settle_report_sales(db::Database& database, StepClock& clock) {
  // Answers a plain number of days, without the none of the repairs above: this is no
  // once-per-vault step, and later writes can leave days owed again.
  const auto settled = db::settle_owed_report_days(database);
  if (!settled) {
    return record_retried_step(clock, report_sales_step, "Summing the report's sales of the owed days",
                               settled.error().message);
  }
  if (*settled == 0) return;
  console::out_line(fmt::format("[Vault] Summed the report's sales of {} days", *settled));
  clock.record(with_detail(step(std::string(report_sales_step)), "days", *settled));
}

VaultStartup enter_recovery(VaultStartup& startup, StepClock& clock, RecoveryReason reason,
                            std::string failed_step) {
  // Taken first, because reason is moved into startup.recovery further down and both the console
  // line and the record need its text.
  const std::string debug = debug_text(reason);
  console::err_line(fmt::format("[Vault] Recovery triggered at step '{}': {}", failed_step, debug));
  // The rest of the program still gets a database to work with, while no connection to the vault's
  // file is open; recovery_restore_snapshot relies on that when it replaces the file. Without even
  // a placeholder the start cannot go on.
  auto placeholder = db::open_in_memory_database();
  if (!placeholder) fail_startup("placeholder_db_open", placeholder.error().message);
  startup.db = std::shared_ptr<db::Database>(placeholder->release());
  // Recorded untimed: the time since the last record was spent in the step that failed, and this
  // entry merely marks the change to recovery mode.
  clock.record(with_detail(StartupStep{.step = "recovery_triggered", .result = vault::StepResult::failed, .message = debug},
                           "failed_step", failed_step),
               false);
  // The last use of both values, so they are moved; the record above had to be made before this.
  startup.recovery = RecoveryInfo{std::move(reason), std::move(failed_step)};
  // The parameter is a reference, so without the move the value would be copied. The caller's
  // startup is left emptied, which is why each call in start_vault is returned at once.
  return std::move(startup);
}

}  // namespace

StartVaultSteps default_start_vault_steps() {
  // Sets the open step alone; migrate keeps its default and is handed to safe_migrate as it is.
  return {.open_database = [](const fs::path& path) {
    // A new vault has no data folder yet; when it cannot be made the open names the failure.
    (void)vault::create_folders(path.parent_path());
    return db::open_database(path);
  }};
}

VaultStartup start_vault(std::string_view app_version, const StartVaultSteps& steps) {
  VaultStartup startup{.recorder = vault::start_startup_record(std::string(app_version))};
  auto& recorder = startup.recorder;
  StepClock clock(recorder);

  const auto resolution = or_fail("bootstrap_resolve", vault::resolve_bootstrap());
  clock.record(with_detail(step("bootstrap_resolve"), "resolution",
                                    std::string(vault::outcome_name(resolution.outcome))));

  ChosenVault chosen{resolution.vault_path, resolution.vault_id};
  // Any outcome but ready leads to the default vault, so the resolved path and id are both
  // replaced, not mixed with the new ones.
  if (resolution.outcome != vault::VaultResolution::Outcome::ready) chosen = create_default_vault(resolution, app_version);
  startup.vault_root = chosen.root;
  startup.vault_id = chosen.id;
  recorder.vault_id = chosen.id;
  clock.record(step("vault_resolve"));

  // Taken before the vault's files are touched: the removal, the copies and the migrations below
  // all change them and must not meet another process doing the same.
  startup.lock = take_lock(startup.vault_root, app_version);
  clock.record(step("lock_acquire"));
  // Needs the lock just taken, since a snapshot or export that another process is still writing
  // could otherwise pass for a leftover.
  remove_cut_leftovers_at_start(startup.vault_root, clock);

  // Comes before the first migration, so that a copied older database is brought up to the current
  // schema like the vault's own. The sources are kept aside until a database is open to note them
  // in.
  const LegacySources sources = copy_legacy_files(startup.vault_root, clock);

  // Shared by both runs, so that they aim at the same schema version with the same arguments.
  const auto migrate = [&] {
    return vault::safe_migrate(startup.vault_root, vault::CURRENT_SCHEMA_VERSION, startup.vault_id, app_version,
                               steps.migrate);
  };
  // Answers the reason for a failure, so a value means that the open failed and none that
  // startup.db is set.
  const auto open = [&]() -> std::optional<RecoveryReason> {
    auto opened = steps.open_database(vault::vault_db_path(startup.vault_root));
    if (!opened) return DbOpenFailed{opened.error().message};
    startup.db = std::shared_ptr<db::Database>(opened->release());
    return std::nullopt;
  };

  const auto pre = migrate();
  if (!pre) return enter_recovery(startup, clock, to_recovery_reason(pre.error()), "safe_migrate_pre");
  clock.record(with_detail(migration_step("safe_migrate_pre", *pre), "was_empty", pre->was_empty));

  if (auto failed = open()) return enter_recovery(startup, clock, std::move(*failed), "db_open");
  clock.record(step("db_open"));

  // The second run may restore a snapshot in place of the file, which must not happen under an
  // open connection (it would delete a live write-ahead log): close, migrate, open again.
  startup.db.reset();
  // The reset above closes the file because startup.db is the sole owner at this point; a copy
  // handed out earlier would keep the connection open through this run.
  const auto post = migrate();
  if (!post) return enter_recovery(startup, clock, to_recovery_reason(post.error()), "safe_migrate_post");
  clock.record(migration_step("safe_migrate_post", *post));
  // The failed step has the same name as at the first open. A success is not recorded on its own,
  // so the time of this open is counted in record_legacy_sources.
  if (auto failed = open()) return enter_recovery(startup, clock, std::move(*failed), "db_open");

  // In the order applied: if the first run applied 5 and 6 and the second 7, the record lists 5,
  // 6, 7.
  std::vector<std::uint32_t> applied = pre->applied;
  applied.insert(applied.end(), post->applied.begin(), post->applied.end());
  vault::set_migrations_applied(recorder, std::move(applied));

  // Written after the second migration, because a snapshot restored by that run would replace the
  // file and take notes made at the first open with it.
  record_legacy_sources(*startup.db, sources);
  clock.record(step("record_legacy_sources"));
  remove_invented_keys_once(*startup.db, clock);
  relabel_stock_report_rows_once(*startup.db, clock);
  rewrite_stamp_spellings_once(*startup.db, clock);
  // Last of the repairs, so that any report days the ones above leave owed are summed at this same
  // start.
  settle_report_sales(*startup.db, clock);
  return startup;
}

}  // namespace quillon::app
