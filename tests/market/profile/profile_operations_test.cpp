/*
 * Checks the operations that change a seller profile in memory and then save it: finding or
 * creating a seller, adding a marketplace connection, and the save itself. The tests that touch
 * the file start from a profile already written to the fixture's temporary folder. Several of them
 * keep the file's text from before an operation and compare it afterwards, to tell whether
 * anything was written. A failed save comes back as an error, leaves the old file alone and does
 * not undo the change in memory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "market/profile/profile_file.h"
#include "market/profile/profile_operations.h"
#include "market/profile/seller_id.h"
#include "tests/market/profile/profile_test_support.h"

namespace quillon::market::testing {
namespace {

class ProfileOperations : public ProfileFolder {
 protected:
  // The profile is on disk when this returns, so a test can call read() at once. EXPECT is used
  // because a fatal ASSERT works only in functions that return void.
  ManagerProfile created() {
    auto profile = create_profile({.path = path(), .auto_save = true});
    EXPECT_TRUE(profile.has_value());
    return std::move(*profile);
  }
};

TEST_F(ProfileOperations, SellerIdFromTheNameLowerCased) {
  EXPECT_EQ(seller_id_for("Мой Магазин"), "seller_мой_магазин");
  EXPECT_EQ(seller_id_for("ЁЖ Ω\tx"), "seller_ёж_ω\tx");
  // Lower-casing goes beyond ASCII, and a sigma at the end of a word becomes ς, elsewhere σ. Each
  // space gives its own underscore, so two spaces give two; the tab in the case above is kept as
  // it is.
  EXPECT_EQ(seller_id_for("ÀÉÎ Straße  ΣΑΣ"), "seller_àéî_straße__σας");
  EXPECT_EQ(seller_id_for(""), "seller_");
}

TEST_F(ProfileOperations, ExistingSellerIsFoundWithoutSaving) {
  ManagerProfile profile = created();
  ASSERT_TRUE(get_or_create_seller(profile, "Мой Магазин").has_value());
  const std::string before = read();
  const auto lines_before = out_lines().size();
  // Setting the write time back to the epoch of the file clock reveals even a save that writes the
  // same bytes, which comparing the text alone would miss.
  std::filesystem::last_write_time(path(), std::filesystem::file_time_type{});

  // Both spellings lower-case to the same id, seller_мой_магазин, so the existing seller is
  // returned and keeps the name it was created with.
  const auto again = get_or_create_seller(profile, "мой магазин");
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ((*again)->name, "Мой Магазин");
  EXPECT_EQ(profile.sellers.size(), 1u);
  EXPECT_EQ(out_lines().size(), lines_before);
  EXPECT_EQ(std::filesystem::last_write_time(path()), std::filesystem::file_time_type{});
  EXPECT_EQ(read(), before);
}

TEST_F(ProfileOperations, ConnectionToUnknownSellerChangesNothing) {
  ManagerProfile profile = created();
  const std::string before = read();
  const auto added = add_marketplace_connection(profile, "seller_x", "wildberries", new_connection("T"));
  ASSERT_FALSE(added.has_value());
  EXPECT_EQ(display_text(added.error()), "❌ Селлер не существует: seller_x");
  EXPECT_EQ(read(), before);
}

TEST_F(ProfileOperations, SecondConnectionReplacesTheFirst) {
  ManagerProfile profile = created();
  const std::string id = (*get_or_create_seller(profile, "N"))->id;
  ASSERT_TRUE(add_marketplace_connection(profile, id, "wildberries", new_connection("first")).has_value());
  ASSERT_TRUE(add_marketplace_connection(profile, id, "wildberries", new_connection("second")).has_value());
  const auto loaded = load_profile({.path = path(), .auto_save = true});
  ASSERT_TRUE(loaded.has_value());
  // The profile is loaded again from disk, so this shows that the replacement was saved and not
  // only made in memory.
  ASSERT_EQ(loaded->sellers.at(0).marketplaces.size(), 1u);
  EXPECT_EQ(get_marketplace_connection(loaded->sellers.at(0), "wildberries")->token, "second");
  // Marketplace names are matched with their case, and a name that is not there gives a null
  // pointer.
  EXPECT_EQ(get_marketplace_connection(loaded->sellers.at(0), "Wildberries"), nullptr);
}

TEST_F(ProfileOperations, FailedSaveLeavesThePreviousFile) {
  ManagerProfile profile = created();
  const std::string id = (*get_or_create_seller(profile, "N"))->id;
  const std::string before = read();

  // A path below a regular file cannot be written.
  ManagerProfile elsewhere = profile;
  elsewhere.settings.path = path() + "/user_profile.json";
  const auto saved = save_profile(elsewhere);
  ASSERT_FALSE(saved.has_value());
  EXPECT_TRUE(display_text(saved.error()).starts_with("❌ Не удалось сохранить профиль: ")) << display_text(saved.error());

  const auto created_seller = get_or_create_seller(elsewhere, "Другой");
  ASSERT_FALSE(created_seller.has_value());
  // The save prefix appears twice because the error of the inner save is quoted whole inside the
  // error of adding the seller.
  EXPECT_TRUE(display_text(created_seller.error())
                  .starts_with("❌ Не удалось сохранить профиль: Не удалось сохранить профиль после добавления "
                               "нового продавца: ❌ Не удалось сохранить профиль: "))
      << display_text(created_seller.error());
  // The two are "N", copied along with the profile, and the new "Другой".
  EXPECT_EQ(elsewhere.sellers.size(), 2u);  // the change stays in memory

  // Here the file exists and stays byte-identical when its replacement cannot be written.
  const std::filesystem::path blocked = path() + ".tmp";
  // A save first writes its replacement under this .tmp name. A directory there cannot be opened
  // as a file, and the folder inside it keeps it from being removed as an empty directory.
  std::filesystem::create_directory(blocked);
  std::filesystem::create_directory(blocked / "keep");
  const auto replaced = add_marketplace_connection(profile, id, "wildberries", new_connection("T"));
  ASSERT_FALSE(replaced.has_value());
  EXPECT_TRUE(display_text(replaced.error()).starts_with("❌ Не удалось сохранить профиль: "));
  EXPECT_EQ(read(), before);
}

}  // namespace
}  // namespace quillon::market::testing
