/*
 * Runs a vault start with the console captured, swaps the vault's database file for a prepared
 * one, and reads a recorded step back as comparable JSON. A test makes the vault with one start,
 * replaces the file while no start holds it, then starts again. Each start overwrites the kept
 * console lines, so they are checked before the next one.
 */
#include "tests/app/startup/start_vault_fixture.h"

#include "app/db/open.h"
#include "core/console.h"
#include "core/json/json.h"
#include "tests/app/db/db_test_support.h"
#include "vault/migrations/runner.h"

namespace quillon::app::testing {

namespace fs = std::filesystem;

VaultStartup StartVaultFixture::start(const StartVaultSteps& steps) {
  console::Capture capture;
  VaultStartup startup = start_vault("0.1.0", steps);
  errors_ = capture.lines(console::Stream::err);
  outputs_ = capture.lines(console::Stream::out);
  return startup;
}

void StartVaultFixture::replace_database(const std::function<void(const fs::path&)>& make_file) {
  // SQLite would take a -wal file left from the old database as belonging to the new one.
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(database_file().native() + suffix);
  make_file(database_file());
}

std::optional<std::string> recorded_step(const VaultStartup& startup, std::string_view name) {
  // Steps are copied, so zeroing the duration leaves the recorder as it was.
  for (vault::StartupStep step : startup.recorder.steps) {
    if (step.step != name) continue;
    step.duration_ms = 0;
    return json::write(step).value();
  }
  return std::nullopt;
}

void write_database_at(const fs::path& file, std::uint32_t version, std::string_view extra_sql) {
  (void)db::test::open_or_fail(file);
  auto connection = db::open_connection(file.string(), db::file_pragmas);
  ASSERT_TRUE(connection.has_value());
  ASSERT_TRUE(vault::run_migrations(*connection, version, "vid", "0.1.0").has_value());
  if (!extra_sql.empty()) {
    ASSERT_TRUE(connection->execute_batch(extra_sql).has_value());
  }
}

}  // namespace quillon::app::testing
