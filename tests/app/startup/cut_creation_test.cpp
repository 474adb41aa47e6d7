// Snapshots and exports killed (SIGKILL) at several points of their work: the next start removes
// what they left, and only listed snapshots, complete unlisted snapshot files and finished archives
// remain, each of which reads back whole; the vault status counts only what remains. What a cut
// import and earlier versions left goes too, judged by a snapshot file's frames, never by its name.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/db/open.h"
#include "app/vault_commands/vault_status.h"
#include "core/hash/sha256.h"
#include "core/json/json.h"
#include "tests/app/startup/start_vault_fixture.h"
#include "tests/app/support/invoke_harness.h"
#include "tests/vault/export/archive_test_support.h"
#include "tests/vault/snapshots/snapshot_test_support.h"
#include "vault/export/export_vault.h"
#include "vault/snapshots/snapshot_index.h"
#include "vault/snapshots/snapshot_restore.h"
#include "vault/snapshots/snapshot_store.h"
#include "vault/snapshots/zstd_stream.h"

namespace quillon::app {
namespace {

namespace fs = std::filesystem;

// The child's end of the pipe on which it tells the parent that it stands at its kill point.
int kill_point_fd = -1;

// Tells the parent that the child stands at its kill point and waits there to be killed. Only
// async-signal-safe calls: it also runs inside a signal handler.
void stand_at_kill_point() {
  const char reached = 'k';
  (void)!::write(kill_point_fd, &reached, 1);
  for (;;) ::pause();
}

// From here on the child stands still at the first write that would take a file past `bytes`: in
// the middle of whatever it is writing then.
void stand_when_a_file_passes(rlim_t bytes) {
  struct sigaction action {};
  action.sa_handler = [](int) { stand_at_kill_point(); };
  ::sigaction(SIGXFSZ, &action, nullptr);
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Runs `work` in a child process and kills it with SIGKILL where it stands at its kill point;
// false when it ended without reaching one.
bool killed_at_kill_point(const std::function<void()>& work) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return false;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    kill_point_fd = pipe_ends[1];
    work();
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  char reached = 0;
  ssize_t got = 0;
  do {
    got = ::read(pipe_ends[0], &reached, 1);
  } while (got < 0 && errno == EINTR);
  ::close(pipe_ends[0]);
  if (child < 0) return false;
  if (got == 1) ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  return got == 1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// "snapshots/auto_pre_materialize_20250301T081542.db-journal" → "snapshots/*.db": a file's folder
// and form, a side file counted as its database's.
std::string form_of(std::string file) {
  for (const std::string_view side : {"-journal", "-wal", "-shm"}) {
    if (file.ends_with(side)) file.resize(file.size() - side.size());
  }
  const auto slash = file.find('/');
  const std::string name = file.substr(slash + 1);
  for (const std::string_view ending : {".db.zst.tmp", ".db.zst", ".zip.tmp", ".zip", ".db"}) {
    if (name.ends_with(ending)) {
      return file.substr(0, slash + 1) + (name.starts_with("export_temp_") ? "export_temp_*" : "*") +
             std::string(ending);
    }
  }
  return file;
}

std::set<std::string> names_of(const std::map<std::string, std::uint64_t>& files) {
  std::set<std::string> names;
  for (const auto& [file, size] : files) names.insert(file);
  return names;
}

class CutCreationTest : public testing::StartVaultFixture {
 protected:
  void SetUp() override {
    vault_id_ = start().vault_id;
    // A few megabytes: most of it incompressible, so that the compressed stream and the archive
    // are written in many blocks too.
    auto connection = db::open_connection(database_file().native(), db::file_pragmas);
    ASSERT_TRUE(connection) << connection.error().message;
    ASSERT_TRUE(connection->execute_batch(
        "CREATE TABLE bulk (b BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
        "INSERT INTO bulk SELECT CASE WHEN i % 3 = 0 THEN hex(randomblob(500)) ELSE randomblob(1000) END FROM n;"));
  }

  // Every regular file of the two folders, relative to the vault, with its size.
  std::map<std::string, std::uint64_t> files_now() const {
    std::map<std::string, std::uint64_t> files;
    for (const fs::path& folder : {vault::vault_snapshots_dir(vault()), vault::vault_exports_dir(vault())}) {
      if (!fs::exists(folder)) continue;
      for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) files.emplace(entry.path().lexically_relative(vault()).native(), entry.file_size());
      }
    }
    return files;
  }

  std::uint64_t snapshots_folder_bytes() const {
    std::uint64_t total = 0;
    for (const auto& [file, size] : files_now()) {
      if (file.starts_with("snapshots/")) total += size;
    }
    return total;
  }

  // The child's snapshot, on a connection of its own, taken in the steps that the kill points lie
  // between.
  void snapshot(rlim_t limit_before_copy, rlim_t limit_before_compression, bool stand_after_copy,
                std::optional<vault::SnapshotStep> stand_at) {
    auto connection = db::open_connection(database_file().native(), db::file_pragmas);
    if (!connection) return;
    if (limit_before_copy > 0) stand_when_a_file_passes(limit_before_copy);
    auto copy = vault::copy_for_auto_snapshot(*connection, vault(), "pre_materialize", "0.1.0");
    if (!copy) return;
    if (stand_after_copy) stand_at_kill_point();
    if (limit_before_compression > 0) stand_when_a_file_passes(limit_before_compression);
    (void)vault::complete_snapshot(vault(), std::move(*copy), {.reached = [&](vault::SnapshotStep step) {
      if (step == stand_at) stand_at_kill_point();
    }});
  }

  void export_archive(rlim_t limit_before_copy, rlim_t limit_after_copy, std::optional<vault::ExportStep> stand_at) {
    if (limit_before_copy > 0) stand_when_a_file_passes(limit_before_copy);
    const vault::ExportHooks hooks{.reached = [&](vault::ExportStep step) {
      if (step == stand_at) stand_at_kill_point();
      if (step == vault::ExportStep::copied && limit_after_copy > 0) stand_when_a_file_passes(limit_after_copy);
    }};
    (void)vault::export_vault(vault(), vault_id_, false, "0.1.0", vault::zip32_max_entry_bytes, hooks);
  }

  // The files removed as the start-up log names them, and their total.
  static std::string removal_told(const VaultStartup& startup) {
    for (const auto& step : startup.recorder.steps) {
      if (step.step == "cut_leftovers_removal") {
        return json::write(step.details.at("removed")).value() + " " +
               json::write(step.details.at("removed_bytes")).value();
      }
    }
    return "<no removal step>";
  }

  // Every listed snapshot verifies, a complete unlisted snapshot file decodes to a sound database,
  // and a finished archive carries the database its manifest describes.
  void expect_whole(const std::string& kept_file) {
    const auto listed = vault::list_snapshots(vault());
    ASSERT_TRUE(listed);
    for (const auto& entry : *listed) {
      const auto report = vault::verify_snapshot(vault(), entry.id);
      ASSERT_TRUE(report) << report.error().message();
      EXPECT_TRUE(report->ok) << entry.id;
    }
    if (kept_file.ends_with(".db.zst")) {
      const fs::path decoded = home() / "decoded.db";
      ASSERT_TRUE(vault::decompress_file(vault() / kept_file, decoded));
      {
        auto copy = vault::test::open_plain(decoded);
        EXPECT_EQ(vault::test::text_of(copy, "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(vault::test::integer_of(copy, "SELECT count(*) FROM bulk"), 3000);
      }
      fs::remove(decoded);
    } else if (kept_file.ends_with(".zip")) {
      const std::string database = vault::test::entry_bytes(vault() / kept_file, "data/primary.db");
      const std::string manifest = vault::test::entry_bytes(vault() / kept_file, "manifest.json");
      EXPECT_NE(manifest.find("\"sha256\": \"" + hash::sha256_hex(database) + "\""), std::string::npos) << manifest;
    }
  }

  std::string vault_id_;
};

struct CutCase {
  std::string point;
  std::function<void()> work;  // runs in the child, which is killed on the way
  std::set<std::string> left;                  // the forms of the files it leaves
  std::string kept;                            // the form that the next start keeps, if any
};

TEST_F(CutCreationTest, NextStartRemovesWhatAKilledSnapshotOrExportLeft) {
  using vault::ExportStep;
  using vault::SnapshotStep;
  const std::vector<CutCase> cases = {
      {"snapshot: while the copy is written", [this] { snapshot(256 << 10, 0, false, std::nullopt); },
       {"snapshots/*.db"}, ""},
      {"snapshot: copy taken", [this] { snapshot(0, 0, true, std::nullopt); }, {"snapshots/*.db"}, ""},
      {"snapshot: while the stream is written", [this] { snapshot(0, 64 << 10, false, std::nullopt); },
       {"snapshots/*.db", "snapshots/*.db.zst.tmp"}, ""},
      {"snapshot: stream whole, not renamed", [this] { snapshot(0, 0, false, SnapshotStep::compressed); },
       {"snapshots/*.db", "snapshots/*.db.zst.tmp"}, ""},
      {"snapshot: in place, not listed", [this] { snapshot(0, 0, false, SnapshotStep::in_place); },
       {"snapshots/*.db", "snapshots/*.db.zst"}, "snapshots/*.db.zst"},
      {"export: while the copy is written", [this] { export_archive(256 << 10, 0, std::nullopt); },
       {"exports/export_temp_*.db"}, ""},
      {"export: copy taken", [this] { export_archive(0, 0, ExportStep::copied); },
       {"exports/export_temp_*.db"}, ""},
      {"export: while the archive is written", [this] { export_archive(0, 64 << 10, std::nullopt); },
       {"exports/export_temp_*.db", "exports/*.zip.tmp"}, ""},
      {"export: archive in place, copy not removed", [this] { export_archive(0, 0, ExportStep::in_place); },
       {"exports/export_temp_*.db", "exports/*.zip"}, "exports/*.zip"},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.point);
    const auto before = files_now();
    ASSERT_TRUE(killed_at_kill_point(c.work));
    std::map<std::string, std::uint64_t> left;
    for (const auto& [file, size] : files_now()) {
      if (!before.contains(file)) left.emplace(file, size);
    }
    std::set<std::string> forms;
    for (const auto& [file, size] : left) forms.insert(form_of(file));
    EXPECT_EQ(forms, c.left);

    std::set<std::string> expected_files = names_of(before);
    std::string kept_file;
    json::Value::Array removed;
    std::uint64_t removed_bytes = 0;
    for (const auto& [file, size] : left) {
      if (form_of(file) == c.kept) {
        expected_files.insert(file);
        kept_file = file;
      } else {
        removed.emplace_back(json::Value::Object{{"file", file}, {"size_bytes", size}});
        removed_bytes += size;
      }
    }

    const VaultStartup restarted = start();
    ASSERT_FALSE(restarted.recovery.has_value());
    EXPECT_EQ(removal_told(restarted),
              json::write(json::Value(removed)).value() + " " + std::to_string(removed_bytes));
    const std::string told = fmt::format("[Vault] Removed {} files left by cut snapshots and exports, {} bytes",
                                         removed.size(), removed_bytes);
    EXPECT_NE(std::ranges::find(outputs_, told), outputs_.end()) << told;
    EXPECT_EQ(names_of(files_now()), expected_files);
    expect_whole(kept_file);

    auto state = testing::InvokeHarness::start_state();
    state->vault_root = vault();
    state->vault_id = restarted.vault_id;
    const auto status = vault_get_status(*state);
    ASSERT_TRUE(status) << status.error();
    EXPECT_EQ(status->snapshots_size_bytes, snapshots_folder_bytes());
    EXPECT_EQ(status->snapshot_count, vault::list_snapshots(vault())->size());
  }
}

TEST_F(CutCreationTest, ACutImportsCopyAndWhatEarlierVersionsLeftGoAtTheNextStartListedSnapshotsStay) {
  std::vector<std::string> listed;
  {
    auto connection = db::open_connection(database_file().native(), db::file_pragmas);
    ASSERT_TRUE(connection) << connection.error().message;
    for (const std::string_view reason : {"pre_materialize", "pre_import"}) {
      const auto id = vault::create_auto(*connection, vault(), reason, "0.1.0");
      ASSERT_TRUE(id) << id.error().message();
      listed.push_back("snapshots/" + *id + ".db.zst");
    }
  }
  const auto copy_of = [&](const std::string& from, const std::string& to, std::uintmax_t keep) {
    fs::copy_file(vault() / from, vault() / to);
    fs::resize_file(vault() / to, keep);
  };
  const std::uintmax_t whole = fs::file_size(vault() / listed[0]);
  copy_of(listed[0], "snapshots/manual_20250301T090000.db.zst", whole);  // whole, only not listed
  copy_of(listed[0], "snapshots/auto_pre_v13_20250301T090100.db.zst", whole / 2);
  copy_of(listed[0], "snapshots/manual_20250301T090200.db.zst", whole - 1);  // its checksum cut off
  copy_of(listed[0], "snapshots/notes.db.zst", 0);
  fs::resize_file(vault() / listed[1], fs::file_size(vault() / listed[1]) / 2);  // listed, so kept however cut
  fs::create_directories(vault::vault_exports_dir(vault()));
  for (const std::string file :
       {"exports/imported_20250601T081530.zip", "exports/quillon_3f2a9c1e_20250601-081530.zip.ABC123",
        "exports/quillon_3f2a9c1e_20250601-081530.zip", "exports/quillon_3f2a9c1e.zip.ABC123",
        "exports/quillon_3f2a9c1e_20250601-081530.zip.AB-123"}) {
    quillon::testing::write_text(vault() / file, file);
  }
  const std::set<std::string> gone = {"snapshots/auto_pre_v13_20250301T090100.db.zst",
                                      "snapshots/manual_20250301T090200.db.zst", "snapshots/notes.db.zst",
                                      "exports/imported_20250601T081530.zip",
                                      "exports/quillon_3f2a9c1e_20250601-081530.zip.ABC123"};
  std::set<std::string> staying;
  for (const auto& [file, size] : files_now()) {
    if (!gone.contains(file)) staying.insert(file);
  }

  const VaultStartup restarted = start();
  ASSERT_FALSE(restarted.recovery.has_value());
  EXPECT_EQ(names_of(files_now()), staying);
  for (const std::string& file : listed) EXPECT_TRUE(staying.contains(file)) << file;
  EXPECT_TRUE(staying.contains("snapshots/manual_20250301T090000.db.zst"));
  const std::string told = removal_told(restarted);
  for (const std::string& file : gone) EXPECT_NE(told.find(file), std::string::npos) << told;
}

}  // namespace
}  // namespace quillon::app
