// The zip export: the archive's names, entries and manifest, the raw cache, and what a failure
// leaves behind.

#include <chrono>
#include <optional>

#include <gtest/gtest.h>

#include "core/hash/sha256.h"
#include "core/json/json.h"
#include "tests/vault/export/archive_test_support.h"
#include "tests/vault/snapshots/snapshot_test_support.h"
#include "vault/export/export_vault.h"
#include "vault/meta.h"

namespace quillon::vault::test {
namespace {

constexpr std::string_view vault_id = "3f2a9c1e-5b7d-4e21-9a0f-c2d4e6f8a0b1";
constexpr std::string_view archive_name = "quillon_3f2a9c1e_20250601-081530.zip";

class ExportVaultTest : public VaultTest {
 protected:
  explicit ExportVaultTest(std::string_view folder = "vault") : VaultTest(folder) {}

  void SetUp() override {
    put_database(13);
    clock_.advance(*time::parse_rfc3339("2025-06-01T08:15:30Z") - *time::parse_rfc3339(clock_start));
  }

  std::expected<VaultExportResult, VaultError> export_now(bool include_raw = false,
                                                          std::uint64_t max_entry_bytes = zip32_max_entry_bytes) {
    return export_vault(root(), vault_id, include_raw, "0.1.0", max_entry_bytes);
  }

  fs::path exports() const { return vault_exports_dir(root()); }
  fs::path raw_cache() const { return vault_raw_cache_dir(root()); }

  std::string manifest_of(const fs::path& archive) { return entry_bytes(archive, "manifest.json"); }
};

TEST_F(ExportVaultTest, ArchiveHoldsTheManifestAndTheCopyAsPlainDatedEntries) {
  {
    auto connection = connect();
    run_sql(connection,
            "CREATE TABLE empty_t (x); CREATE TABLE \"a\"\"b\" (x); INSERT INTO \"a\"\"b\" VALUES (1), (2);"
            "CREATE TABLE SQLiteX1 (x); INSERT INTO SQLiteX1 VALUES (1);"
            "CREATE VIEW a_view AS SELECT 1; CREATE TABLE Zeta (x);");
  }
  auto exported = export_now();
  ASSERT_TRUE(exported) << exported.error().message();
  const fs::path archive = exports() / archive_name;
  EXPECT_EQ(exported->path, archive);
  EXPECT_EQ(exported->zip_size_bytes, fs::file_size(archive));
  EXPECT_FALSE(fs::exists(exports() / "export_temp_20250601-081530.db"));

  const auto entries = central_directory(archive);
  ASSERT_EQ(entry_names(archive), (std::vector<std::string>{"manifest.json", "data/primary.db"}));
  for (const CentralEntry& entry : entries) {
    EXPECT_EQ(entry.method, 8) << entry.name;
    EXPECT_EQ(entry.made_by_system, 3) << entry.name;
    EXPECT_EQ(entry.external_attributes, 0100644u << 16) << entry.name;
    EXPECT_EQ(entry.dos_date, (0 << 9) | (1 << 5) | 1) << entry.name;  // 1980-01-01
    EXPECT_EQ(entry.dos_time, 0) << entry.name;
    for (const std::uint16_t id : entry.extra_ids) EXPECT_NE(id, 0x0001) << entry.name << ": zip64";
  }

  const std::string copy = entry_bytes(archive, "data/primary.db");
  const std::string manifest = manifest_of(archive);
  const std::string head = "{\n  \"format_version\": \"1.0\",\n  \"exported_at\": \"2025-06-01T08:15:30Z\",\n"
                           "  \"app_version\": \"0.1.0\",\n  \"vault_id\": \"" + std::string(vault_id) + "\",\n"
                           "  \"schema_version\": 13,\n  \"primary_db\": {\n    \"file\": \"data/primary.db\",\n"
                           "    \"sha256\": \"" + hash::sha256_hex(copy) + "\",\n"
                           "    \"size_bytes\": " + std::to_string(copy.size()) + ",\n    \"row_counts\": {\n";
  EXPECT_TRUE(manifest.starts_with(head)) << manifest;
  EXPECT_TRUE(manifest.ends_with("\n    }\n  },\n  \"include_raw\": false\n}")) << manifest;
  EXPECT_EQ(manifest.find("raw_cache"), std::string::npos);
  EXPECT_NE(manifest.find("      \"a\\\"b\": 2,\n"), std::string::npos);
  EXPECT_NE(manifest.find("      \"empty_t\": 0,\n"), std::string::npos);
  EXPECT_LT(manifest.find("\"Zeta\""), manifest.find("\"a\\\"b\""));  // byte order: upper case first
  for (const std::string_view absent : {"\"_meta\"", "SQLiteX1", "a_view"}) {
    EXPECT_EQ(manifest.find(absent), std::string::npos) << absent;
  }
  EXPECT_EQ(exported->row_counts.at("a\"b"), 2u);
  EXPECT_EQ(exported->primary_db_sha256, hash::sha256_hex(copy));
  EXPECT_EQ(exported->primary_db_size_bytes, copy.size());

  auto connection = connect();
  EXPECT_EQ(meta_get(connection, "last_export_at").value(), "2025-06-01T08:15:30+00:00");
  EXPECT_EQ(meta_get(connection, "last_export_path").value(), archive.native());
}

TEST_F(ExportVaultTest, RawCacheFilesAreStoredAndLinksLeftOut) {
  fs::create_directories(raw_cache() / "ab");
  testing::write_text(raw_cache() / "ab" / "abcdef.zst", "raw bytes");
  fs::create_symlink(raw_cache() / "ab" / "abcdef.zst", raw_cache() / "ab" / "link.zst");
  auto exported = export_now(true);
  ASSERT_TRUE(exported) << exported.error().message();
  const auto entries = central_directory(exported->path);
  ASSERT_EQ(entry_names(exported->path),
            (std::vector<std::string>{"manifest.json", "data/primary.db", "raw_cache/ab/abcdef.zst"}));
  EXPECT_EQ(entries[2].method, 0);
  EXPECT_EQ(entries[2].external_attributes, 0100644u << 16);
  EXPECT_EQ(entry_bytes(exported->path, "raw_cache/ab/abcdef.zst"), "raw bytes");
  EXPECT_TRUE(manifest_of(exported->path)
                  .ends_with("  \"include_raw\": true,\n  \"raw_cache\": {\n    \"file_count\": 1,\n"
                             "    \"total_size_bytes\": 9\n  }\n}"));
  EXPECT_TRUE(exported->include_raw);
}

TEST_F(ExportVaultTest, RawCacheAskedForWithoutItsFolderIsCountedAsNone) {
  auto exported = export_now(true);
  ASSERT_TRUE(exported) << exported.error().message();
  EXPECT_EQ(entry_names(exported->path).size(), 2u);
  EXPECT_TRUE(manifest_of(exported->path)
                  .ends_with("\"raw_cache\": {\n    \"file_count\": 0,\n    \"total_size_bytes\": 0\n  }\n}"));
}

// The copy is deflated in pieces of 4 MiB joined into one stream: one of several pieces, part
// random and part zeros, reads back byte for byte (libzip checks the CRC as it reads).
TEST_F(ExportVaultTest, DatabaseOfSeveralDeflatedPiecesReadsBackWhole) {
  {
    auto connection = connect();
    run_sql(connection,
            "CREATE TABLE big (body BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT 3000) "
            "INSERT INTO big SELECT randomblob(1500) || zeroblob(1500) FROM n;");
  }
  auto exported = export_now();
  ASSERT_TRUE(exported) << exported.error().message();
  EXPECT_GT(exported->primary_db_size_bytes, 2u * 4 * 1024 * 1024);
  EXPECT_LT(exported->zip_size_bytes, exported->primary_db_size_bytes * 3 / 4);
  const std::string copy = entry_bytes(exported->path, "data/primary.db");
  EXPECT_EQ(copy.size(), exported->primary_db_size_bytes);
  EXPECT_EQ(hash::sha256_hex(copy), exported->primary_db_sha256);
}

TEST_F(ExportVaultTest, ExportInstantKeepsItsFractionInTheFewestDigits) {
  using namespace std::chrono;
  const struct {
    nanoseconds past_the_second;
    std::string_view written;
  } cases[] = {
      {milliseconds(250), "2025-06-01T08:15:30.250Z"},
      {microseconds(250500), "2025-06-01T08:15:30.250500Z"},
      {nanoseconds(100), "2025-06-01T08:15:30.000000100Z"},
  };
  nanoseconds moved{0};
  for (const auto& c : cases) {
    clock_.advance(c.past_the_second - moved);
    moved = c.past_the_second;
    auto exported = export_now();
    ASSERT_TRUE(exported) << exported.error().message();
    EXPECT_NE(manifest_of(exported->path).find("\"exported_at\": \"" + std::string(c.written) + "\""),
              std::string::npos)
        << c.written;
  }
}

TEST_F(ExportVaultTest, EntryOverTheSizeLimitFailsWithoutTraceOrNote) {
  fs::create_directories(raw_cache() / "ab");
  testing::write_text(raw_cache() / "ab" / "big.zst", std::string(3 << 20, 'x'));
  auto exported = export_now(true, 2 << 20);
  ASSERT_FALSE(exported);
  EXPECT_EQ(exported.error().message(), "IO error at " + (exports() / archive_name).native() + ": File too large");
  EXPECT_FALSE(fs::exists(exports() / "export_temp_20250601-081530.db"));
  auto connection = connect();
  EXPECT_FALSE(meta_get(connection, "last_export_at").value());
  EXPECT_FALSE(meta_get(connection, "last_export_path").value());
}

// A disk that fills up while the archive is written: the earlier archive of the same name stays as
// it was, and neither the new archive's `.tmp` file nor the copy remains.
TEST_F(ExportVaultTest, ArchiveFailingHalfWayLeavesTheEarlierArchiveAndNoTrace) {
  {
    auto connection = connect();
    run_sql(connection, "CREATE TABLE big (body BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                        "FROM n LIMIT 400) INSERT INTO big SELECT randomblob(1000) FROM n;");
  }
  auto earlier = export_now();
  ASSERT_TRUE(earlier) << earlier.error().message();
  const std::string earlier_bytes = testing::read_text(earlier->path);

  // The disk fills up once the copy is taken.
  std::optional<FileSizeLimit> full_disk;
  const ExportHooks hooks{.reached = [&](ExportStep step) {
    if (step == ExportStep::copied) full_disk.emplace(100000);
  }};
  auto failed = export_vault(root(), vault_id, false, "0.1.0", zip32_max_entry_bytes, hooks);
  full_disk.reset();

  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "IO error at " + (exports() / archive_name).native() + ": File too large");
  EXPECT_EQ(testing::read_text(exports() / archive_name), earlier_bytes);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(exports())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, (std::vector<std::string>{std::string(archive_name)}));
}

// What cut exports left goes before the next export; finished archives and imports' copies stay.
TEST_F(ExportVaultTest, LeftoversOfCutExportsGoBeforeAnExport) {
  fs::create_directories(exports());
  const std::vector<std::string> leftovers = {"export_temp_20250530-101010.db", "export_temp_20250530-101010.db-journal",
                                              "quillon_3f2a9c1e_20250530-101010.zip.tmp"};
  const std::vector<std::string> kept = {"quillon_3f2a9c1e_20250529-101010.zip", "imported_20250530T101010.zip"};
  for (const auto& name : leftovers) testing::write_text(exports() / name, "cut");
  for (const auto& name : kept) testing::write_text(exports() / name, "whole");
  auto exported = export_now();
  ASSERT_TRUE(exported) << exported.error().message();
  for (const auto& name : leftovers) EXPECT_FALSE(fs::exists(exports() / name)) << name;
  for (const auto& name : kept) EXPECT_EQ(testing::read_text(exports() / name), "whole") << name;
}

TEST(VaultExportResultForm, PathsThatAreNotUtf8AreAnsweredWithReplacements) {
  const VaultExportResult result{.path = "/v/\xFF.zip", .exported_at = *time::parse_rfc3339("2025-06-01T08:15:30.25Z")};
  const std::string answer = json::write(result).value();
  EXPECT_TRUE(answer.starts_with("{\"path\":\"/v/\xEF\xBF\xBD.zip\",")) << answer;
  EXPECT_NE(answer.find(R"("exported_at":"2025-06-01T08:15:30.250+00:00")"), std::string::npos) << answer;
}

class ApostropheFolderExportTest : public ExportVaultTest {
 protected:
  ApostropheFolderExportTest() : ExportVaultTest("O'Brien") {}
};

TEST_F(ApostropheFolderExportTest, FolderWithAnApostropheExports) {
  auto exported = export_now();
  ASSERT_TRUE(exported) << exported.error().message();
  EXPECT_EQ(exported->path, exports() / archive_name);
  EXPECT_EQ(hash::sha256_hex(entry_bytes(exported->path, "data/primary.db")), exported->primary_db_sha256);
}

}  // namespace
}  // namespace quillon::vault::test
