// The campaign-count answer.

#include "market/records/advertising/advert_counts.h"

#include <string>

#include <gtest/gtest.h>

#include "core/time/rfc3339.h"
#include "tests/market/records/record_fixtures.h"

namespace quillon::market {
namespace {

using testing::Failure;
using testing::failure_of;

// The time goes in as raw JSON, so the caller supplies the quotes, or passes a bare null. The rest
// of the answer is valid, which leaves the time as the only possible cause of a failure.
std::string campaign_with(const std::string& change_time) {
  return R"({"adverts":[{"type":9,"status":9,"count":1,"advert_list":[{"advertId":1,"changeTime":)" + change_time +
         "}]}],\"all\":1}";
}

TEST(AdvertsCountResponse, TheFixtureGivesItsGroupsAndCampaigns) {
  const auto counts = read_adverts_count_response(testing::wb_fixture("advert/adv.v1.promotion.count.json"));
  ASSERT_TRUE(counts.has_value()) << counts.error().text();
  EXPECT_EQ(counts->all, 5);
  ASSERT_EQ(counts->adverts.size(), 4u);
  const int expected_status[] = {7, 9, 11, 8};
  // Groups stay in the order in which the answer lists them; they are not sorted by status.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(counts->adverts[i].status, expected_status[i]);
  const AdvertListData& group = counts->adverts[1];
  EXPECT_EQ(group.type, 9);
  EXPECT_EQ(group.count, 2);
  ASSERT_EQ(group.advert_list.size(), 2u);
  EXPECT_EQ(group.advert_list[0].advertId, 6500443);
  EXPECT_EQ(group.advert_list[1].advertId, 7936341);
  // The time keeps its microseconds: all six digits of .676254 come back.
  EXPECT_EQ(time::format_rfc3339_utc_z(counts->adverts[0].advert_list[0].changeTime), "2023-05-10T09:12:52.676254Z");
}

TEST(AdvertsCountResponse, EveryKeyIsRequiredAndNoneTakesNull) {
  EXPECT_TRUE(read_adverts_count_response(R"({"adverts":[],"all":0})").value().adverts.empty());
  // The array form goes by position: first the groups, then the total. In the next line
  // `[1,-1,0,[]]` is type, status, count and campaigns, so the status is -1, and a negative number
  // is accepted.
  EXPECT_TRUE(read_adverts_count_response("[[],0]").value().adverts.empty());
  EXPECT_EQ(read_adverts_count_response(R"({"adverts":[[1,-1,0,[]]],"all":0})").value().adverts.front().status, -1);

  // An integer written with a decimal point is refused even when it is whole, as 5.0 is. An array
  // that is too short gives "invalid length", and one that is too long "trailing characters": the
  // 3 after the campaign's time has no field to go to. A list must be present, and null does not
  // stand for an empty one.
  const Failure cases[] = {
      {"[]", "invalid length 0, expected struct AdvertsCountResponse with 2 elements"},
      {R"({"adverts":null,"all":0})", "invalid type: null, expected a sequence"},
      {R"({"adverts":[],"all":5.0})", "invalid type: floating point `5.0`, expected i64"},
      {R"({"adverts":[]})", "missing field `all`"},
      {R"({"adverts":[{"type":1,"status":9,"advert_list":[]}],"all":0})", "missing field `count`"},
      {R"({"adverts":[{"type":1,"status":9,"count":0,"advert_list":null}],"all":0})",
       "invalid type: null, expected a sequence"},
      {R"({"adverts":[{"type":1,"status":9.0,"count":0,"advert_list":[]}],"all":0})",
       "invalid type: floating point `9.0`, expected i64"},
      {R"({"adverts":[[1,9,0,[[1]]]],"all":0})", "invalid length 1, expected struct AdvertInfo with 2 elements"},
      {R"({"adverts":[[1,9,0,[[1,"2024-03-01T12:00:00Z",3]]]],"all":0})", "trailing characters"},
      {"5", "invalid type: integer `5`, expected struct AdvertsCountResponse"},
  };
  // The message is compared whole, so it must carry no position or other addition.
  for (const auto& c : cases) EXPECT_EQ(failure_of(read_adverts_count_response(c.text)), c.error) << c.text;
}

TEST(AdvertsCountResponse, AChangeTimeNeedsAZoneAndIsHeldInUtc) {
  struct Case {
    std::string text;
    std::string outcome;  // the instant read, or the failure
  };
  // A space may stand in place of the T. An offset is worked into the instant, so 12:00 at +03:00
  // is held as 09:00Z. Without a zone the text ends too early for the reader, which gives
  // "premature end of input".
  const Case cases[] = {
      {"null", "invalid type: null, expected an RFC 3339 formatted date and time string"},
      {R"("2024-03-01 12:00:00Z")", "2024-03-01T12:00:00Z"},
      {R"("2024-03-01T12:00:00+03:00")", "2024-03-01T09:00:00Z"},
      {R"("2024-03-01T12:00:00.123456Z")", "2024-03-01T12:00:00.123456Z"},
      {R"("2024-03-01T12:00:00")", "premature end of input"},
  };
  for (const auto& c : cases) {
    const auto counts = read_adverts_count_response(campaign_with(c.text));
    // One string holds either the time read or the failure message, so a single column of the
    // table covers both results.
    const std::string outcome =
        counts ? time::format_rfc3339_utc_z(counts->adverts.front().advert_list.front().changeTime)
               : counts.error().message;
    EXPECT_EQ(outcome, c.outcome) << c.text;
  }
}

}  // namespace
}  // namespace quillon::market
