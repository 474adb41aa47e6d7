// The full advertising statistics and the stored "wb_campaigns" list.

#include "market/records/advertising/full_stats.h"

#include <string>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "core/json/writer.h"
#include "core/time/rfc3339.h"
#include "tests/market/records/record_fixtures.h"

namespace quillon::market {
namespace {

using testing::Failure;
using testing::element_failure_of;

// Checks that campaign statistics survive the trip from the published answer to the stored list
// and back, and that malformed input fails with an exact text. The small builders below paste JSON
// fragments into an answer of one campaign, so a case can spoil one level (booster entry, day, app
// or product) while the rest stays valid. A campaign that does not read is left out of the list
// instead of failing the whole read, which is why failures are fetched with element_failure_of.
// The eleven figures here are shared by campaigns, days, apps and products.
const std::string figures =
    R"("atbs":1,"canceled":0,"clicks":2,"cpc":3,"cr":0,"ctr":1.5,"orders":0,"shks":0,"sum":4,"sum_price":0,"views":9)";

// `day` goes in as raw JSON, so a case may pass something that is no object at all, such as `[]`.
std::string campaign_with_day(const std::string& day) {
  return R"([{"advertId":1,)" + figures + R"(,"days":[)" + day + "]}]";
}

// `date` carries its own quotes, which lets a case pass a bare null. The day has no `apps`, so
// reading it also relies on that list being optional.
std::string day_dated(const std::string& date) {
  return "{" + figures + R"(,"date":)" + date + "}";
}

TEST(CampaignStat, ThePublishedAnswerIsWrittenWithEveryKeyOfEveryLevel) {
  const auto campaigns = read_campaign_stats(testing::wb_fixture("advert/adv.v3.fullstats.json"));
  ASSERT_TRUE(campaigns.has_value()) << campaigns.error().text();
  ASSERT_EQ(campaigns->size(), 2u);
  const std::string stored = write_campaign_stats(*campaigns);
  // Comparing the start is enough to go down through one booster list, day, app and product. It
  // pins the alphabetical key order and the number form: a whole double keeps its fraction, as in
  // `"cr":0.0`, while counts have none.
  EXPECT_TRUE(stored.starts_with(
      R"([{"advertId":22161678,"atbs":9,"boosterStats":[{"avg_position":24,"date":"2025-09-07","nm":221725278},)"
      R"({"avg_position":35,"date":"2025-09-08","nm":221725278}],"canceled":0,"clicks":139,"cpc":4.76,"cr":0.0,)"
      R"("ctr":10.12,"days":[{"apps":[{"appType":1,"atbs":0,"canceled":0,"clicks":1,"cpc":10.19,"cr":0.0,)"
      R"("ctr":4.76,"nms":[{"atbs":0,"canceled":0,"clicks":1,"cpc":10.19,"cr":0.0,"ctr":4.76,"name":"постер 2",)"
      R"("nmId":221725278,"orders":0,"shks":0,"sum":10.19,"sum_price":0.0,"views":21}],"orders":0,"shks":0,)"
      R"("sum":10.19,"sum_price":0.0,"views":21},)"))
      << stored;
  EXPECT_NE(stored.find(R"("ctr":9.57,"date":"2025-09-07T00:00:00Z","orders":0)"), std::string::npos);
  // An empty booster list is written as `[]`, not dropped.
  EXPECT_NE(stored.find(R"({"advertId":28449281,"atbs":1,"boosterStats":[],"canceled":0,)"), std::string::npos);

  const auto read_back = read_stored_campaign_stats(stored);
  ASSERT_TRUE(read_back.has_value()) << read_back.error().text();
  EXPECT_EQ(*read_back, *campaigns);
  // Equal records alone would not show a drift in the text, so the list is written again and
  // compared byte for byte.
  EXPECT_EQ(write_campaign_stats(*read_back), stored);
}

TEST(CampaignStat, ADayIsADateTimeKeptAsWritten) {
  struct Case {
    std::string text;
    std::string outcome;  // the text kept, or the failure of the campaign
  };
  // The day is checked as a date-time but held as it came: the half second, the lower-case `t` and
  // `utc`, and the space in place of `T` all stay. A date without a time runs out of input.
  const Case cases[] = {
      {R"("2024-05-01T00:00:00+03:00")", "2024-05-01T00:00:00+03:00"},
      {R"("2026-12-12T02:30:00.5+05:00")", "2026-12-12T02:30:00.5+05:00"},
      {R"("2024-05-01t00:00:00utc")", "2024-05-01t00:00:00utc"},
      {R"("2024-05-01 00:00:00Z")", "2024-05-01 00:00:00Z"},
      {R"("2024-05-01")", "premature end of input"},
      {"null", "invalid type: null, expected an RFC 3339 formatted date and time string"},
  };
  for (const auto& c : cases) {
    const auto campaigns = read_campaign_stats(campaign_with_day(day_dated(c.text)));
    ASSERT_TRUE(campaigns.has_value()) << c.text;
    // A bad day takes its whole campaign out and leaves the list empty, so emptiness has to be
    // tested before front() is used.
    const std::string outcome =
        campaigns->empty() ? element_failure_of(campaigns) : campaigns->front().days.front().date;
    EXPECT_EQ(outcome, c.outcome) << c.text;
  }
  const auto offset = read_campaign_stats(campaign_with_day(day_dated(R"("2024-05-01T00:00:00+03:00")")));
  ASSERT_TRUE(offset.has_value());
  // The offset is written back unchanged, with no conversion to UTC.
  EXPECT_NE(write_campaign_stats(*offset).find(R"("date":"2024-05-01T00:00:00+03:00")"), std::string::npos);
}

TEST(CampaignStat, ListsMayBeAbsentButNothingTakesNull) {
  const auto bare = read_campaign_stats(R"([{"advertId":1,)" + figures + "}]");
  ASSERT_TRUE(bare.has_value()) << bare.error().text();
  EXPECT_TRUE(bare->front().days.empty());
  EXPECT_TRUE(bare->front().boosterStats.empty());
  // A key given twice holds its later value.
  const auto repeated = read_campaign_stats(R"([{"advertId":1,)" + figures + R"(,"cpc":4}])");
  ASSERT_TRUE(repeated.has_value()) << repeated.error().text();
  // `figures` already holds `"cpc":3`, so the appended 4 has to win.
  EXPECT_EQ(repeated->front().cpc, 4.0);
  EXPECT_EQ(read_campaign_stats("[]").value(), std::vector<CampaignStat>{});

  // `app` and `day` are left open inside their last list. A case adds a product and closes the
  // rest itself: `}` product, `]` nms, `}` app, `]` apps, `}` day.
  const std::string app = R"({"appType":1,)" + figures + R"(,"nms":[)";
  const std::string day = "{" + figures + R"(,"date":"2024-05-01T00:00:00Z","apps":[)";
  // Keys match by exact case, so `nmID` does not count and `nmId` is reported missing. Counts
  // refuse a fraction, and an array in place of a day or booster entry must have its full length.
  // An empty product name is accepted, a null one is not.
  const Failure cases[] = {
      {R"([{"advertId":1,)" + figures + R"(,"days":null}])", "invalid type: null, expected a sequence"},
      {campaign_with_day("[]"), "invalid length 1, expected struct DayStat with 13 elements"},
      {R"([{"advertId":1,)" + figures + R"(,"boosterStats":[[1,"2024-05-01"]]}])",
       "invalid length 2, expected struct BoosterStat with 3 elements"},
      {R"([{"advertId":1,)" + figures + R"(,"boosterStats":[{"avg_position":3.5,"date":"d","nm":1}]}])",
       "invalid type: floating point `3.5`, expected i64"},
      {R"([{"advertId":1,)" + figures + R"(,"boosterStats":[{"avg_position":3,"date":20240501,"nm":1}]}])",
       "invalid type: integer `20240501`, expected a string"},
      {campaign_with_day(day + app + R"({"name":"n"}]}]})"), "missing field `atbs`"},
      {campaign_with_day(day + app + "{" + figures + R"(,"name":"n","nmID":5}]}]})"), "missing field `nmId`"},
      {campaign_with_day(day + app + "{" + figures + R"(,"name":null,"nmId":5}]}]})"),
       "invalid type: null, expected a string"},
      {campaign_with_day(day + app + "{" + figures + R"(,"name":"","nmId":5}]}]})"), "read"},
      {campaign_with_day(day + R"({"appType":1.5,)" + figures + "}]}"),
       "invalid type: floating point `1.5`, expected i64"},
      {R"([{"advertId":1,)" + figures + R"(,"views":9.5}])", "invalid type: floating point `9.5`, expected i64"},
  };
  for (const auto& c : cases) EXPECT_EQ(element_failure_of(read_campaign_stats(c.text)), c.error) << c.text;

  const auto whole_cpc = read_campaign_stats(campaign_with_day(day + app + "{" + figures + R"(,"name":"n","nmId":5}]}]})"));
  ASSERT_TRUE(whole_cpc.has_value()) << whole_cpc.error().text();
  // A whole number is accepted for a double, here at the deepest level: `"cpc":3` becomes 3.0.
  EXPECT_EQ(whole_cpc->front().days.front().apps.front().nms.front().cpc, 3.0);
}

TEST(CampaignStat, AProductIsWrittenWithItsThirteenKeysInOrder) {
  NmStat stat;
  stat.atbs = 1;
  stat.cpc = 3;
  stat.name = "постер \"2\"";
  stat.nmId = 221725278;
  stat.sum_price = 0.5;
  json::Writer writer;
  write_nm_stat(writer, stat);
  // Members not set above are still written with their defaults, 0 for counts and 0.0 for doubles,
  // and the quotes inside the name are escaped. finish() is called on the moved writer, so the
  // writer must not be used after this.
  EXPECT_EQ(std::move(writer).finish().value(),
            R"({"atbs":1,"canceled":0,"clicks":0,"cpc":3.0,"cr":0.0,"ctr":0.0,"name":"постер \"2\"",)"
            R"("nmId":221725278,"orders":0,"shks":0,"sum":0.0,"sum_price":0.5,"views":0})");
}

}  // namespace
}  // namespace quillon::market
