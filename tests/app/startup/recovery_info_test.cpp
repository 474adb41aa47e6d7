// The recovery information as the interface reads it and as the console and the log show it.

#include <gtest/gtest.h>

#include <string>

#include "app/startup/recovery_info.h"
#include "core/json/json.h"
#include "tests/app/support/invoke_harness.h"

namespace quillon::app {
namespace {

using vault::VaultError;

// One error of the safe migration with the two texts expected of the reason made from it: the JSON
// for the interface and the debug text for the console and the log.
struct ReasonCase {
  VaultError error;
  std::string json;
  std::string debug;
};

// An integrity failure and a failed step keep kinds of their own. A failed dry run and a version
// mismatch both become safe_migrate_failed, where only the message tells them apart, so the
// version 7 inside the dry-run message does not become a version field.
TEST(RecoveryReason, MadeFromTheSafeMigrationErrorWithJsonAndDebugText) {
  // The mismatch case takes its expected message from message() instead of repeating the wording.
  // It is put into the JSON unescaped, which works only while that message holds no quotes or
  // backslashes.
  const ReasonCase cases[] = {
      {{VaultError::IntegrityCheckFailed{"page 3 broken"}},
       R"({"kind":"integrity_failed","message":"page 3 broken"})", R"(IntegrityFailed { message: "page 3 broken" })"},
      {{VaultError::MigrationStepFailed{7, "SQLite error: table wb_penalties already exists"}},
       R"({"kind":"migration_failed","version":7,"message":"SQLite error: table wb_penalties already exists"})",
       R"(MigrationFailed { version: Some(7), message: "SQLite error: table wb_penalties already exists" })"},
      {{VaultError::DryRunFailed{"Migration v7 failed: x"}},
       R"({"kind":"safe_migrate_failed","message":"dry-run failed: Migration v7 failed: x"})",
       R"(SafeMigrateFailed { message: "dry-run failed: Migration v7 failed: x" })"},
      {{VaultError::SchemaVersionMismatch{14, 13}},
       R"({"kind":"safe_migrate_failed","message":")" + VaultError{VaultError::SchemaVersionMismatch{14, 13}}.message() +
           R"("})",
       "SafeMigrateFailed { message: \"" + VaultError{VaultError::SchemaVersionMismatch{14, 13}}.message() + "\" }"},
  };
  for (const ReasonCase& c : cases) {
    const RecoveryReason reason = to_recovery_reason(c.error);
    EXPECT_EQ(json::write(reason).value(), c.json);
    EXPECT_EQ(debug_text(reason), c.debug);
  }
}

TEST(RecoveryReason, DebugTextOfAMissingVersionAndAnOpenFailure) {
  EXPECT_EQ(debug_text(MigrationFailed{std::nullopt, "m"}), R"(MigrationFailed { version: None, message: "m" })");
  EXPECT_EQ(debug_text(DbOpenFailed{"unable to open database file"}),
            R"(DbOpenFailed { message: "unable to open database file" })");
  // A missing version is written as null and its key stays, so a reader finds the same fields in
  // every migration_failed reason.
  EXPECT_EQ(json::write(RecoveryReason{MigrationFailed{std::nullopt, "m"}}).value(),
            R"({"kind":"migration_failed","version":null,"message":"m"})");
}

TEST(RecoveryGetState, AnswersNullInANormalStartAndTheInfoInRecovery) {
  app::testing::InvokeHarness harness;
  EXPECT_EQ(harness.invoke("recovery_get_state").body, "null");
  // The state is set by hand, without a failing start, so this covers only how the command writes
  // what it finds there.
  harness.state().recovery = std::make_shared<const RecoveryInfo>(
      RecoveryInfo{SafeMigrateFailed{"SQLite error: file is not a database"}, "safe_migrate_pre"});
  EXPECT_EQ(harness.invoke("recovery_get_state").body,
            R"({"reason":{"kind":"safe_migrate_failed","message":"SQLite error: file is not a database"},)"
            R"("failed_step":"safe_migrate_pre"})");
}

}  // namespace
}  // namespace quillon::app
