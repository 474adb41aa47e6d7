// The first-run page's commands other than the finalisation.

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/db/open.h"
#include "platform/dialogs/folder_pickers.h"
#include "tests/app/db/db_test_support.h"
#include "tests/app/support/invoke_harness.h"
#include "vault/meta.h"

namespace quillon::app {
namespace {

namespace fs = std::filesystem;
using testing::InvokeHarness;

// Runs the first-run commands on an in-memory database, with a vault folder that is only a path in
// the state. The tests store the completion flag, the vault path or a scripted folder picker, then
// read the command's JSON answer. The flag lives in the database's meta table, so the tests need
// init_meta first, except the one that checks what happens without it.
std::shared_ptr<AppState> state_with_database() {
  auto state = InvokeHarness::start_state();
  state->db = std::shared_ptr<db::Database>(db::open_in_memory_database().value().release());
  state->vault_root = "/home/u/Documents/Quillon";
  EXPECT_TRUE(state->db
                  ->with_connection([](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
                    // Checked inside the callback, which then returns success itself; the outer
                    // check covers only reaching the connection.
                    EXPECT_TRUE(vault::init_meta(connection, "vault-id", "0.1.0").has_value());
                    return {};
                  })
                  .has_value());
  return state;
}

void store_flag(db::Database& database, const std::string& value) {
  ASSERT_TRUE(database
                  .with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
                    // Stores the raw text, so a test can put in values that first_time_complete
                    // would not write.
                    EXPECT_TRUE(vault::meta_set(connection, "first_time_completed", value).has_value());
                    return {};
                  })
                  .has_value());
}

TEST(FirstTimeFlag, ThePlaceholderWithoutMetaCountsAsPending) {
  auto state = InvokeHarness::start_state();
  // No init_meta here, so there is no meta table to read; the command must answer true instead of
  // an error.
  state->db = std::shared_ptr<db::Database>(db::open_in_memory_database().value().release());
  InvokeHarness harness(state);
  EXPECT_EQ(harness.invoke("first_time_is_needed").body, "true");
}

TEST(FirstTimeFlag, PendingUntilCompletedAndOnlyExactTrueCounts) {
  InvokeHarness harness(state_with_database());
  EXPECT_EQ(harness.invoke("first_time_is_needed").body, "true");
  EXPECT_EQ(harness.invoke("first_time_complete").body, "null");
  EXPECT_EQ(harness.invoke("first_time_is_needed").body, "false");
  // Each value replaces the "true" just stored. A capital letter or a trailing space is enough to
  // make setup pending again.
  for (const char* stored : {"True", "true "}) {
    store_flag(*harness.state().db, stored);
    EXPECT_EQ(harness.invoke("first_time_is_needed").body, "true") << stored;
  }
}

TEST(FirstTimePaths, DefaultCurrentAndValidation) {
  InvokeHarness harness(state_with_database());
  const std::string home = std::getenv("HOME");
  // The default is built from HOME, while the current path below comes from vault_root in the
  // state, so the two may differ.
  EXPECT_EQ(harness.invoke("first_time_get_default_path").body, "\"" + home + "/Documents/Quillon\"");
  EXPECT_EQ(harness.invoke("first_time_get_current_vault_path").body, "\"/home/u/Documents/Quillon\"");
  db::test::TempFolder empty;
  // An existing empty folder passes with both lists empty, and the keys are still written.
  EXPECT_EQ(harness.invoke("first_time_validate_path", R"({"path":")" + empty.path().string() + "\"}").body,
            R"({"errors":[],"warnings":[]})");
}

TEST(FirstTimePickDirectory, AsksWithTheTitleAndTheVaultFolder) {
  InvokeHarness harness(state_with_database());
  // A scripted nullopt plays the user closing the dialog; that is a normal outcome, answered with
  // null.
  auto cancelled = std::make_shared<dialogs::ScriptedFolderPicker>(std::nullopt);
  harness.app().folder_picker = cancelled;
  EXPECT_EQ(harness.invoke("first_time_pick_directory").body, "null");
  // Must hold before requests()[0] is read.
  ASSERT_EQ(cancelled->requests().size(), 1u);
  EXPECT_EQ(cancelled->requests()[0].title, "Выберите папку для Vault");
  // The dialog opens at the state's vault folder, not at the default path.
  EXPECT_EQ(cancelled->requests()[0].starting_folder, fs::path("/home/u/Documents/Quillon"));

  // The picker can be swapped between calls, as the command uses whichever one the handle holds at
  // the time.
  harness.app().folder_picker = std::make_shared<dialogs::ScriptedFolderPicker>("/data/Хранилище");
  EXPECT_EQ(harness.invoke("first_time_pick_directory").body, "\"/data/Хранилище\"");

  harness.app().folder_picker = std::make_shared<dialogs::UnavailableFolderPicker>();
  const auto closed = harness.invoke("first_time_pick_directory");
  // A dialog that cannot be shown is an error, so the page can tell it from a cancelled one.
  EXPECT_FALSE(closed.ok);
  EXPECT_EQ(closed.body, "dialog channel error: channel closed");
}

}  // namespace
}  // namespace quillon::app
