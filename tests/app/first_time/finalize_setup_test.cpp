// first_time_finalize_setup: keeping the vault folder, refusing a folder, and copying the vault into
// another one that bootstrap.json names from the next start.

#include <gtest/gtest.h>

#include <set>

#include "core/json/json.h"
#include "tests/app/vault_commands/vault_commands_test_support.h"
#include "vault/bootstrap.h"

namespace quillon::app::test {
namespace {

using quillon::testing::read_text;
using quillon::testing::write_text;

// Runs the last step of the first-run setup against a real vault folder and a bootstrap.json in
// temporary folders. Choosing the current folder just marks setup as done. Another folder is
// checked first, then receives the database and the carried files, and only after that does
// bootstrap.json name it. The failure tests rely on this order: whatever goes wrong before the end
// leaves setup pending and bootstrap.json as it was.
constexpr fs::perms private_mode = fs::perms::owner_read | fs::perms::owner_write;

// Every path below `folder`, links not followed.
std::set<fs::path> tree_of(const fs::path& folder) {
  // Holds paths only, so a file rewritten in place does not change the set.
  std::set<fs::path> paths;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) paths.insert(entry.path());
  return paths;
}

// A running vault at schema 13 whose data folder holds the profile and both token files, named by a
// bootstrap.json of two entries in a configuration folder of the test's own.
class FinalizeSetupTest : public VaultCommandsTest {
 protected:
  // The base set-up comes first because root() and the running state are needed below.
  void SetUp() override {
    VaultCommandsTest::SetUp();
    for (const auto& [name, content] : carried_) {
      write_text(vault::vault_data_dir(root()) / name, content);
      // Wider than private_mode on purpose: a copy that merely kept the source's mode would fail
      // the check in expect_relocated.
      fs::permissions(vault::vault_data_dir(root()) / name, fs::perms::owner_all | fs::perms::group_read);
    }
    bootstrap_ = vault::new_bootstrap(root(), "Основной", "0.1.0");
    bootstrap_.vaults[0].last_opened_at = *time::parse_rfc3339("2025-02-01T10:00:00Z");
    // A second entry with its own id, path and name, and without an opening time, shows whether a
    // relocation touches more than the active one.
    vault::VaultEntry other = bootstrap_.vaults[0];
    other.id = "6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b";
    other.path = elsewhere() / "old";
    other.name = "Архив";
    other.last_opened_at.reset();
    bootstrap_.vaults.push_back(other);
    ASSERT_TRUE(vault::write_bootstrap(bootstrap_file(), bootstrap_));
    // Kept as text, so that "unchanged" means byte for byte.
    bootstrap_text_ = read_text(bootstrap_file());
  }

  // The path is looked up under XDG_CONFIG_HOME, which config_home_ points at a temporary folder,
  // so the user's own bootstrap.json is not touched.
  fs::path bootstrap_file() const { return vault::bootstrap_path().value(); }
  const fs::path& elsewhere() const { return elsewhere_.path(); }

  std::string finalize(const std::string& chosen) {
    // The path goes into the JSON unescaped, so a test must not choose one with a quote or a
    // backslash.
    return body("first_time_finalize_setup", R"({"chosenPath":")" + chosen + "\"}");
  }
  std::string setup_needed() { return body("first_time_is_needed"); }

  void expect_bootstrap_unchanged() { EXPECT_EQ(read_text(bootstrap_file()), bootstrap_text_); }

  // The active entry names `chosen`; its id, its other keys and the other entry are as before.
  void expect_bootstrap_points_at(const std::string& chosen) {
    vault::Bootstrap expected = bootstrap_;
    expected.vaults[0].path = chosen;
    const auto stored = vault::read_bootstrap(bootstrap_file());
    // Two layers: the read must succeed, and it must have found a bootstrap. Both are needed
    // before the double dereference.
    ASSERT_TRUE(stored && *stored);
    // Both sides pass through the same writer, so the values are compared and the file's layout
    // does not matter.
    EXPECT_EQ(json::write(**stored).value(), json::write(expected).value());
  }

  // The relocation answer and everything the copy at `chosen` must hold.
  void expect_relocated(const std::string& chosen, const std::set<std::string>& files_present) {
    // Callers must have run write_before_copy, as the row it adds is looked for in the copy below.
    EXPECT_EQ(finalize(chosen), R"({"relocated":true,"restart_required":true,"new_path":")" + chosen + "\"}");
    auto copy = vault::test::open_plain(vault::vault_db_path(chosen));
    EXPECT_EQ(vault::test::integer_of(copy, "PRAGMA user_version"), 13);
    EXPECT_EQ(vault::test::text_of(copy, "SELECT value FROM _meta WHERE key = 'vault_id'"), "vid");
    EXPECT_EQ(vault::test::text_of(copy, "SELECT value FROM _meta WHERE key = 'first_time_completed'"), "true");
    EXPECT_EQ(vault::test::text_of(copy, "SELECT value FROM _meta WHERE key = 'written_before_copy'"), "yes");
    for (const auto& [name, content] : carried_) {
      const fs::path file = vault::vault_data_dir(chosen) / name;
      if (!files_present.contains(name)) {
        // symlink_status does not follow links, so even a dangling link under this name would
        // count as present.
        EXPECT_FALSE(fs::exists(fs::symlink_status(file))) << name;
        continue;
      }
      EXPECT_EQ(read_text(file), content) << name;
      // Masked to the permission bits for owner, group and others; the set-id and sticky bits are
      // left out of the comparison.
      EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, private_mode) << name;
    }
    expect_bootstrap_points_at(chosen);
    // The running process stays on the old folder; the new one counts from the next start, hence
    // restart_required in the answer.
    EXPECT_EQ(body("first_time_get_current_vault_path"), "\"" + root().native() + "\"");
    EXPECT_EQ(setup_needed(), "false");
  }

  // A write still in the shared connection's log, which the copy must carry.
  void write_before_copy() {
    auto written = state_->db->with_connection([](sqlite::Connection& connection) {
      return connection.execute_batch("INSERT INTO _meta (key, value) VALUES ('written_before_copy', 'yes')");
    });
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(written) << written.error().message;
  }

  void forget_setup() {
    // Removing the row makes setup pending again, which lets one test finalise several times.
    auto cleared = state_->db->with_connection([](sqlite::Connection& connection) {
      return connection.execute_batch("DELETE FROM _meta WHERE key = 'first_time_completed'");
    });
    ASSERT_TRUE(cleared) << cleared.error().message;
  }

  // A map, so loops over it go by name: token.enc, token.json, user_profile.json.
  const std::map<std::string, std::string> carried_ = {
      {"user_profile.json", R"({"sellers":[]})"}, {"token.enc", "sealed-bytes"}, {"token.json", R"({"t":"x"})"}};
  quillon::testing::TempFolder config_;
  // Declared after config_, whose path it reads. Members are destroyed in reverse, so the variable
  // is given up before the folder goes.
  quillon::testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", config_.path().c_str()};
  quillon::testing::TempFolder elsewhere_;
  vault::Bootstrap bootstrap_;
  std::string bootstrap_text_;
};

TEST_F(FinalizeSetupTest, TheCurrentFolderWrittenDifferentlyIsKeptAndOnlyMarkedDone) {
  fs::create_symlink(root(), elsewhere() / "link");
  // Three spellings of the vault folder: with a trailing slash, through a link, and through a link
  // with a trailing slash. The answer names root() in its plain form for each.
  for (const fs::path& chosen : {root() / "", elsewhere() / "link", elsewhere() / "link" / ""}) {
    // The round before has marked setup as done, so without this the later check of setup_needed
    // would prove nothing.
    forget_setup();
    const auto vault_before = tree_of(root());
    EXPECT_EQ(finalize(chosen.native()),
              R"({"relocated":false,"restart_required":false,"new_path":")" + root().native() + "\"}")
        << chosen;
    EXPECT_EQ(setup_needed(), "false") << chosen;
    EXPECT_EQ(tree_of(root()), vault_before) << chosen;
    // The link is listed but not entered, so the vault's own files do not appear here.
    EXPECT_EQ(tree_of(elsewhere()), std::set<fs::path>{elsewhere() / "link"}) << chosen;
    expect_bootstrap_unchanged();
  }
}

TEST_F(FinalizeSetupTest, RefusedFoldersLeaveSetupPendingAndTheBootstrapAlone) {
  fs::create_directories(elsewhere() / "hidden_only");
  // One hidden file is enough for the folder to count as not empty.
  write_text(elsewhere() / "hidden_only" / ".hidden", "");
  write_text(elsewhere() / "file", "x");
  const std::string validation_failed =
      "Выбранный путь содержит ошибки валидации (1). Вернитесь и выберите другую папку.";
  // The first folder has content and gets a message with its path. The others fail validation and
  // share one text: a path below a regular file, the file itself, and a path with a folder named
  // Dropbox in it.
  const struct {
    fs::path chosen;
    std::string expected;
  } cases[] = {
      {elsewhere() / "hidden_only",
       "Целевая папка не пуста: " + (elsewhere() / "hidden_only").native() +
           ". Выберите пустую папку или удалите её содержимое."},
      {elsewhere() / "file" / "vault", validation_failed},
      {elsewhere() / "file", validation_failed},
      {elsewhere() / "Dropbox" / "vault", validation_failed},
  };
  for (const auto& refusal : cases) {
    EXPECT_EQ(finalize(refusal.chosen.native()), "error: " + refusal.expected) << refusal.chosen;
    EXPECT_EQ(setup_needed(), "true") << refusal.chosen;
    expect_bootstrap_unchanged();
  }
  // The refusal comes before any copying, so the folder still holds just its hidden file.
  EXPECT_EQ(tree_of(elsewhere() / "hidden_only"), std::set<fs::path>{elsewhere() / "hidden_only" / ".hidden"});
}

TEST_F(FinalizeSetupTest, RelocatesIntoAnEmptyFolderWithTheProfileAndTokens) {
  fs::create_directories(elsewhere() / "empty");
  write_before_copy();
  expect_relocated((elsewhere() / "empty").native(), {"user_profile.json", "token.enc", "token.json"});
  // The old vault stays where it is, marked done too.
  EXPECT_TRUE(fs::exists(db_path()));
  // The files are copied, not moved.
  EXPECT_EQ(read_text(vault::vault_data_dir(root()) / "token.enc"), "sealed-bytes");
}

TEST_F(FinalizeSetupTest, CreatesAFolderThatDoesNotExistYetAndSkipsAbsentFiles) {
  // With the profile and token.json gone, only token.enc can be carried over; an absent file is
  // skipped and is no error.
  fs::remove(vault::vault_data_dir(root()) / "user_profile.json");
  fs::remove(vault::vault_data_dir(root()) / "token.json");
  write_before_copy();
  // None of a, b and new exists, so the whole chain of folders has to be created.
  expect_relocated((elsewhere() / "a" / "b" / "new").native(), {"token.enc"});
}

TEST_F(FinalizeSetupTest, AFailedFileCopyLeavesSetupPendingAndTheBootstrapAlone) {
  const fs::path token = vault::vault_data_dir(root()) / "token.json";
  fs::remove(token);
  // A directory under the file's name makes this one copy fail, after the database and token.enc
  // have already been copied.
  fs::create_directory(token);
  const fs::path chosen = elsewhere() / "target";
  EXPECT_EQ(finalize(chosen.native()), "error: Не удалось скопировать token.json: Is a directory");
  EXPECT_EQ(setup_needed(), "true");
  expect_bootstrap_unchanged();
  // What was copied before the failure stays; a second try on that folder is refused as not empty.
  EXPECT_TRUE(fs::exists(vault::vault_db_path(chosen)));
  EXPECT_TRUE(fs::exists(vault::vault_data_dir(chosen) / "token.enc"));
  EXPECT_TRUE(finalize(chosen.native()).starts_with("error: Целевая папка не пуста: ")) << chosen;
}

TEST_F(FinalizeSetupTest, WithoutABootstrapFileTheCopyIsNotNamedAndSetupStaysPending) {
  fs::remove(bootstrap_file());
  EXPECT_EQ(finalize((elsewhere() / "target").native()), "error: bootstrap.json не найден");
  // The copy may have been made, but while no bootstrap.json can name it, setup must not be marked
  // as done.
  EXPECT_EQ(setup_needed(), "true");
  // The command does not create a bootstrap.json of its own.
  EXPECT_FALSE(fs::exists(bootstrap_file()));
}

}  // namespace
}  // namespace quillon::app::test
