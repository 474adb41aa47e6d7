// The campaign-count answer: every answer its published schema allows, and the failures of the
// rest with the path they name.

#include "market/records/advertising/advert_counts.h"

#include <string>

#include <gtest/gtest.h>

#include "core/time/rfc3339.h"
#include "tests/market/records/published_variants.h"
#include "tests/market/records/record_fixtures.h"

namespace quillon::market {
namespace {

using testing::failure_of;
using testing::Variant;

// The argument is raw JSON and brings its own quotes. There is one group with one campaign, so the
// result of a bad time can be looked up at the front of each list.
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
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(counts->adverts[i].status, expected_status[i]);
  const AdvertListData& group = counts->adverts[1];
  EXPECT_EQ(group.type, 9);
  EXPECT_EQ(group.count, 2);
  ASSERT_EQ(group.advert_list.size(), 2u);
  EXPECT_EQ(group.advert_list[0].advertId, 6500443);
  EXPECT_EQ(group.advert_list[1].advertId, 7936341);
  // The time is optional; value() throws if it is absent, so the test fails with an exception and
  // does not read an empty optional.
  EXPECT_EQ(time::format_rfc3339_utc_z(counts->adverts[0].advert_list[0].changeTime.value()),
            "2023-05-10T09:12:52.676254Z");
}

TEST(AdvertsCountResponse, EveryPublishedAnswerReads) {
  // A seller without campaigns gets `adverts` null; every key of the answer may be left out.
  const auto held_at = [](const AdvertsCountResponse& counts, std::string_view path) -> std::string {
    // A null or absent `adverts` leaves no group to look at, so a default one stands in and the
    // code below need not index an empty list.
    const AdvertListData& group = counts.adverts.empty() ? AdvertListData{} : counts.adverts[0];
    if (path == "adverts") return std::to_string(counts.adverts.size()) + " groups";
    if (path == "all") return std::to_string(counts.all);
    if (path == "adverts.0.type") return std::to_string(group.type);
    if (path == "adverts.0.status") return std::to_string(group.status);
    if (path == "adverts.0.count") return std::to_string(group.count);
    if (path == "adverts.0.advert_list") return std::to_string(group.advert_list.size()) + " campaigns";
    // The paths that go into a campaign index the list without a check. They may be used only in
    // cases that leave the first group and its first campaign in place, as those in the table do.
    if (path == "adverts.0.advert_list.0.advertId") return std::to_string(group.advert_list[0].advertId);
    if (path == "adverts.0.advert_list.0.changeTime") {
      return group.advert_list[0].changeTime ? time::format_rfc3339_utc_z(*group.advert_list[0].changeTime) : "none";
    }
    // No case expects "?", so a path missing from this chain shows up as a failed comparison.
    return "?";
  };
  const std::string example = testing::wb_fixture("advert/adv.v1.promotion.count.json");
  // A key that is left out gives 0 for a number, an empty list for a list and no value for the
  // time. Null is accepted for `adverts` but not for `all`, which the next test shows to fail.
  const testing::VariantCase cases[] = {
      {"adverts", Variant::null, "0 groups"},
      {"adverts", Variant::absent, "0 groups"},
      {"all", Variant::absent, "0"},
      {"all", Variant::largest_exact, testing::largest_exact_text},
      {"adverts.0.type", Variant::absent, "0"},
      {"adverts.0.status", Variant::absent, "0"},
      {"adverts.0.count", Variant::absent, "0"},
      {"adverts.0.count", Variant::largest_exact, testing::largest_exact_text},
      {"adverts.0.advert_list", Variant::absent, "0 campaigns"},
      {"adverts.0.advert_list.0.advertId", Variant::absent, "0"},
      {"adverts.0.advert_list.0.advertId", Variant::largest_exact, testing::largest_exact_text},
      {"adverts.0.advert_list.0.changeTime", Variant::absent, "none"},
  };
  testing::expect_each_variant_reads(example, cases, read_adverts_count_response, held_at);
}

// A fault outside the lists fails the whole answer, while a fault inside a group or campaign costs
// only that element, and its list records the reason in left_out. The two tables below keep these
// outcomes apart.
TEST(AdvertsCountResponse, WhatItDoesNotTakeFailsWithItsPath) {
  EXPECT_TRUE(read_adverts_count_response(R"({"adverts":[],"all":0})").value().adverts.empty());
  EXPECT_TRUE(read_adverts_count_response("[[],0]").value().adverts.empty());
  // The array form may stop early, so an empty array is a full answer with no groups.
  EXPECT_TRUE(read_adverts_count_response("[]").value().adverts.empty());
  EXPECT_EQ(read_adverts_count_response(R"({"adverts":[[1,-1,0,[]]],"all":0})").value().adverts.front().status, -1);

  struct PathCase {
    std::string text;
    std::string error;
    std::string path;
  };
  // The path names the key where reading failed. It is empty when the answer itself has the wrong
  // type, because no key has been entered yet.
  const PathCase cases[] = {
      {R"({"adverts":[],"all":5.5})", "invalid type: floating point `5.5`, expected i64", "all"},
      {R"({"adverts":[],"all":null})", "invalid type: null, expected i64", "all"},
      {"5", "invalid type: integer `5`, expected struct AdvertsCountResponse", ""},
  };
  for (const auto& c : cases) {
    const auto read = read_adverts_count_response(c.text);
    EXPECT_EQ(failure_of(read), c.error) << c.text;
    // If the text reads after all, the comparison above has already failed, and there is no error
    // to ask for a path.
    if (!read) {
      EXPECT_EQ(read.error().path, c.path) << c.text;
    }
  }
  // A group, or a campaign of a group, that does not read is left out of its list, the other groups
  // read; the path is inside the element.
  const PathCase left_out_cases[] = {
      {R"({"adverts":[{"count":"x"}]})", "invalid type: string \"x\", expected i64", "count"},
      {R"({"adverts":[{},{"type":1,"status":9,"count":0,"advert_list":null}],"all":0})",
       "invalid type: null, expected a sequence", "advert_list"},
      {R"({"adverts":[{"type":1,"status":9.5,"count":0,"advert_list":[]}],"all":0})",
       "invalid type: floating point `9.5`, expected i64", "status"},
      {R"({"adverts":[[1,9,0,[[1,"2024-03-01T12:00:00Z",3]]]],"all":0})", "trailing characters", ""},
  };
  for (const auto& c : left_out_cases) {
    const auto read = read_adverts_count_response(c.text);
    // Stops the test here if the answer did not read, since the lines below use its lists.
    ASSERT_TRUE(read.has_value()) << c.text << ": " << read.error().text();
    const auto& groups = read->adverts.left_out;
    // With no group read there is no front group to ask for its campaigns, so this name refers to
    // the group list a second time; the count below then adds 0 to avoid counting that list twice.
    const auto& campaigns = read->adverts.empty() ? groups : read->adverts.front().advert_list.left_out;
    // Exactly one element must be left out over both levels. For `{"adverts":[{"count":"x"}]}`
    // that is 1 group + 0. For the campaign with a third element the group itself reads, so it is
    // 0 groups + 1 campaign.
    ASSERT_EQ(groups.size() + (read->adverts.empty() ? 0 : campaigns.size()), 1u) << c.text;
    // The count above makes sure that one of the two lists has an entry, so front() is valid
    // whichever is chosen.
    const json::ReadError& error = groups.empty() ? campaigns.front().error : groups.front().error;
    EXPECT_EQ(error.message, c.error) << c.text;
    // In the case with two groups the first, `{}`, reads with its defaults and the second is left
    // out; its path is "advert_list", without the "adverts.1" that would lead to it.
    EXPECT_EQ(error.path, c.path) << c.text;
  }
}

TEST(AdvertsCountResponse, AChangeTimeNeedsAZoneAndIsHeldInUtc) {
  struct Case {
    std::string text;
    std::string outcome;  // the instant read, or the failure of the campaign, which is left out
  };
  // The first three times are accepted and given back in UTC: 12:00 at +03:00 becomes 09:00Z, and
  // a space in place of the T makes no difference. The last has no zone and is refused.
  const Case cases[] = {
      {R"("2024-03-01 12:00:00Z")", "2024-03-01T12:00:00Z"},
      {R"("2024-03-01T12:00:00+03:00")", "2024-03-01T09:00:00Z"},
      {R"("2024-03-01T12:00:00.123456Z")", "2024-03-01T12:00:00.123456Z"},
      {R"("2024-03-01T12:00:00")", "premature end of input"},
  };
  for (const auto& c : cases) {
    const auto counts = read_adverts_count_response(campaign_with(c.text));
    ASSERT_TRUE(counts.has_value()) << c.text;
    // A time that does not read removes the campaign but not its group, so the front group is
    // there in every case.
    const auto& campaigns = counts->adverts.front().advert_list;
    // An empty list means that the single campaign was left out, and its record then holds the
    // message; otherwise the time was read and is formatted for the comparison.
    const std::string outcome = campaigns.empty() ? campaigns.left_out.front().error.message
                                                  : time::format_rfc3339_utc_z(campaigns.front().changeTime.value());
    EXPECT_EQ(outcome, c.outcome) << c.text;
  }
}

}  // namespace
}  // namespace quillon::market
