// The export, import, CSV and start-up log commands through the dispatcher.

#include <regex>
#include <stdexcept>

#include <gtest/gtest.h>

#include "app/analytics/store/metric_sums/sums_state.h"
#include "app/analytics/store/normalized_metrics.h"
#include "app/db/schema/init_schema.h"
#include "app/startup/metric_sums_start.h"
#include "core/json/json.h"
#include "core/time/rfc3339.h"
#include "tests/app/support/kept_metric_sums.h"
#include "tests/app/vault_commands/vault_commands_test_support.h"
#include "tests/vault/import/import_test_support.h"
#include "vault/export/export_manifest.h"
#include "vault/meta.h"
#include "vault/snapshots/snapshot_index.h"

namespace quillon::app::test {
namespace {

using vault::test::stamp;

// Each test sends a command as a JSON payload string, compares the answer text, then looks at the
// files and rows the command left on disk. The fixture turns an archive file into the array of
// byte numbers that the import takes, and finds leftover working copies by their prefix in the
// exports folder. Imports that succeed read an archive made by a separate source vault, while the
// fixture's own vault is the target whose database file gets replaced. The shared connection is
// swapped on the way, so tests query it again afterwards to show that it was reopened on a file.
class ArchiveCommandsTest : public VaultCommandsTest {
 protected:
  fs::path exports() const { return vault::vault_exports_dir(root()); }

  // A missing exports folder counts as no copies, because directory_iterator would throw on it.
  // The order of the names is unspecified, so callers only ask whether the list is empty.
  std::vector<std::string> working_copies() const {
    std::vector<std::string> found;
    if (!fs::exists(exports())) return found;
    for (const auto& entry : fs::directory_iterator(exports())) {
      if (entry.path().filename().native().starts_with("imported_")) found.push_back(entry.path().filename());
    }
    return found;
  }

  // Writes the bytes as a JSON array of numbers, so "PK" becomes [80,75] and an empty string
  // becomes []. The cast to unsigned char matters where char is signed: the byte 0xFF would
  // otherwise be written as -1, which the import refuses.
  static std::string byte_array(const std::string& bytes) {
    std::string array = "[";
    for (const char c : bytes) {
      // The array holds only its bracket before the first byte, so the comma starts with the
      // second one.
      if (array.size() > 1) array += ',';
      array += std::to_string(static_cast<unsigned char>(c));
    }
    return array + "]";
  }

  // The defaults are the permissive choices: they let an import overwrite a filled vault and
  // accept an archive from a vault with another id. Tests of refusals must pass false explicitly.
  std::string import_payload(const fs::path& archive, bool replace_existing = true, bool allow_other_vault = true) {
    return R"({"args":{"file_bytes":)" + byte_array(quillon::testing::read_text(archive)) +
           R"(,"file_name":"a.zip","replace_existing":)" + (replace_existing ? "true" : "false") +
           R"(,"allow_different_vault_id":)" + (allow_other_vault ? "true" : "false") + "}}";
  }
};

TEST_F(ArchiveCommandsTest, ExportAnswersItsReportAndNotesItInMeta) {
  // The archive name expected below starts with the first eight characters of this id, so a
  // full-length id is needed here instead of the fixture's "vid".
  state_->vault_id = "3f2a9c1e-5b7d-4e21-9a0f-c2d4e6f8a0b1";
  // Advancing by the difference from the clock's start puts it at exactly 08:15:30, which must
  // show up both in the archive name and in exported_at.
  clock_.advance(*time::parse_rfc3339("2025-06-01T08:15:30Z") - *time::parse_rfc3339(vault::test::clock_start));
  const auto answer = invoke("vault_export");
  ASSERT_TRUE(answer.ok) << answer.body;
  const fs::path archive = exports() / "quillon_3f2a9c1e_20250601-081530.zip";
  // The expected digest, sizes and row counts come from the manifest inside the archive, so the
  // answer is held against what was really packed and not against fixed numbers.
  const auto manifest = vault::read_manifest(vault::test::entry_bytes(archive, "manifest.json")).value();
  EXPECT_EQ(answer.body, R"({"path":")" + archive.native() + R"(","zip_size_bytes":)" +
                             std::to_string(fs::file_size(archive)) + R"(,"primary_db_sha256":")" +
                             manifest.primary_db.sha256 + R"(","primary_db_size_bytes":)" +
                             std::to_string(manifest.primary_db.size_bytes) + R"(,"schema_version":13,"row_counts":)" +
                             json::write(manifest.primary_db.row_counts).value() +
                             R"(,"exported_at":"2025-06-01T08:15:30+00:00","include_raw":false})");
  EXPECT_EQ(shared_text("SELECT value FROM _meta WHERE key = 'last_export_path'"), archive.native());
  EXPECT_EQ(shared_text("SELECT value FROM _meta WHERE key = 'last_export_at'"), "2025-06-01T08:15:30+00:00");
  // An empty list, null, an empty object and a list holding the flag by position must all mean
  // include_raw false. The clock is not advanced between the rounds, so exporting again within the
  // same second has to succeed as well.
  for (const std::string_view payload : {R"({"args":[]})", R"({"args":null})", R"({"args":{}})", R"({"args":[false]})"}) {
    const auto again = invoke("vault_export", payload);
    ASSERT_TRUE(again.ok) << payload << ": " << again.body;
    EXPECT_NE(again.body.find(R"("include_raw":false})"), std::string::npos) << payload;
  }
}

TEST_F(ArchiveCommandsTest, RoundTripThroughTheCommandsCarriesVaultAIntoB) {
  vault::test::SourceVault source;
  // A second application state with its own harness plays vault A, beside the fixture's vault B.
  // Its vault_id has to be set by hand, as the import below expects to read that id from the
  // archive.
  auto state_a = quillon::app::testing::InvokeHarness::start_state();
  state_a->vault_root = source.root();
  state_a->vault_id = std::string(vault::test::vault_a_id);
  state_a->db = std::make_shared<db::Database>(
      std::move(db::open_connection(vault::vault_db_path(source.root()).native(), db::file_pragmas).value()));
  quillon::app::testing::InvokeHarness a{state_a};
  // One save command for each kind of user data. The payloads mix Cyrillic, a currency sign, nulls
  // and id lists, so that the row comparison after the import also covers text outside ASCII and
  // empty columns.
  for (const auto& [command, payload] : std::vector<std::pair<std::string_view, std::string_view>>{
           {"save_constant", R"({"key":"tax","value":6.5,"unit":"%","description":"УСН"})"},
           {"save_product_attribute", R"({"nmId":101,"productName":"Платье","attributeKey":"cost_price","value":950,)"
                                      R"("unit":"₽","description":"","date":"2025-02-01","wbSupplyId":null})"},
           {"save_chart_event", R"({"date":"2025-02-03","eventType":"promo","description":"Акция","status":"completed",)"
                                R"("plannedDate":null,"executedDate":null,"skuIds":[101],"campaignIds":[7]})"},
           {"save_plan_value", R"({"date":"2025-02","productId":101,"planMetric":"revenue","value":100000})"}}) {
    const auto answer = a.invoke(command, payload);
    ASSERT_TRUE(answer.ok) << command << ": " << answer.body;
  }
  // The two raw files lie one and two folders deep, so the import has to rebuild nested folders
  // and not just copy a flat list.
  source.add_raw_file("ab/ab01.zst", "raw one");
  source.add_raw_file("cd/ef/cd02.zst", std::string(100000, 'z'));
  const auto exported = a.invoke("vault_export", R"({"args":{"include_raw":true}})");
  ASSERT_TRUE(exported.ok) << exported.body;
  // The match keeps iterators into exported.body, so that string must stay alive and unchanged
  // until the path has been copied out of it.
  std::smatch path;
  ASSERT_TRUE(std::regex_search(exported.body, path, std::regex(R"re("path":"([^"]+)")re")));
  const fs::path archive = path[1].str();
  const auto manifest = vault::read_manifest(vault::test::entry_bytes(archive, "manifest.json")).value();

  // The archive carries vault A's id and the target is "vid", so this import passes only because
  // the payload's defaults allow a different vault.
  const auto imported = invoke("vault_import", import_payload(archive));
  ASSERT_TRUE(imported.ok) << imported.body;
  // The archive is at schema 17 although the target started at 13, and no migration is reported.
  // The target's former database is not dropped but kept in the data folder under the stash name
  // given in the answer.
  EXPECT_EQ(imported.body, R"({"archive_vault_id":")" + std::string(vault::test::vault_a_id) +
                               R"(","archive_schema_version":17,"archive_app_version":"0.1.0",)"
                               R"("archive_exported_at":"2025-03-01T08:15:42+00:00","applied_migrations":[],)"
                               R"("replaced_primary_stash":")" +
                               (vault::vault_data_dir(root()) / ("primary_pre_import_" + std::string(stamp) + ".db")).native() +
                               R"(","imported_row_counts":)" + json::write(manifest.primary_db.row_counts).value() +
                               R"(,"raw_files_not_restored":0,"raw_restore_error":null})");

  auto a_connection = source.connect();
  auto b_connection = connect();
  // The manifest's row counts choose the tables to compare, so a table missing from them would go
  // unnoticed here.
  for (const auto& [table, count] : manifest.primary_db.row_counts) {
    EXPECT_EQ(vault::test::table_rows(b_connection, table), vault::test::table_rows(a_connection, table)) << table;
  }
  // The target keeps its own id although the whole database file came from A; the source's id
  // survives only under imported_from_vault_id.
  EXPECT_EQ(vault::meta_get(b_connection, "vault_id").value(), "vid");
  EXPECT_EQ(vault::meta_get(b_connection, "imported_from_vault_id").value(), vault::test::vault_a_id);
  EXPECT_TRUE(vault::meta_get(b_connection, "imported_at").value().value().ends_with("+00:00"));
  const fs::path raw = vault::vault_raw_cache_dir(root());
  EXPECT_EQ(quillon::testing::read_text(raw / "ab" / "ab01.zst"), "raw one");
  EXPECT_EQ(quillon::testing::read_text(raw / "cd" / "ef" / "cd02.zst"), std::string(100000, 'z'));
  EXPECT_NE(body("vault_list_snapshots").find("\"auto_pre_import_" + std::string(stamp) + "\""), std::string::npos);
  EXPECT_TRUE(working_copies().empty());
  EXPECT_EQ(body("get_constants"), a.invoke("get_constants").body);
  // Without this check the comparison above would also pass if both vaults answered with an empty
  // list.
  EXPECT_NE(body("get_constants").find("\"tax\""), std::string::npos);
  // An in-memory placeholder could not report "wal", so this shows that the shared connection is
  // back on the file.
  EXPECT_EQ(shared_text("PRAGMA journal_mode"), "wal");
}

TEST_F(ArchiveCommandsTest, AnImportedVaultHasItsKeptMetricSumsOrGetsThemAtTheNextStart) {
  // The rows fall into two months, 2025-01 and 2025-02, and mix rouble amounts with a percentage
  // and a row for product 0, so that the kept sums have different kinds of rows to cover.
  const std::vector<market::NormalizedMetricRow> metrics{
      {"2025-01-31", 101, "", "выкупы_руб", 1200, "руб", "api"},
      {"2025-01-31", 101, "", "drr_к_выкупам_pct", 6.5, "%", "api"},
      {"2025-02-01", 101, "", "заказы_руб", 800, "руб", "api"},
      {"2025-02-01", 0, "", "реклама_руб", 90, "руб", "api"},
  };
  for (const bool kept_in_archive : {true, false}) {
    SCOPED_TRACE(kept_in_archive ? "an archive with the sums" : "an archive of an earlier version");
    vault::test::SourceVault source;
    {
      // The enclosing block ends this Database, and with it the connection to the source file,
      // before the archive is made from that file.
      db::Database a{source.connect()};
      if (kept_in_archive) {
        ASSERT_TRUE(db::init_schema(a));
        ASSERT_TRUE(analytics::insert_normalized_metric(a, metrics));
      } else {
        ASSERT_TRUE(a.with_connection([](sqlite::Connection& connection) {
          // An earlier version kept no sums.
          return connection.execute_batch(
              "DROP TABLE IF EXISTS metric_sums_state; DROP TABLE IF EXISTS metric_day_sums; "
              "DROP TABLE IF EXISTS metric_month_sums; DROP TABLE IF EXISTS weighted_day_sums; "
              "DROP TABLE IF EXISTS weighted_month_sums; "
              "INSERT INTO normalized_metrics (date, product_id, metric, value) VALUES "
              "('2025-01-31', 101, 'выкупы_руб', 1200), ('2025-02-01', 0, 'реклама_руб', 90)");
        }));
      }
    }
    const auto imported = invoke("vault_import", import_payload(source.export_archive()));
    ASSERT_TRUE(imported.ok) << imported.body;
    if (kept_in_archive) {
      // Sums that came inside the archive must be right immediately, with no start in between; the
      // other archive needs the steps below.
      expect_kept_sums_match(*state_->db);
      continue;
    }
    // The import itself does not build missing sums. It leaves the vault marked as not keeping
    // them, and that is the state the next start acts on.
    const auto state = state_->db->with_connection(analytics::read_sums_state);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->kept, analytics::SumsKept::no);
    // The next start sets the schema up and builds them.
    ASSERT_TRUE(db::init_schema(*state_->db));
    const MetricSumsStart start = keep_metric_sums_at_start(*state_->db);
    ASSERT_FALSE(start.error) << *start.error;
    // The two inserted rows are dated 2025-01-31 and 2025-02-01, one day apart but in different
    // months, hence two months built.
    EXPECT_EQ(start.months_built, 2);
    expect_kept_sums_match(*state_->db);
  }
}

TEST_F(ArchiveCommandsTest, RefusedImportsReopenTheUntouchedDatabase) {
  vault::test::SourceVault source;
  const fs::path archive = source.export_archive();
  quillon::testing::write_text(root() / "random.zip", std::string(1000, 'r'));
  // This constant makes the vault non-empty, which the third case relies on, and gives the loop a
  // value to find unchanged after each refusal.
  ASSERT_TRUE(invoke("save_constant", R"({"key":"mine","value":1,"unit":"","description":""})").ok);
  const std::string constants = body("get_constants");
  // The cases fail at successive checks: reading the ZIP, comparing vault ids, then emptiness. The
  // second has both flags false on a filled vault, so its answer also fixes that the id is checked
  // before the emptiness.
  const struct {
    std::string_view name;
    std::string payload;
    std::string answer_start;
  } cases[] = {
      {"random bytes", import_payload(root() / "random.zip"), "ZIP error: "},
      {"other vault", import_payload(archive, false, false),
       "Vault id mismatch: archive was exported from vault " + std::string(vault::test::vault_a_id) +
           ", current vault is vid"},
      {"not empty", import_payload(archive, false, true), "Import refused: current vault is not empty ("},
  };
  for (const auto& c : cases) {
    const std::string answer = error("vault_import", c.payload);
    EXPECT_TRUE(answer.starts_with(c.answer_start)) << c.name << ": " << answer;
    EXPECT_TRUE(working_copies().empty()) << c.name;
    // Reading through the shared connection shows both that it was reopened after the refusal and
    // that the data is the same as before.
    EXPECT_EQ(body("get_constants"), constants) << c.name;
    for (const auto& entry : fs::directory_iterator(vault::vault_data_dir(root()))) {
      EXPECT_FALSE(entry.path().filename().native().starts_with("primary.db.import_")) << c.name;
    }
  }
  EXPECT_EQ(shared_text("PRAGMA journal_mode"), "wal");
  // A refusal does not take back the safety snapshot: at least one of these imports had made its
  // own before it was turned down, and it stays listed.
  EXPECT_NE(body("vault_list_snapshots").find("auto_pre_import_"), std::string::npos);
}

// A vault holding only what its creation seeded takes its own backup with neither flag set, however
// long after its creation; an edited seed or one synchronised day makes it the seller's.
TEST_F(ArchiveCommandsTest, AVaultOfSeedsAloneTakesABackupWithTheDefaultChoices) {
  vault::test::SourceVault source;
  {
    auto a = source.connect();
    // This order is the marker of the archive: quantity 2 for item 101 can be in the target only
    // if the import went through.
    vault::test::run_sql(a, "INSERT INTO orders (date, nm_id, quantity) VALUES ('2025-02-28', 101, 2);");
  }
  // With equal ids the import gets past the id check although allow_different_vault_id is false,
  // so only the emptiness rule decides the cases.
  state_->vault_id = std::string(vault::test::vault_a_id);
  const fs::path archive = source.export_archive();
  clock_.advance(std::chrono::hours(24 * 90));
  // The refusal counts only rows that differ from the seeds. The edited rule is 1 row in 1 table;
  // the synchronised day is a new order plus a changed cursor, so 2 rows across 2 tables.
  const struct {
    std::string_view name;
    std::string_view sql;
    std::string refusal;  // empty: imported
  } cases[] = {
      {"seeds alone", "", ""},
      {"an edited rule", "UPDATE response_rules SET text_regex = 'спасибо' WHERE id = 1",
       "Import refused: current vault is not empty (1 rows across 1 tables). Pass replace_existing=true to overwrite."},
      {"one synchronised day",
       "INSERT INTO orders (date, nm_id, quantity) VALUES ('2025-05-30', 7, 1);"
       "UPDATE sync_cursors SET last_success_date = '2025-05-30', last_attempt_at = '2025-05-31T06:00:00Z'"
       " WHERE endpoint = 'wb_orders';",
       "Import refused: current vault is not empty (2 rows across 2 tables). Pass replace_existing=true to overwrite."},
  };
  for (const auto& c : cases) {
    // The in-memory connection releases the database file before it is written anew, and the
    // reopening afterwards picks up the fresh one. Each case thus starts from seeds alone, even
    // after the first has imported an archive.
    ASSERT_TRUE(state_->db->replace_connection(db::open_connection(":memory:", {}).value()));
    put_database(13);
    ASSERT_TRUE(state_->db->replace_connection(db::open_connection(db_path().native(), db::file_pragmas).value()));
    if (!c.sql.empty()) {
      auto done = state_->db->with_connection([&](sqlite::Connection& connection) { return connection.execute_batch(c.sql); });
      ASSERT_TRUE(done) << c.name;
    }
    const auto answer = invoke("vault_import", import_payload(archive, false, false));
    if (c.refusal.empty()) {
      ASSERT_TRUE(answer.ok) << c.name << ": " << answer.body;
      EXPECT_EQ(shared_text("SELECT CAST(quantity AS TEXT) FROM orders WHERE nm_id = 101"), "2") << c.name;
    } else {
      EXPECT_EQ(answer.body, c.refusal) << c.name;
    }
  }
}

TEST_F(ArchiveCommandsTest, ImportArgumentsAreReadBeforeAnyFileIsWritten) {
  // 256 and -1 lie just outside the range of a byte; the other payloads give null for a flag and
  // leave out args altogether.
  for (const std::string_view payload : {R"({"args":{"file_bytes":[256]}})", R"({"args":{"file_bytes":[-1]}})",
                                         R"({"args":{"file_bytes":[],"replace_existing":null}})", R"({})"}) {
    const std::string answer = error("vault_import", payload);
    EXPECT_TRUE(answer.starts_with("invalid args `args` for command `vault_import`: ")) << payload << ": " << answer;
  }
  // Working copies go into this folder, so its absence shows that the refusals came before any
  // copy was written.
  EXPECT_FALSE(fs::exists(exports()));
}

TEST_F(ArchiveCommandsTest, CsvExportRefusesAnEmptyListWithoutTheDatabase) {
  ASSERT_TRUE(state_->db->with_connection([](sqlite::Connection& connection) {
    return connection.execute_batch("CREATE TABLE t (a, b); INSERT INTO t VALUES (1, 'x');");
  }));
  const auto exported = invoke("export_csv", R"({"tables":["t","missing","t"]})");
  ASSERT_TRUE(exported.ok) << exported.body;
  const fs::path folder = exports() / ("csv_" + std::string(stamp));
  const fs::path file = folder / "t.csv";
  EXPECT_NE(exported.body.find(R"("directory":")" + folder.native() + R"(","files":[{"table":"t","path":")" +
                               file.native() + R"(","row_count":1,"size_bytes":)" +
                               std::to_string(fs::file_size(file))),
            std::string::npos)
      << exported.body;
  // A repeated name is exported again and not merged: t has one row and is listed twice, giving 1
  // + 1 = 2, while the missing table adds nothing.
  EXPECT_NE(exported.body.find(R"("total_rows":2,)"), std::string::npos) << exported.body;
  EXPECT_TRUE(exported.body.ends_with(R"("skipped_missing":["missing"]})")) << exported.body;

  // An exception leaving the callback reaches the caller and also marks the Database as poisoned,
  // so that later commands are refused.
  EXPECT_THROW((void)state_->db->with_connection(
                   [](sqlite::Connection&) -> std::expected<void, sqlite::Error> { throw std::runtime_error("holder died"); }),
               std::runtime_error);
  // The empty list gets its own message even now, which shows that it is checked before the
  // database is asked for.
  EXPECT_EQ(error("export_csv", R"({"tables":[]})"), "Не выбрано ни одной таблицы для экспорта.");
  EXPECT_EQ(error("export_csv", R"({"tables":["t"]})"), "db mutex poisoned");
  EXPECT_EQ(error("vault_import", import_payload(root() / "none.zip")), "db mutex poisoned");
  EXPECT_TRUE(working_copies().empty());
}

TEST_F(ArchiveCommandsTest, StartupLogAnswersTheEntriesOfItsLastLines) {
  const fs::path log = vault::startup_log_path(root());
  fs::create_directories(log.parent_path());
  std::string lines;
  for (int line = 1; line <= 25; ++line) {
    // One malformed line near the end shows whether the limit counts lines or readable entries.
    if (line == 24) {
      lines += "{not json\n";
    } else {
      lines += R"({"ts":"2025-03-01T08:00:)" + std::string(line < 10 ? "0" : "") + std::to_string(line) +
               R"(Z","app_version":"0.1.0","startup_result":"ok","steps":[],"migrations_applied":[],"total_duration_ms":)" +
               std::to_string(line) + "}\n";
    }
  }
  quillon::testing::write_text(log, lines);
  const auto entries_of = [&](std::string_view payload) {
    const std::string answer = body("vault_startup_log", payload);
    std::vector<std::string> durations;
    const std::regex duration(R"re("total_duration_ms":(\d+))re");
    // The iterator refers to both the answer and the regex, so they have to be named locals that
    // outlive the loop.
    for (auto it = std::sregex_iterator(answer.begin(), answer.end(), duration); it != std::sregex_iterator(); ++it) {
      durations.push_back((*it)[1]);
    }
    return durations;
  };
  std::vector<std::string> six_to_25;
  for (int line = 6; line <= 25; ++line) {
    if (line != 24) six_to_25.push_back(std::to_string(line));
  }
  EXPECT_EQ(entries_of("{}"), six_to_25);
  EXPECT_EQ(entries_of(R"({"limit":3})"), (std::vector<std::string>{"23", "25"}));
  EXPECT_EQ(body("vault_startup_log", R"({"limit":0})"), "[]");
  const std::string one = body("vault_startup_log", R"({"limit":1})");
  EXPECT_EQ(one, R"([{"ts":"2025-03-01T08:00:25Z","app_version":"0.1.0","startup_result":"ok","steps":[],)"
                 R"("migrations_applied":[],"total_duration_ms":25}])");
  EXPECT_TRUE(error("vault_startup_log", R"({"limit":-1})").starts_with("invalid args `limit` for command `vault_startup_log`: "));
  // A log that does not exist is an empty list and not an error.
  fs::remove(log);
  EXPECT_EQ(body("vault_startup_log"), "[]");
}

}  // namespace
}  // namespace quillon::app::test
