// The actions page's campaign ids on a small seller's whole vault, against the distinct ids of the
// period's whole statistics that the page read before, for a week, a month and the whole range.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/analytics/commands/table_reads.h"
#include "core/time/calendar_day.h"
#include "core/time/clock.h"
#include "tests/app/support/seller_vault_fixture.h"

namespace quillon::analytics {
namespace {

std::string days_ago(int days) {
  const time::Now now = time::active_clock().now();
  return time::format_day(time::day_of(now.utc, now.local_offset) - std::chrono::days(days));
}

TEST(SellerCampaignIds, TheIdsAreTheDistinctIdsOfThePeriodsStatisticsAscending) {
  auto& vault = app::test::small_seller_vault();
  ASSERT_TRUE(vault.state) << vault.error;
  for (const int days : {7, 30, vault.days + 1}) {
    const auto stats = get_campaign_stats(days_ago(days), days_ago(0), *vault.state);
    ASSERT_TRUE(stats) << stats.error();
    std::set<std::int64_t> distinct;
    for (const CampaignStatRow& row : *stats) distinct.insert(row.advert_id);
    ASSERT_FALSE(distinct.empty()) << days;
    const auto ids = get_campaign_ids(days_ago(days), days_ago(0), *vault.state);
    ASSERT_TRUE(ids) << ids.error();
    EXPECT_EQ(*ids, std::vector<std::int64_t>(distinct.begin(), distinct.end())) << days;
  }
}

}  // namespace
}  // namespace quillon::analytics
