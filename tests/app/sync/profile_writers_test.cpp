// The profile's two writers, the token connection and the end of a synchronisation: a connection is
// refused while a run goes on, and side by side neither writes back what the other replaced.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "app/sync/run_guard.h"
#include "app/sync/texts.h"
#include "app/token/missing_categories.h"
#include "market/profile/profile_file.h"
#include "tests/app/sync/range_test_support.h"

namespace quillon::app::testing {
namespace {

class ProfileWriters : public RangeSyncTest {
 protected:
  static std::string profile_text() { return quillon::testing::read_text(vault::profile_file_path()); }

  // The "wildberries" connection of the profile's first seller as the file holds it now.
  static market::MarketplaceConnection stored_connection() {
    auto profile = market::load_profile({vault::profile_file_path_string(), false});
    EXPECT_TRUE(profile.has_value());
    if (!profile || profile->sellers.empty()) return {};
    return profile->sellers.front().marketplaces["wildberries"];
  }

};

std::size_t token_changes(const std::vector<RecordedEvent>& events) {
  return static_cast<std::size_t>(std::ranges::count(events, std::string{"token_changed"}, &RecordedEvent::name));
}

TEST_F(ProfileWriters, AConnectionWhileARunGoesOnIsRefusedAndChangesNothing) {
  auto guard = sync::SyncRunGuard::begin(*state_, "Синхронизация 2024-05-14 — 2024-05-14...");
  ASSERT_TRUE(guard.has_value());
  const std::string profile = profile_text();
  const std::string shown = harness_.invoke("get_status").body;
  const auto answer = harness_.invoke("connect_wildberries", R"({"token":"T"})");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.body, "Идёт синхронизация — подключить токен можно после её окончания или отмены.");
  EXPECT_EQ(profile_text(), profile);
  EXPECT_EQ(harness_.invoke("get_status").body, shown);
  EXPECT_TRUE(harness_.events().empty()) << "no line, no token_changed";
  EXPECT_TRUE(fake_->requests().empty());

  guard->end("✅ done", false);
  EXPECT_TRUE(harness_.invoke("connect_wildberries", R"({"token":"T"})").ok);
}

// The run's end starts as soon as the connection has checked its token, so that it meets the
// connection's store from either side; the new token stays in both orders.
TEST_F(ProfileWriters, TheEndOfARunBesideAConnectionNeverLosesTheNewToken) {
  const std::string old_profile =
      std::string{wb_profile_with_token}.replace(wb_profile_with_token.find("\"T\""), 3, "\"OLD\"");
  const std::vector<const TokenCategory*> missing{category_of_set(sync_texts::set_campaign_stats)};
  for (std::size_t round = 1; round <= 30; ++round) {
    SCOPED_TRACE(round);
    quillon::testing::write_text(vault::profile_file_path(), old_profile);
    std::thread run_end([&] {
      ASSERT_TRUE(harness_.event_sink().wait_until(
          [&](const std::vector<RecordedEvent>& events) { return token_changes(events) >= round; }));
      remember_missing_categories(*state_, "OLD", missing, {});
    });
    const auto answer = harness_.invoke("connect_wildberries", R"({"token":"T"})");
    run_end.join();
    ASSERT_TRUE(answer.ok) << answer.body;
    const market::MarketplaceConnection connection = stored_connection();
    EXPECT_EQ(connection.token, "T");
    EXPECT_EQ(missing_categories_of(connection), std::vector<std::string>{}) << "a new connection keeps none";
    EXPECT_EQ(status().wb_missing_categories, std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace quillon::app::testing
