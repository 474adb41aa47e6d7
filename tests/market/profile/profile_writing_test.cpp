/*
 * Checks the exact text that saving a profile writes, and that loading it gives the same profile
 * back. One test goes through the whole sequence of creating a profile, adding a seller and adding
 * a validated connection, on a fake clock, and compares the file, its permissions and the console
 * lines. The others build a profile in memory, save it to the fixture's path and look at single
 * points such as optional keys, time fractions and key order.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "core/time/fake_clock.h"
#include "market/profile/profile_file.h"
#include "market/profile/profile_operations.h"
#include "tests/market/profile/profile_test_support.h"

namespace quillon::market::testing {
namespace {

using namespace std::chrono;

const time::UtcInstant validated_at = sys_days{year{2025} / 3 / 12} + 10h + 123ms;

class ProfileWriting : public ProfileFolder {
 protected:
  ProfileConfig config() const { return {.path = path(), .auto_save = true}; }

  // Builds the profile without touching the disk. Its settings carry the path, which is how
  // save_profile knows where to write.
  ManagerProfile profile_with(std::optional<time::UtcInstant> last_validated) const {
    MarketplaceConnection connection = new_connection("T");
    connection.last_validated = last_validated;
    return ManagerProfile{
        .sellers = {Seller{.id = "s", .name = "N", .marketplaces = {{"wildberries", connection}}}},
        .spreadsheet_id = std::nullopt,
        .settings = config(),
    };
  }
};

TEST_F(ProfileWriting, TokenConnectionSequenceWritesThePrettyFile) {
  // The fake clock has to be in place before mark_validated runs, since the time in the expected
  // file, 10:00:00.123Z, is the one this clock holds.
  time::FakeClock clock{validated_at};
  const time::ScopedClock scoped{clock};

  auto profile = create_profile(config());
  ASSERT_TRUE(profile.has_value()) << display_text(profile.error());
  auto seller = get_or_create_seller(*profile, "Мой Магазин");
  ASSERT_TRUE(seller.has_value()) << display_text(seller.error());
  const std::string id = (*seller)->id;
  MarketplaceConnection connection = new_connection("T");
  mark_validated(connection);
  ASSERT_TRUE(add_marketplace_connection(*profile, id, "wildberries", connection).has_value());

  // The text is compared whole, so indentation, key order, the absent `spreadsheet_id` and the
  // lack of a final newline are all fixed here.
  EXPECT_EQ(read(), R"({
  "sellers": [
    {
      "id": "seller_мой_магазин",
      "name": "Мой Магазин",
      "marketplaces": {
        "wildberries": {
          "token": "T",
          "last_validated": "2025-03-12T10:00:00.123Z",
          "active": true,
          "additional_params": {}
        }
      }
    }
  ]
})");
  struct stat info{};
  ASSERT_EQ(::stat(path().c_str(), &info), 0);
  // The mask keeps just the permission bits. 0600 lets only the owner read and write the file,
  // which holds the token in plain text.
  EXPECT_EQ(info.st_mode & 0777, 0600);
  EXPECT_FALSE(std::filesystem::exists(path() + ".tmp"));

  const std::string saved = "✅ Профиль сохранен по адресу: " + path();
  // Three steps save the profile, so the saved line comes three times. For the seller and the
  // connection it stands before the step's own success line, because that line is printed only
  // after the save.
  EXPECT_EQ(out_lines(), (std::vector<std::string>{
                             saved,
                             "Продавец 'Мой Магазин' не найден, создаем новый профиль...",
                             saved,
                             "Профиль для 'Мой Магазин' успешно создан и сохранен.",
                             saved,
                             "✅ Добавлен connection к маркетпдэйсу 'wildberries' для селлера 'Мой Магазин'",
                         }));
}

TEST_F(ProfileWriting, KeysInOrderAndOptionalsAsDeclared) {
  // The two optional fields are written differently: without a value `spreadsheet_id` is left out,
  // while `last_validated` stays as an explicit null.
  ManagerProfile empty{.sellers = {}, .spreadsheet_id = std::nullopt, .settings = config()};
  ASSERT_TRUE(save_profile(empty).has_value());
  EXPECT_EQ(read(), "{\n  \"sellers\": []\n}");

  empty.spreadsheet_id = "sheet";
  ASSERT_TRUE(save_profile(empty).has_value());
  EXPECT_EQ(read(), "{\n  \"sellers\": [],\n  \"spreadsheet_id\": \"sheet\"\n}");

  ASSERT_TRUE(save_profile(profile_with(std::nullopt)).has_value());
  EXPECT_NE(read().find("\"last_validated\": null,"), std::string::npos);
}

TEST_F(ProfileWriting, FractionOfTheValidationTimeAsItNeeds) {
  // The fraction has no digits, three or six, as the time needs. 123400us does not fit in whole
  // milliseconds, so it is written as .123400, with its zeros, and not as .1234.
  const struct {
    time::UtcInstant at;
    const char* written;
  } cases[] = {
      {sys_days{year{2025} / 3 / 12} + 10h, "\"2025-03-12T10:00:00Z\""},
      {sys_days{year{2025} / 3 / 12} + 10h + 123400us, "\"2025-03-12T10:00:00.123400Z\""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(save_profile(profile_with(c.at)).has_value());
    EXPECT_NE(read().find(c.written), std::string::npos) << read();
  }
}

TEST_F(ProfileWriting, WrittenProfileReadsBackEqual) {
  ManagerProfile profile = profile_with(validated_at);
  // Seller "b" comes after "s" on purpose: sellers are a list and must keep their order, whereas
  // map entries are sorted when written.
  profile.sellers.push_back(Seller{.id = "b", .name = "Второй", .marketplaces = {}});
  profile.sellers[0].marketplaces["ozon"] = new_connection("O");
  profile.sellers[0].marketplaces["wildberries"].additional_params = {{"z", "1"}, {"a", "ё"}};
  profile.spreadsheet_id = "";
  ASSERT_TRUE(save_profile(profile).has_value());
  const auto loaded = load_profile(config());
  ASSERT_TRUE(loaded.has_value()) << display_text(loaded.error());
  EXPECT_EQ(*loaded, profile);
  // Map entries go out in ascending key order, so a save is reproducible.
  EXPECT_LT(read().find("\"ozon\""), read().find("\"wildberries\""));
  // A key that is missing gives npos, the largest value, so a lost first entry fails the
  // comparison too. The search text also shows that ё is written as itself and not as an escape.
  EXPECT_LT(read().find("\"a\": \"ё\""), read().find("\"z\": \"1\""));
}

}  // namespace
}  // namespace quillon::market::testing
