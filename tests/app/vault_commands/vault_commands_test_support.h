#pragma once
// A running application's state on a vault at schema 13 (or the one a test names): the shared
// Database opened on its file, the vault lock held, and the commands driven through the real
// dispatcher.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/db/open.h"
#include "tests/app/support/invoke_harness.h"
#include "tests/vault/snapshots/snapshot_test_support.h"
#include "vault/vault_lock.h"

namespace quillon::app::test {

namespace fs = std::filesystem;

class VaultCommandsTest : public vault::test::VaultTest {
 protected:
  explicit VaultCommandsTest(std::string_view folder_name = "vault", std::uint32_t schema_version = 13)
      : VaultTest(folder_name), schema_version_(schema_version) {}

  void SetUp() override {
    put_database(schema_version_);
    // The file is set up already; its own bytes name it, whatever the folder's name holds.
    auto connection = db::open_connection(db_path().native(), db::file_pragmas);
    ASSERT_TRUE(connection) << connection.error().message;
    auto lock = vault::acquire_vault_lock(root(), "0.1.0");
    ASSERT_TRUE(lock) << lock.error().message();
    state_->vault_root = root();
    state_->vault_id = "vid";
    state_->db = std::make_shared<db::Database>(std::move(*connection));
    state_->vault_lock = std::make_shared<vault::VaultLockGuard>(std::move(*lock));
  }

  webview::Answer invoke(std::string_view command, std::string_view payload = "{}") {
    return harness_.invoke(command, payload);
  }

  // The answer's body when it succeeded; the error text, marked, when it did not.
  std::string body(std::string_view command, std::string_view payload = "{}") {
    const auto answer = invoke(command, payload);
    return answer.ok ? answer.body : "error: " + answer.body;
  }

  std::string error(std::string_view command, std::string_view payload = "{}") {
    const auto answer = invoke(command, payload);
    EXPECT_FALSE(answer.ok) << answer.body;
    return answer.body;
  }

  // Runs `sql` on the shared connection and answers column 0 of its first row as text.
  std::string shared_text(std::string_view sql) {
    auto value = state_->db->with_connection([&](sqlite::Connection& connection) {
      return connection.query_one(sql, {}, sqlite::first_column<std::string>);
    });
    return value ? *value : "error: " + value.error().message;
  }

  const std::uint32_t schema_version_;
  std::shared_ptr<AppState> state_ = testing::InvokeHarness::start_state();
  testing::InvokeHarness harness_{state_};
};

}  // namespace quillon::app::test
