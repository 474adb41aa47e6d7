// The status record at start, from the vault's profile file.

#include <gtest/gtest.h>

#include <fstream>

#include "app/initial_status.h"
#include "app/spreadsheet_id.h"
#include "core/json/json.h"
#include "vault/vault_layout.h"

namespace quillon::app {
namespace {

namespace fs = std::filesystem;

// The profile path is set once per process, as start-up does: every test writes the same file.
fs::path profile_file() { return vault::profile_file_path(); }

// The temporary stream truncates the old file and closes at the end of the statement, so the text
// is written out before the next call reads it. Binary mode keeps the bytes as given.
void write_profile(const std::string& text) { std::ofstream(profile_file(), std::ios::binary) << text; }

// connections is spliced in as raw members of the marketplaces object, so seller("a", "") gives a
// seller with id seller_a, name a and no marketplaces.
std::string seller(const std::string& name, const std::string& connections) {
  return R"({"id":"seller_)" + name + R"(","name":")" + name + R"(","marketplaces":{)" + connections + "}}";
}
const std::string wb_validated =
    R"("wildberries":{"token":"t","last_validated":"2024-03-05T10:07:09Z","active":true,"additional_params":{}})";
const std::string wb_unvalidated =
    R"("wildberries":{"token":"t","last_validated":null,"active":false,"additional_params":{}})";

// spreadsheet is raw JSON text, so a string value must bring its own quotes, while the default
// writes a null.
std::string profile(const std::string& sellers, const std::string& spreadsheet = "null") {
  return R"({"sellers":[)" + sellers + R"(],"spreadsheet_id":)" + spreadsheet + "}";
}

struct StatusCase {
  std::string file;
  std::string status_json;
};

// A seller without a wildberries entry is passed over, so the first case names b. In the second
// case a has an unvalidated entry: the name and the null date come from a, yet
// wildberries_connected is true. The message does not wait for Google, since the first case
// reports all connections ready with google_connected false.
TEST(InitialStatus, FromTheProfileFile) {
  const StatusCase cases[] = {
      {profile(seller("a", "") + "," + seller("b", wb_validated)),
       R"({"google_connected":false,"wildberries_connected":true,"last_sync":null,"message":"✅ Все подключения готовы",)"
       R"("is_syncing":false,"wb_seller_name":"b","wb_token_last_validated":"2024-03-05 10:07:09"})"},
      {profile(seller("a", wb_unvalidated) + "," + seller("b", wb_validated), "\"\""),
       R"({"google_connected":true,"wildberries_connected":true,"last_sync":null,"message":"✅ Все подключения готовы",)"
       R"("is_syncing":false,"wb_seller_name":"a","wb_token_last_validated":null})"},
      {"not json",
       R"({"google_connected":false,"wildberries_connected":false,"last_sync":null,)"
       R"("message":"Ожидание подключения: wildberries","is_syncing":false,"wb_seller_name":null,)"
       R"("wb_token_last_validated":null})"},
  };
  for (const StatusCase& c : cases) {
    write_profile(c.file);
    // The whole JSON text is compared, so the order of the members is fixed by this test as well
    // as their values.
    EXPECT_EQ(json::write(initial_status(std::nullopt)).value(), c.status_json) << c.file;
  }
}

TEST(InitialStatus, KeepsTheLastSyncGiven) {
  write_profile(profile(""));
  EXPECT_EQ(initial_status("2024-05-01 10:00:00").last_sync, "2024-05-01 10:00:00");
}

// Only a missing file and unparseable text have errors of their own. An absent member, a null, a
// number and an array at the root all count as an id that is not configured.
TEST(ReadSpreadsheetId, AnswersOfEachFileShape) {
  const std::pair<std::optional<std::string>, std::expected<std::string, std::string>> cases[] = {
      {std::nullopt, std::unexpected("Профиль пользователя не найден")},
      {"{", std::unexpected("Ошибка чтения профиля")},
      {"{}", std::unexpected("Google Sheets ID не настроен")},
      {R"({"spreadsheet_id":null})", std::unexpected("Google Sheets ID не настроен")},
      {R"({"spreadsheet_id":5})", std::unexpected("Google Sheets ID не настроен")},
      {R"([{"spreadsheet_id":"x"}])", std::unexpected("Google Sheets ID не настроен")},
      {R"({"spreadsheet_id":""})", ""},
      {R"({"spreadsheet_id":"1AbC"})", "1AbC"},
  };
  for (const auto& [file, expected] : cases) {
    // Earlier cases and tests leave the shared file behind, so it must go before the case without
    // a file. When there is nothing to delete, remove returns false and does not throw.
    fs::remove(profile_file());
    if (file) write_profile(*file);
    EXPECT_EQ(read_spreadsheet_id(), expected) << file.value_or("(no file)");
  }
}

}  // namespace
}  // namespace quillon::app
