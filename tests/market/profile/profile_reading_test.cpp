/*
 * Checks how the JSON text of a profile file becomes a ManagerProfile and which message a bad file
 * gives. The fixture writes each text to the profile path and loads it from there, so a case
 * passes through file reading as well as parsing. Small builders wrap the part under test in the
 * outer JSON it needs, and failure() cuts off the shared display prefix so that the tables hold
 * only the reader's own words. The last test covers files that fail before parsing, which carry
 * other prefixes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "market/profile/profile_file.h"
#include "tests/market/profile/profile_test_support.h"

namespace quillon::market::testing {
namespace {

using namespace std::chrono;

constexpr char parse_prefix[] = "❌ Ошибка при разборе данных профиля: ";

class ProfileReading : public ProfileFolder {
 protected:
  std::expected<ManagerProfile, ProfileError> load(const std::string& text) {
    write(text);
    return load_profile({.path = path(), .auto_save = true});
  }

  // The reader's message of a failed load (after the display prefix).
  std::string failure(const std::string& text) {
    const auto profile = load(text);
    // A text that loads after all gives "(read)", which matches none of the expected messages, so
    // the case fails by comparison and error() is not called on a success.
    if (profile) return "(read)";
    const std::string shown = display_text(profile.error());
    EXPECT_TRUE(shown.starts_with(parse_prefix)) << shown;
    // The size of the prefix is counted in bytes, as substr counts, so the cut is exact although
    // the prefix is mostly Cyrillic.
    return shown.substr(std::string_view{parse_prefix}.size());
  }

  // The argument goes in as raw JSON, so a case can pass an object, an array or broken text.
  static std::string with_seller(const std::string& seller) { return R"({"sellers":[)" + seller + "]}"; }
  // An argument X ends up as
  // {"sellers":[{"id":"s1","name":"N","marketplaces":{"wildberries":X}}]}, so every part except X
  // is valid.
  static std::string with_connection(const std::string& connection) {
    return with_seller(R"({"id":"s1","name":"N","marketplaces":{"wildberries":)" + connection + "}}");
  }
};

TEST_F(ProfileReading, SpreadsheetIdIsOptional) {
  // A missing key and a null both read as no value. The settings are not part of the JSON: they
  // come from the config given to load_profile.
  for (const char* text : {R"({"sellers":[]})", R"({"sellers":[],"spreadsheet_id":null})"}) {
    const auto profile = load(text);
    ASSERT_TRUE(profile.has_value()) << text;
    EXPECT_TRUE(profile->sellers.empty());
    EXPECT_EQ(profile->spreadsheet_id, std::nullopt);
    EXPECT_EQ(profile->settings.path, path());
  }
  const auto empty_id = load(R"({"sellers":[],"spreadsheet_id":""})");
  ASSERT_TRUE(empty_id.has_value());
  EXPECT_EQ(empty_id->spreadsheet_id, std::optional<std::string>{""});
}

TEST_F(ProfileReading, FailuresNameTheFaultWithItsPosition) {
  // A struct may also be written as an array: too few elements give "invalid length", too many
  // give "trailing characters". Keys are matched with their case, so "Token" does not count as
  // `token`. An unknown key is passed over, yet its value must still be valid JSON, which is why
  // `[1,}` fails. A leading byte order mark is not skipped and fails at column 1.
  const struct {
    std::string text;
    std::string message;  // the start of the reader's message
  } cases[] = {
      {"{}", "missing field `sellers` at line 1 column "},
      {R"({"sellers":null})", "invalid type: null, expected "},
      {"null", "invalid type: null, expected struct ManagerProfile at line 1 column "},
      {R"({"sellers":[],"spreadsheet_id":null,"spreadsheet_id":"x"})", "duplicate field `spreadsheet_id` at line 1"},
      {with_seller(R"(["s1","N"])"), "invalid length 2, expected struct Seller with 3 elements at line 1"},
      {with_seller(R"(["s1","N",{},1])"), "trailing characters at line 1"},
      {with_seller(R"({"marketplaces":{}})"), "missing field `id` at line 1"},
      {with_seller(R"({"id":"s1","name":"N"})"), "missing field `marketplaces` at line 1"},
      {with_seller(R"({"id":1,"name":"N","marketplaces":{}})"), "invalid type: integer `1`, expected a string"},
      {with_connection(R"(["T",null,true])"),
       "invalid length 3, expected struct MarketplaceConnection with 4 elements at line 1"},
      {with_connection(R"({"token":"T","last_validated":"2025-03-12T10:00:00","active":true,"additional_params":{}})"),
       "premature end of input"},
      {with_connection(R"({"Token":"T","active":true,"additional_params":{}})"), "missing field `token` at line 1"},
      {with_connection(R"({"token":"T","active":"true","additional_params":{}})"), "invalid type: string \"true\""},
      {with_connection(R"({"token":"T","active":true,"additional_params":{"k":5}})"), "invalid type: integer `5`"},
      {with_seller(R"({"id":"s1","name":"N","marketplaces":{},"extra":{"x":[1,}})"), "expected value at line 1"},
      {"\xEF\xBB\xBF{\"sellers\":[]}", "expected value at line 1 column 1"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"  \n ", "EOF while parsing a value at line 2"},
      {R"({"sellers":[]} x)", "trailing characters at line 1 column 16"},
  };
  // Only the start of each message is compared, so a case can stop before the column. Where it is
  // given it can be counted: in `{"sellers":[]} x` the object takes columns 1 to 14 and the space
  // 15, which puts the stray x at 16.
  for (const auto& c : cases) {
    const std::string message = failure(c.text);
    EXPECT_TRUE(message.starts_with(c.message)) << c.text << "\n  gave: " << message;
  }
}

TEST_F(ProfileReading, ArrayFormsReadLikeObjects) {
  // In array form the position decides the field, so the missing validation time has to be written
  // as null to keep its place; the object form can leave the key out.
  const auto arrays = load(with_seller(R"(["s1","N",{"wildberries":["T",null,true,{}]}])"));
  const auto objects = load(with_seller(
      R"({"id":"s1","name":"N","marketplaces":{"wildberries":{"token":"T","active":true,"additional_params":{}}}})"));
  ASSERT_TRUE(arrays.has_value()) << display_text(arrays.error());
  ASSERT_TRUE(objects.has_value()) << display_text(objects.error());
  EXPECT_EQ(*arrays, *objects);
  const MarketplaceConnection& connection = arrays->sellers.at(0).marketplaces.at("wildberries");
  EXPECT_TRUE(connection.active);
  EXPECT_EQ(connection.last_validated, std::nullopt);
}

TEST_F(ProfileReading, RepeatedMapKeysKeepTheLaterValue) {
  // Map keys may repeat and the later value wins, both for the connection and for its parameters.
  // A repeated struct field is an error instead, as the `spreadsheet_id` case of the failure table
  // shows. The unknown nested value is skipped without harm to the fields after it.
  const auto profile = load(with_seller(
      R"({"id":"s1","name":"N","unknown":{"deep":[1,{"x":null}]},"marketplaces":{)"
      R"("wildberries":{"token":"first","active":false,"additional_params":{}},)"
      R"("wildberries":{"token":"second","active":true,"additional_params":{"k":"a","k":"b"}}}})"));
  ASSERT_TRUE(profile.has_value()) << display_text(profile.error());
  const MarketplaceConnection& connection = profile->sellers.at(0).marketplaces.at("wildberries");
  EXPECT_EQ(connection.token, "second");
  EXPECT_EQ(connection.additional_params.at("k"), "b");
}

TEST_F(ProfileReading, ValidationTimeIsConvertedToUtc) {
  const auto profile = load(with_connection(
      R"({"token":"T","last_validated":"2025-03-12T13:00:00+03:00","active":true,"additional_params":{}})"));
  ASSERT_TRUE(profile.has_value()) << display_text(profile.error());
  // 13:00 at an offset of +03:00 is 10:00 in UTC.
  const time::UtcInstant expected = sys_days{year{2025} / 3 / 12} + 10h;
  EXPECT_EQ(profile->sellers.at(0).marketplaces.at("wildberries").last_validated, expected);
}

TEST_F(ProfileReading, FileThatCannotBeReadAsText) {
  const auto missing = load_profile({.path = (folder() / "absent.json").string(), .auto_save = true});
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(display_text(missing.error()), "❌ Файл профиля не найден: " + (folder() / "absent.json").string());

  // The byte FF cannot occur in UTF-8. The message has the prefix for reading, not the one for
  // parsing, although the JSON around the byte is well formed.
  const auto not_utf8 = load("{\"sellers\":[{\"id\":\"\xFF\",\"name\":\"N\",\"marketplaces\":{}}]}");
  ASSERT_FALSE(not_utf8.has_value());
  EXPECT_TRUE(display_text(not_utf8.error()).starts_with("❌ Ошибка чтения файла профиля: "));

  // A directory does exist at this path, so the failure is one of reading and not "file not
  // found".
  const auto folder_itself = load_profile({.path = folder().string(), .auto_save = true});
  ASSERT_FALSE(folder_itself.has_value());
  EXPECT_TRUE(display_text(folder_itself.error()).starts_with("❌ Ошибка чтения файла профиля: "));
}

}  // namespace
}  // namespace quillon::market::testing
