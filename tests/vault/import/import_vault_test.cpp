// The archive import: a round trip, the refusals that leave the vault as it was, the raw entries
// that are skipped, the schema upgrade, a process killed at every step of the file swap, raw files
// refused after it, the emptiness judged against the seeds, and entries read within their bounds.

#include <csignal>
#include <regex>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/hash/sha256.h"
#include "core/json/json.h"
#include "tests/vault/import/import_test_support.h"
#include "vault/import/import_vault.h"
#include "vault/export/zip_archive.h"
#include "vault/import/raw_cache_restore.h"
#include "vault/meta.h"
#include "vault/vault_connection.h"

namespace quillon::vault::test {
namespace {

constexpr std::string_view vault_b_id = "bbbbbbbb-2222-4222-8222-bbbbbbbbbbbb";

class ImportVaultTest : public VaultTest {
 protected:
  void SetUp() override {
    put_database(17);
    auto connection = connect();
    run_sql(connection, "CREATE TABLE b_only (x); INSERT INTO b_only VALUES ('kept');");
    fs::create_directories(raw_cache());
    testing::write_text(raw_cache() / "keep", "b's raw file");
  }

  fs::path raw_cache() const { return vault_raw_cache_dir(root()); }
  fs::path work(std::string_view name) const { return work_.path() / std::string(name); }

  std::expected<VaultImportResult, VaultError> import(const fs::path& archive, bool replace_existing = true,
                                                      bool allow_different_vault_id = true,
                                                      const ImportHooks& hooks = {}) {
    return import_vault(root(), vault_b_id, archive, {replace_existing, allow_different_vault_id}, "0.1.0", hooks);
  }

  // Files below the vault folder but in `raw_cache` and `snapshots`, relative, sorted.
  std::vector<std::string> files_outside_raw_cache() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root())) {
      const std::string relative = entry.path().lexically_relative(root()).native();
      if (!relative.starts_with("raw_cache") && !relative.starts_with("snapshots")) found.push_back(relative);
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  // Empties every table of B but the seeded `metrics_help`.
  void keep_only_help_rows() {
    auto connection = connect();
    ASSERT_GT(integer_of(connection, "SELECT COUNT(*) FROM metrics_help"), 0);
    const auto counts = count_user_table_rows(connection).value();
    for (const auto& [table, count] : counts) {
      if (table != "metrics_help") run_sql(connection, "DELETE FROM " + quoted_identifier(table));
    }
  }

  SourceVault vault_a_;
  testing::TempFolder work_;
};

TEST_F(ImportVaultTest, RoundTripBringsEveryTableAndRawFileAcross) {
  {
    auto a = vault_a_.connect();
    run_sql(a, "INSERT INTO global_constants (key, value, unit, description) VALUES ('tax', 6.0, '%', 'УСН');"
               "CREATE TABLE a_only (x, y); INSERT INTO a_only VALUES (1, 'один'), (2, x'00ff');");
  }
  vault_a_.add_raw_file("ab/abcdef.zst", "raw one");
  vault_a_.add_raw_file("cd/cdef01.zst", std::string(70000, 'r'));
  const fs::path archive = vault_a_.export_archive(true);
  const std::string old_bytes = testing::read_text(db_path());

  auto imported = import(archive);
  ASSERT_TRUE(imported) << imported.error().message();
  EXPECT_EQ(imported->archive_vault_id, vault_a_id);
  EXPECT_EQ(imported->archive_schema_version, 17u);
  EXPECT_TRUE(imported->applied_migrations.empty());
  EXPECT_EQ(imported->replaced_primary_stash, vault_data_dir(root()) / ("primary_pre_import_" + std::string(stamp) + ".db"));
  EXPECT_EQ(hash::sha256_hex(testing::read_text(*imported->replaced_primary_stash)), hash::sha256_hex(old_bytes));
  EXPECT_EQ(imported->raw_files_restored, 2u);

  auto a = vault_a_.connect();
  auto b = connect();
  auto a_counts = count_user_table_rows(a).value();
  EXPECT_EQ(imported->imported_row_counts, a_counts);
  EXPECT_EQ(a_counts.count("b_only"), 0u);
  for (const auto& [table, count] : a_counts) EXPECT_EQ(table_rows(b, table), table_rows(a, table)) << table;
  EXPECT_EQ(meta_get(b, "vault_id").value(), vault_b_id);
  EXPECT_EQ(meta_get(b, "imported_from_vault_id").value(), vault_a_id);
  EXPECT_TRUE(meta_get(b, "imported_at").value().value().ends_with("+00:00"));
  EXPECT_EQ(testing::read_text(raw_cache() / "ab" / "abcdef.zst"), "raw one");
  EXPECT_EQ(testing::read_text(raw_cache() / "cd" / "cdef01.zst"), std::string(70000, 'r'));
  EXPECT_EQ(testing::read_text(raw_cache() / "keep"), "b's raw file");
  EXPECT_EQ(files_outside_raw_cache(),
            (std::vector<std::string>{"data", "data/primary.db",
                                      "data/primary_pre_import_" + std::string(stamp) + ".db"}));
}

TEST_F(ImportVaultTest, BackupNeverReplacesAnEarlierOne) {
  const fs::path earlier = vault_data_dir(root()) / ("primary_pre_import_" + std::string(stamp) + ".db");
  testing::write_text(earlier, "earlier backup");
  auto imported = import(vault_a_.export_archive());
  ASSERT_TRUE(imported) << imported.error().message();
  EXPECT_EQ(imported->replaced_primary_stash,
            vault_data_dir(root()) / ("primary_pre_import_" + std::string(stamp) + "_2.db"));
  EXPECT_EQ(testing::read_text(earlier), "earlier backup");
}

TEST_F(ImportVaultTest, VaultWithoutADatabaseTakesTheArchiveWithoutBackup) {
  fs::remove(db_path());
  auto imported = import(vault_a_.export_archive(), false, true);
  ASSERT_TRUE(imported) << imported.error().message();
  EXPECT_FALSE(imported->replaced_primary_stash);
  const std::string answer = json::write(*imported).value();
  EXPECT_NE(answer.find(R"("applied_migrations":[],"replaced_primary_stash":null,"imported_row_counts":{)"),
            std::string::npos)
      << answer;
  EXPECT_EQ(answer.find("raw_files_restored"), std::string::npos);
}

// What the refused cases start from, and what each must leave as it was.
class RefusedImportTest : public ImportVaultTest {
 protected:
  void SetUp() override {
    ImportVaultTest::SetUp();
    live_bytes_ = testing::read_text(db_path());
  }

  void expect_untouched(std::string_view name) {
    EXPECT_EQ(hash::sha256_hex(testing::read_text(db_path())), hash::sha256_hex(live_bytes_)) << name;
    EXPECT_EQ(files_outside_raw_cache(), (std::vector<std::string>{"data", "data/primary.db"})) << name;
    std::vector<std::string> raw;
    for (const auto& entry : fs::recursive_directory_iterator(raw_cache())) raw.push_back(entry.path().filename());
    EXPECT_EQ(raw, std::vector<std::string>{"keep"}) << name;
    auto connection = connect();
    EXPECT_EQ(text_of(connection, "PRAGMA integrity_check"), "ok") << name;
  }

  // An archive of A whose database entry is `database` and whose manifest names its digest and size.
  fs::path carrying(const std::string& database, std::string_view name) {
    return rewritten(exported_, work(name), [&](std::vector<ArchiveEntry>& entries) {
      const std::string original = entry_named(entries, "data/primary.db").bytes;
      std::string& manifest = entry_named(entries, "manifest.json").bytes;
      replace_once(manifest, hash::sha256_hex(original), hash::sha256_hex(database));
      replace_once(manifest, "\"size_bytes\": " + std::to_string(original.size()),
                   "\"size_bytes\": " + std::to_string(database.size()));
      entry_named(entries, "data/primary.db").bytes = database;
    });
  }

  fs::path with_raw_entry(ArchiveEntry raw, std::string_view name) {
    return rewritten(exported_, work(name), [&](std::vector<ArchiveEntry>& entries) { entries.push_back(raw); });
  }

  fs::path with_manifest(std::string_view from, std::string_view to, std::string_view name) {
    return rewritten(exported_, work(name), [&](std::vector<ArchiveEntry>& entries) {
      replace_once(entry_named(entries, "manifest.json").bytes, from, to);
    });
  }

  // A database whose index lost track of its rows: it opens, and the integrity check lists faults.
  std::string damaged_database() {
    const fs::path path = work("damaged.db");
    fs::copy_file(database_at_version(17), path);
    {
      auto connection = open_plain(path);
      run_sql(connection,
              "CREATE TABLE d1 (x); CREATE INDEX d1_x ON d1 (x); CREATE TABLE d2 (x); CREATE INDEX d2_x ON d2 (x);"
              "INSERT INTO d1 VALUES (1), (2), (3); INSERT INTO d2 VALUES (7);"
              "PRAGMA writable_schema = ON;"
              "UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM sqlite_master WHERE name = 'd2_x')"
              " WHERE name = 'd1_x';");
    }
    return testing::read_text(path);
  }

  fs::path exported_ = vault_a_.export_archive();
  std::string live_bytes_;
};

TEST_F(RefusedImportTest, EveryRefusalLeavesTheVaultAsItWas) {
  const std::string archive_bytes = testing::read_text(exported_);
  testing::write_text(work("random.zip"), std::string(4096, '\x5a'));
  testing::write_text(work("cut.zip"), archive_bytes.substr(0, archive_bytes.size() / 2));
  const fs::path no_manifest = rewritten(exported_, work("no_manifest.zip"), [](auto& entries) {
    entries.erase(entries.begin());
  });
  const fs::path not_json = rewritten(exported_, work("not_json.zip"), [](auto& entries) {
    entries[0].bytes = "not json";
  });
  const fs::path no_database = rewritten(exported_, work("no_database.zip"), [](auto& entries) {
    entries.erase(entries.begin() + 1);
  });
  const fs::path big_manifest = rewritten(exported_, work("big_manifest.zip"), [](auto& entries) {
    entries[0].bytes += std::string(2 << 20, ' ');
  });
  const std::string sha = hash::sha256_hex(entry_bytes(exported_, "data/primary.db"));
  std::string upper = sha;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const fs::path bad_crc = rewritten(exported_, work("bad_crc.zip"), [](auto& entries) {
    entries[1].stored = true;
  });
  {
    std::string bytes = testing::read_text(bad_crc);
    bytes[bytes.find("SQLite format 3") + 200] ^= 0x55;
    testing::write_text(bad_crc, bytes);
  }
  const std::string temporary = vault_data_dir(root()).native() + "/primary.db.import_" + std::string(stamp);
  const std::string size = std::to_string(entry_bytes(exported_, "data/primary.db").size());
  const std::string one_less = std::to_string(std::stoull(size) - 1);
  const fs::path raw_too_long = with_raw_entry({"raw_cache/ab/long.zst", "ten bytes!"}, "raw_long.zip");
  declare_size(raw_too_long, "raw_cache/ab/long.zst", 9);
  const fs::path raw_damaged = with_raw_entry({"raw_cache/ab/bad.zst", "stored raw answer", false, true}, "raw_bad.zip");
  {
    std::string bytes = testing::read_text(raw_damaged);
    bytes[bytes.find("stored raw answer")] ^= 0x20;
    testing::write_text(raw_damaged, bytes);
  }

  const struct {
    std::string_view name;
    fs::path archive;
    std::string answer;  // a prefix when it ends in "…"
    ImportHooks hooks{};
  } cases[] = {
      {"random bytes", work("random.zip"), "ZIP error: …"},
      {"cut in half", work("cut.zip"), "ZIP error: …"},
      {"no manifest", no_manifest, "Archive manifest is malformed or missing: manifest.json not found in ZIP: No such file"},
      {"not json", not_json, "Archive manifest is malformed or missing: manifest.json parse: …"},
      {"a key twice", with_manifest("\"app_version\"", "\"vault_id\": \"x\",\n  \"app_version\"", "twice.zip"),
       "Archive manifest is malformed or missing: manifest.json parse: …"},
      {"format 2.0", with_manifest("\"1.0\"", "\"2.0\"", "format2.zip"),
       "Archive manifest format version v2.0 is newer than what this build understands (up to v1.0)"},
      {"schema 18", with_manifest("\"schema_version\": 17", "\"schema_version\": 18", "schema18.zip"),
       "Schema version mismatch: DB has v18, app supports up to v17"},
      {"changed digest", with_manifest(sha, std::string(64, '0'), "digest.zip"),
       "Integrity check failed: sha256 mismatch: manifest=" + std::string(64, '0') + ", extracted=" + sha},
      {"upper-case digest", with_manifest(sha, upper, "upper.zip"),
       "Integrity check failed: sha256 mismatch: manifest=" + upper + ", extracted=" + sha},
      {"bad crc", bad_crc, "IO error at " + temporary + ": CRC error"},
      {"no database entry", no_database,
       "Archive manifest is malformed or missing: data/primary.db not found in ZIP: …"},
      {"damaged database", carrying(damaged_database(), "damaged.zip"),
       "Integrity check failed: imported DB failed PRAGMA integrity_check: Full: …"},
      {"no database at all", carrying(std::string(8192, 'q'), "nodb.zip"), "SQLite error: file is not a database"},
      {"2 MiB manifest", big_manifest, "Archive manifest is malformed or missing: manifest.json read: …"},
      {"database longer than its manifest says",
       with_manifest("\"size_bytes\": " + size, "\"size_bytes\": " + one_less, "one_less.zip"),
       "Integrity check failed: data/primary.db holds more than the " + one_less + " bytes its manifest declares"},
      {"raw entry longer than declared", raw_too_long,
       "Integrity check failed: raw_cache/ab/long.zst holds more than the 9 bytes its archive entry declares"},
      {"damaged raw entry", raw_damaged, "ZIP error: raw_cache/ab/bad.zst: CRC error"},
      {"no room", exported_, "IO error at " + temporary + ": No space left on device",
       ImportHooks{.free_space = [](const fs::path&) { return std::optional<std::uint64_t>(10); }}},
  };
  for (const auto& c : cases) {
    auto imported = import(c.archive, true, true, c.hooks);
    ASSERT_FALSE(imported) << c.name;
    const std::string message = imported.error().message();
    if (c.answer.ends_with("…")) {
      EXPECT_TRUE(message.starts_with(c.answer.substr(0, c.answer.size() - std::string("…").size())))
          << c.name << ": " << message;
    } else {
      EXPECT_EQ(message, c.answer) << c.name;
    }
    expect_untouched(c.name);
  }
}

TEST_F(RefusedImportTest, FormatVersionsOfTheSameMajorPass) {
  for (const std::string_view version : {"1.9", "abc"}) {
    auto imported = import(with_manifest("\"1.0\"", "\"" + std::string(version) + "\"", "minor.zip"));
    EXPECT_TRUE(imported) << version << ": " << imported.error().message();
  }
  EXPECT_EQ(format_major("+3.1"), 3u);
  EXPECT_EQ(format_major("99999999999.0"), 0u);
  EXPECT_EQ(format_major(""), 0u);
}

TEST_F(RefusedImportTest, IdentityIsCheckedBeforeEmptiness) {
  auto other = import(exported_, false, false);
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().message(), "Vault id mismatch: archive was exported from vault " + std::string(vault_a_id) +
                                         ", current vault is " + std::string(vault_b_id));
  keep_only_help_rows();
  {
    auto connection = connect();
    run_sql(connection, "INSERT INTO b_only VALUES (1), (2), (3), (4), (5);");
  }
  live_bytes_ = testing::read_text(db_path());
  const fs::path same_id = with_manifest(vault_a_id, vault_b_id, "same_id.zip");
  auto refused = import(same_id, false, false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(),
            "Import refused: current vault is not empty (5 rows across 1 tables). Pass replace_existing=true to "
            "overwrite.");
  expect_untouched("not empty");
}

TEST_F(ImportVaultTest, OnlySeededHelpRowsCountAsEmpty) {
  keep_only_help_rows();
  auto imported = import(vault_a_.export_archive(), false, true);
  EXPECT_TRUE(imported) << imported.error().message();
}

TEST_F(ImportVaultTest, RawEntriesOutsideTheFolderAreSkipped) {
  const fs::path archive = rewritten(vault_a_.export_archive(), work("raw.zip"), [](auto& entries) {
    for (const std::string_view name : {"raw_cache/", "raw_cache/x/", "raw_cache/../evil", "raw_cache//etc/x",
                                        "raw_cache/a/../../x", "raw_cache/nulXevil", "raw_cache/ab/cd/f"}) {
      entries.push_back({std::string(name), "bytes of " + std::string(name).substr(10)});
    }
    entries.push_back({"raw_cache/ln", "/etc/passwd", true});
  });
  {
    std::string bytes = testing::read_text(archive);
    for (std::size_t at; (at = bytes.find("raw_cache/nulXevil")) != std::string::npos;) bytes[at + 13] = '\0';
    testing::write_text(archive, bytes);
  }
  auto imported = import(archive);
  ASSERT_TRUE(imported) << imported.error().message();
  // libzip reads a NUL inside a name as a blank, so that name never reaches the file system cut short.
  EXPECT_EQ(imported->raw_files_restored, 3u);
  EXPECT_EQ(testing::read_text(raw_cache() / "nul evil"), "bytes of nulXevil");
  EXPECT_EQ(testing::read_text(raw_cache() / "ab" / "cd" / "f"), "bytes of ab/cd/f");
  EXPECT_FALSE(fs::is_symlink(raw_cache() / "ln"));
  EXPECT_EQ(testing::read_text(raw_cache() / "ln"), "/etc/passwd");
  EXPECT_EQ(testing::read_text(raw_cache() / "keep"), "b's raw file");
  EXPECT_FALSE(fs::exists(raw_cache() / "nul"));
  EXPECT_FALSE(fs::exists(root() / "evil"));
  EXPECT_FALSE(fs::exists(root() / "x"));
  EXPECT_EQ(files_outside_raw_cache().size(), 3u);  // data, primary.db, the backup

  const struct {
    std::string_view name;
    std::optional<std::string> target;
  } names[] = {{"raw_cache/a/./b/../c", "a/c"}, {"raw_cache/C:/x", std::nullopt}, {"raw_cache/\\x", std::nullopt},
               {"raw_cache/x\\y", "x/y"}, {"raw_cache/..", std::nullopt}, {"other/x", std::nullopt}};
  for (const auto& c : names) {
    const auto target = raw_entry_target(c.name);
    EXPECT_EQ(target ? std::optional(target->native()) : std::nullopt, c.target) << c.name;
  }
}

TEST_F(ImportVaultTest, OlderSchemasAreUpgradedWhateverTheManifestClaims) {
  SourceVault at_12(12);
  const fs::path archive_12 = at_12.export_archive();
  auto upgraded = import(archive_12);
  ASSERT_TRUE(upgraded) << upgraded.error().message();
  EXPECT_EQ(upgraded->archive_schema_version, 12u);
  EXPECT_EQ(upgraded->applied_migrations, (std::vector<std::uint32_t>{13, 14, 15, 16, 17}));

  const fs::path claims_13 = rewritten(archive_12, work("claims13.zip"), [](auto& entries) {
    replace_once(entries[0].bytes, "\"schema_version\": 12", "\"schema_version\": 13");
  });
  auto claimed = import(claims_13);
  ASSERT_TRUE(claimed) << claimed.error().message();
  EXPECT_EQ(claimed->applied_migrations, (std::vector<std::uint32_t>{13, 14, 15, 16, 17}));

  SourceVault at_18(18);
  const fs::path claims_17_over_18 = rewritten(at_18.export_archive(), work("over18.zip"), [](auto& entries) {
    replace_once(entries[0].bytes, "\"schema_version\": 18", "\"schema_version\": 17");
  });
  const std::string live = testing::read_text(db_path());
  auto refused = import(claims_17_over_18);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "Schema version mismatch: DB has v18, app supports up to v17");
  EXPECT_EQ(hash::sha256_hex(testing::read_text(db_path())), hash::sha256_hex(live));
}

TEST_F(ImportVaultTest, KilledAtAnyStepLeavesADatabaseThatOpens) {
  const fs::path archive = vault_a_.export_archive();
  const struct {
    ImportStep step;
    bool imported_live;
  } cases[] = {{ImportStep::extracted, false},        {ImportStep::digest_checked, false},
               {ImportStep::upgraded, false},         {ImportStep::stamped, false},
               {ImportStep::backup_linked, false},    {ImportStep::before_final_rename, false},
               {ImportStep::after_final_rename, true}};
  for (const auto& c : cases) {
    put_database(17);
    const std::string old_bytes = testing::read_text(db_path());
    const pid_t child = ::fork();
    if (child == 0) {
      ImportHooks hooks{.reached = [&](ImportStep step) {
        if (step == c.step) ::raise(SIGKILL);
      }};
      (void)import(archive, true, true, hooks);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << static_cast<int>(c.step);
    ASSERT_TRUE(fs::exists(db_path())) << static_cast<int>(c.step);
    auto connection = connect();
    EXPECT_EQ(text_of(connection, "PRAGMA integrity_check"), "ok") << static_cast<int>(c.step);
    if (c.imported_live) {
      // The copy went live with the vault's own identity already written into it.
      EXPECT_EQ(meta_get(connection, "vault_id").value(), vault_b_id);
      EXPECT_EQ(meta_get(connection, "imported_from_vault_id").value(), vault_a_id);
    } else {
      EXPECT_EQ(hash::sha256_hex(testing::read_text(db_path())), hash::sha256_hex(old_bytes)) << static_cast<int>(c.step);
    }
  }
}

// A raw file that the file system refuses once the new database is live: the import has happened,
// and its result says how many raw files were left out and why. The files before stay, the one
// being written goes; the one after is never begun.
TEST_F(ImportVaultTest, RawFilesRefusedAfterTheSwapAreToldNotFailed) {
  const fs::path archive = rewritten(vault_a_.export_archive(), work("raw.zip"), [](auto& entries) {
    entries.push_back({"raw_cache/ab/first.zst", "first raw file"});
    entries.push_back({"raw_cache/cd/second.zst", std::string(200000, 's')});
    entries.push_back({"raw_cache/ef/third.zst", "third raw file"});
  });
  constexpr rlim_t file_size_limit = 100000;
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto old_signal = std::signal(SIGXFSZ, SIG_IGN);
  // Writes past the limit then fail as a full disk would fail them.
  ImportHooks hooks{.reached = [&](ImportStep step) {
    if (step != ImportStep::after_final_rename) return;
    const rlimit limited{file_size_limit, before.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  }};
  auto imported = import(archive, true, true, hooks);
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, old_signal);

  ASSERT_TRUE(imported) << imported.error().message();
  EXPECT_EQ(imported->raw_files_restored, 1u);
  EXPECT_EQ(imported->raw_files_not_restored, 2u);
  const fs::path second = raw_cache() / "cd" / "second.zst";
  EXPECT_EQ(imported->raw_restore_error, "IO error at " + second.native() + ": File too large");
  EXPECT_EQ(testing::read_text(raw_cache() / "ab" / "first.zst"), "first raw file");
  EXPECT_FALSE(fs::exists(second));
  EXPECT_FALSE(fs::exists(raw_cache() / "ef" / "third.zst"));
  auto b = connect();
  EXPECT_EQ(meta_get(b, "imported_from_vault_id").value(), vault_a_id);
  const std::string answer = json::write(*imported).value();
  EXPECT_TRUE(answer.ends_with(R"("raw_files_not_restored":2,"raw_restore_error":"IO error at )" + second.native() +
                               R"(: File too large"})"))
      << answer;
}

// The emptiness check against what a new vault's seeds put in: a vault of seeds alone takes the
// archive with neither flag; one edited seed refuses it, counted as the seller's one row.
TEST_F(ImportVaultTest, RowsLeftAsSeededDoNotMakeTheVaultFull) {
  {
    auto connection = connect();
    run_sql(connection, "DROP TABLE b_only;");
  }
  const fs::path seeds = work("seeds.db");
  fs::copy_file(db_path(), seeds);
  const fs::path same_vault = rewritten(vault_a_.export_archive(), work("same.zip"), [](auto& entries) {
    replace_once(entries[0].bytes, vault_a_id, vault_b_id);
  });
  const ImportOptions options{.seeds = [&] { return open_vault_connection(seeds); }};
  {
    auto connection = connect();
    run_sql(connection, "UPDATE response_rules SET enabled = 0 WHERE id = 1;");
  }
  auto refused = import_vault(root(), vault_b_id, same_vault, options, "0.1.0");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(),
            "Import refused: current vault is not empty (1 rows across 1 tables). Pass replace_existing=true to "
            "overwrite.");
  {
    auto connection = connect();
    run_sql(connection, "UPDATE response_rules SET enabled = 1 WHERE id = 1;");
  }
  auto imported = import_vault(root(), vault_b_id, same_vault, options, "0.1.0");
  EXPECT_TRUE(imported) << imported.error().message();
}

// An entry as long as its bound is taken; one byte more refuses it, and nothing of it is left.
TEST_F(ImportVaultTest, AnEntryIsRefusedAtOneBytePastItsBound) {
  const fs::path archive = work("ten.zip");
  write_archive(archive, {{"ten", "0123456789"}});
  const fs::path short_archive = work("declared_nine.zip");
  write_archive(short_archive, {{"ten", "0123456789"}});
  declare_size(short_archive, "ten", 9);
  const struct {
    std::string_view name;
    fs::path archive;
    std::optional<std::uint64_t> known_length;
    std::optional<std::error_code> refusal;
  } cases[] = {
      {"as long as known", archive, 10, std::nullopt},
      {"one byte more than known", archive, 9, longer_than_known()},
      {"one byte more than declared", short_archive, std::nullopt, longer_than_declared()},
      {"known longer than declared", short_archive, 10, longer_than_declared()},
  };
  for (const auto& c : cases) {
    auto opened = open_archive_for_reading(c.archive);
    ASSERT_TRUE(opened) << c.name;
    const fs::path target = work("out");
    testing::write_text(target, "an older file of that name");
    auto extracted = extract_entry(opened->get(), 0, target, free_space_of, c.known_length);
    if (c.refusal) {
      ASSERT_FALSE(extracted) << c.name;
      EXPECT_EQ(extracted.error(), *c.refusal) << c.name;
      EXPECT_FALSE(fs::exists(target)) << c.name;
    } else {
      EXPECT_EQ(extracted.value_or(0), 10u) << c.name;
      EXPECT_EQ(testing::read_text(target), "0123456789") << c.name;
    }
    EXPECT_EQ(check_entry(opened->get(), 0).has_value(), c.archive == archive) << c.name;
  }
}

}  // namespace
}  // namespace quillon::vault::test
