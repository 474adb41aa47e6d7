// The marketplace token loader: the first seller's "wildberries" token whatever it holds, the two
// failures with their texts and log lines, and the profile file left as it was.

#include "app/token/token.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/json/json.h"
#include "tests/app/support/invoke_harness.h"
#include "tests/support/system_test_support.h"
#include "vault/vault_layout.h"

namespace quillon::app {
namespace {

// Checks the loading of the marketplace token through real profile files and the events a harness
// collects. The small builders nest into one another: a connection goes into a seller, sellers go
// into a profile, and the text is written to the profile path before the loader runs. They paste
// their arguments in unescaped, so ids and tokens must hold no quotes or backslashes. The tests
// then compare the three entry points: load_wb_token, which logs, and lookup_wb_token and
// require_wb_token, which take no app.
std::string seller(std::string_view id, std::string_view marketplaces) {
  return std::string{R"({"id":")"} + std::string{id} + R"(","name":")" + std::string{id} +
         R"(","marketplaces":{)" + std::string{marketplaces} + "}}";
}

// Yields one member of the marketplaces object, key included. An empty token is written as "", not
// left out, which the empty token case relies on.
std::string connection(std::string_view key, std::string_view token, bool active) {
  return "\"" + std::string{key} + R"(":{"token":")" + std::string{token} + R"(","last_validated":null,"active":)" +
         (active ? "true" : "false") + R"(,"additional_params":{}})";
}

std::string profile(const std::vector<std::string>& sellers) {
  std::string joined;
  // The comma goes before every seller but the first, so no sellers give [] and two give
  // [{…},{…}].
  for (const auto& one : sellers) joined += (joined.empty() ? "" : ",") + one;
  return R"({"sellers":[)" + joined + R"(],"spreadsheet_id":null})";
}

class LoadWbToken : public ::testing::Test {
 protected:
  // The profile path is set once per process, as start-up does; every test starts without the file.
  LoadWbToken() { std::filesystem::remove(vault::profile_file_path()); }

  void write_profile(const std::string& text) { quillon::testing::write_text(vault::profile_file_path(), text); }

  // Keeps the app_log events alone and decodes their payloads, which are JSON strings, so the
  // result compares with plain text.
  std::vector<std::string> log_lines() const {
    std::vector<std::string> lines;
    for (const auto& event : harness_.events()) {
      if (event.name == "app_log") lines.push_back(json::read<std::string>(event.payload, json::Use::stored_data).value());
    }
    return lines;
  }

  testing::InvokeHarness harness_;
};

TEST_F(LoadWbToken, FirstSellersConnectionDecides) {
  struct Case {
    std::string name;
    std::string profile;
    // Either the token or the error text, so one comparison covers both outcomes.
    std::expected<std::string, std::string> result;
  };
  const std::string not_found = "Токен Wildberries не найден в профиле";
  // An empty or inactive connection still counts as found and its token is returned as it stands.
  // A second seller's token does not help when the first seller has none.
  const std::vector<Case> cases{
      {"empty token", profile({seller("a", connection("wildberries", "", true))}), std::string{}},
      {"inactive connection", profile({seller("a", connection("wildberries", "T", false))}), std::string{"T"}},
      {"only the second seller has it",
       profile({seller("a", connection("ozon", "O", true)), seller("b", connection("wildberries", "T", true))}),
       std::unexpected(not_found)},
      {"no seller", profile({}), std::unexpected(not_found)},
  };
  for (const Case& c : cases) {
    // A fresh harness per case instead of the fixture's, so the lines of earlier cases are not
    // among the events compared.
    testing::InvokeHarness harness;
    write_profile(c.profile);
    // Read before the call, to show afterwards that loading did not rewrite the file.
    const auto before = quillon::testing::read_text(vault::profile_file_path());
    EXPECT_EQ(load_wb_token(harness.app()), c.result) << c.name;
    std::vector<std::string> expected_lines{"ℹ️  Загрузка профиля пользователя..."};
    // The logged line is the returned error with a cross in front, and it follows the loading
    // line.
    if (!c.result) expected_lines.push_back("❌ " + not_found);
    std::vector<std::string> lines;
    // Takes the events whatever their name, unlike log_lines(), so an extra event of another kind
    // fails the case as well.
    for (const auto& event : harness.events()) {
      lines.push_back(json::read<std::string>(event.payload, json::Use::stored_data).value());
    }
    EXPECT_EQ(lines, expected_lines) << c.name;
    EXPECT_EQ(quillon::testing::read_text(vault::profile_file_path()), before) << c.name;
  }
}

// Needs no setup: the fixture's constructor has already removed the file.
TEST_F(LoadWbToken, MissingProfileFileIsTheProfileErrorWithoutAnErrorLine) {
  const auto token = load_wb_token(harness_.app());
  ASSERT_FALSE(token.has_value());
  EXPECT_TRUE(token.error().starts_with("Ошибка загрузки профиля: ❌ Файл профиля не найден: ")) << token.error();
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"ℹ️  Загрузка профиля пользователя..."}));
  // The lookup reports a reason instead of a text, which lets a caller tell an unreadable profile
  // from a profile without the token.
  EXPECT_EQ(lookup_wb_token().error().reason, WbTokenMissing::Reason::profile_unreadable);
}

// Both lookups run in one process, so a token cached by the first would come back as OLD from the
// second.
TEST_F(LoadWbToken, ReadsTheFileAgainOnEveryCall) {
  write_profile(profile({seller("a", connection("wildberries", "OLD", true))}));
  EXPECT_EQ(lookup_wb_token(), std::string{"OLD"});
  write_profile(profile({seller("a", connection("wildberries", "NEW", true))}));
  EXPECT_EQ(lookup_wb_token(), std::string{"NEW"});
}

TEST_F(LoadWbToken, TheCommandsFormWordsTheMissingTokenWithoutALine) {
  const std::string missing = "Токен Wildberries не найден. Подключите кабинет на странице «Синхронизация».";
  // Must come before the first write_profile, while the file is still absent.
  EXPECT_TRUE(require_wb_token().error().starts_with("Ошибка загрузки профиля: ❌ Файл профиля не найден: "));
  write_profile(profile({}));
  EXPECT_EQ(require_wb_token(), std::unexpected(missing));
  write_profile(profile({seller("a", connection("ozon", "O", true)), seller("b", connection("wildberries", "T", true))}));
  // The same rule as for load_wb_token: the first seller decides, even though the second holds a
  // token.
  EXPECT_EQ(require_wb_token(), std::unexpected(missing));
  write_profile(profile({seller("a", connection("wildberries", "T", true))}));
  EXPECT_EQ(require_wb_token(), std::string{"T"});
  // Checked last, so it covers the failures and the success above alike.
  EXPECT_TRUE(log_lines().empty());
}

}  // namespace
}  // namespace quillon::app
