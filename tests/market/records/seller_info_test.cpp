/*
 * Pins how a seller record is read from JSON text: which keys may be left out, what order and form
 * they may take, and which bodies are refused. Two tests feed a published answer to
 * read_wb_seller_info, one of them through variants with a key removed, and the rest use literals.
 * The tests share no state. failure_of folds a result into one string, so accepted and refused
 * bodies fit in one table.
 */
#include "market/records/seller_info.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/market/records/fixture_file.h"
#include "tests/market/records/published_variants.h"

namespace quillon::market {
namespace {

std::string failure_of(std::string_view body) {
  const auto info = read_wb_seller_info(body);
  return info ? "read" : info.error().message;
}

TEST(WBSellerInfo, ReadsThePublishedAnswer) {
  const auto info = read_wb_seller_info(testing::wb_fixture("common/api.v1.seller-info.json"));
  ASSERT_TRUE(info.has_value()) << info.error().text();
  EXPECT_EQ(info->name, "ИП Кружинин В. Р.");
  EXPECT_EQ(info->sid, "e8923014-e233-47q8-898e-3cc86d67ea61");
  EXPECT_EQ(info->tradeMark, "Flax Store");
}

TEST(WBSellerInfo, EveryPublishedAnswerReads) {
  using testing::Variant;
  // An absent key reads as an empty string, which this turns into the word "empty" used in the
  // table below. A path other than "name" or "sid" falls through to tradeMark.
  const auto held_at = [](const WBSellerInfo& info, std::string_view path) {
    const std::string& text = path == "name" ? info.name : path == "sid" ? info.sid : info.tradeMark;
    return text.empty() ? std::string{"empty"} : text;
  };
  const testing::VariantCase cases[] = {
      {"name", Variant::absent, "empty"},
      {"sid", Variant::absent, "empty"},
      {"tradeMark", Variant::absent, "empty"},
  };
  testing::expect_each_variant_reads(testing::wb_fixture("common/api.v1.seller-info.json"), cases, read_wb_seller_info,
                                     held_at);
}

TEST(WBSellerInfo, ReadsKeysInAnyOrderAndSkipsOthers) {
  // The object under "x" has to be skipped with all its nesting, and the space and newline after
  // the last brace must not count as trailing characters.
  const auto info =
      read_wb_seller_info(R"({"tradeMark":"","x":{"a":[1,{"b":null}]},"sid":"s","name":"A"} )" "\n");
  ASSERT_TRUE(info.has_value()) << info.error().text();
  EXPECT_EQ(info->name, "A");
  EXPECT_EQ(info->sid, "s");
  EXPECT_EQ(info->tradeMark, "");
}

TEST(WBSellerInfo, ArrayFormHoldsTheFieldsInOrder) {
  const auto info = read_wb_seller_info(R"(["a","b","c"])");
  ASSERT_TRUE(info.has_value()) << info.error().text();
  EXPECT_EQ(info->name, "a");
  EXPECT_EQ(info->sid, "b");
  EXPECT_EQ(info->tradeMark, "c");
}

TEST(WBSellerInfo, FailuresNameTheFault) {
  // Leaving a value out is accepted but null is not: {} reads, while a null tradeMark fails. In
  // array form two values are enough, yet a fourth is refused even when it is null.
  const struct {
    std::string_view body;
    std::string_view message;
  } cases[] = {
      {R"(["a","b"])", "read"},  // the published answer may leave out any key
      {R"({"name":"A","sid":1,"tradeMark":""})", "invalid type: integer `1`, expected a string"},
      {R"({"name":"A","sid":"1","tradeMark":null})", "invalid type: null, expected a string"},
      {"{}", "read"},
      {R"({"name":"A","sid":"1"})", "read"},
      {R"(["a","b","c",null])", "trailing characters"},
      {R"({"name":"A","name":"A","sid":"1","tradeMark":""})", "read"},
      {R"({"name":"A","sid":"1","tradeMark":""} x)", "trailing characters"},
      {"null", "invalid type: null, expected struct WBSellerInfo"},
      {"", "EOF while parsing a value"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_of(c.body), c.message) << c.body;
}

}  // namespace
}  // namespace quillon::market
