// What a compliance refresh of a period notes in the sync log: the days both pairs of its period
// reach whole, once no download failed; the penalties tab vouches for these days only.

#include "app/sync/compliance_refresh.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/records/sync_gaps.h"
#include "tests/app/compliance/compliance_test_support.h"

namespace quillon::compliance::testing {
namespace {

TEST(RefreshedDays, AreTheDaysBothPairsReachWhole) {
  struct Case {
    std::string name;
    std::string from_iso, to_iso, from_ymd, to_ymd;
    std::optional<std::pair<std::string, std::string>> days;
  };
  const std::vector<Case> cases{
      {"midnight to the midnight after the last date", "2025-05-10T00:00:00Z", "2025-05-13T00:00:00Z", "2025-05-10",
       "2025-05-12", std::pair{"2025-05-10", "2025-05-12"}},
      {"the date-times end at the last date's midnight", "2025-05-10T00:00:00Z", "2025-05-12T00:00:00Z", "2025-05-10",
       "2025-05-12", std::pair{"2025-05-10", "2025-05-11"}},
      {"the date-times start inside the first day", "2025-05-10T08:00:00Z", "2025-05-13T00:00:00Z", "2025-05-10",
       "2025-05-12", std::pair{"2025-05-11", "2025-05-12"}},
      {"the dates end before the date-times", "2025-05-10T00:00:00Z", "2025-05-20T00:00:00Z", "2025-05-10",
       "2025-05-11", std::pair{"2025-05-10", "2025-05-11"}},
      {"one day", "2025-05-10T00:00:00Z", "2025-05-11T00:00:00Z", "2025-05-10", "2025-05-10",
       std::pair{"2025-05-10", "2025-05-10"}},
      {"no whole day", "2025-05-10T00:00:00Z", "2025-05-10T23:00:00Z", "2025-05-10", "2025-05-10", std::nullopt},
      {"a date that does not read", "2025-05-10T00:00:00Z", "2025-05-13T00:00:00Z", "10.05.2025", "2025-05-12",
       std::nullopt},
      {"a date-time that does not read", "2025-05-10", "2025-05-13T00:00:00Z", "2025-05-10", "2025-05-12",
       std::nullopt},
  };
  for (const Case& c : cases) {
    const auto days = sync::refreshed_days(c.from_iso, c.to_iso, c.from_ymd, c.to_ymd);
    std::optional<std::pair<std::string, std::string>> texts;
    if (days) texts = std::pair{time::format_day(days->first), time::format_day(days->second)};
    EXPECT_EQ(texts, c.days) << c.name;
  }
}

class ComplianceRefresh : public ComplianceTest {
 protected:
  app::SyncGaps gaps() {
    const auto answer = call("get_sync_gaps");
    EXPECT_TRUE(answer.ok) << answer.body;
    return json::read<app::SyncGaps>(answer.body, json::Use::stored_data).value();
  }

  std::vector<std::string> logged() {
    return rows("SELECT status || '|' || date_from || '|' || (date_to IS NULL) || '|' || passes FROM sync_log "
         "ORDER BY id");
  }

  static std::vector<std::string> days(const std::string& first, int count) {
    std::vector<std::string> texts;
    for (time::CalendarDay day = time::parse_day(first).value(); static_cast<int>(texts.size()) < count;
         day += std::chrono::days{1}) {
      texts.push_back(time::format_day(day));
    }
    return texts;
  }
};

TEST_F(ComplianceRefresh, ARunWithEveryDownloadNotesItsDaysAndSettlesWhatTheyOwed) {
  // A single day's run that stopped before its pass.
  run("INSERT INTO sync_log (started_at, finished_at, status, message, date_from, date_to, passes) "
      "VALUES ('x', 'x', 'cancelled', 'x', '2025-05-11', '2025-05-11', '{\"owed\":[\"compliance\"]}')");
  ASSERT_EQ(gaps().compliance_owed_days, (std::vector<std::string>{"2025-05-11"}));
  const auto answer =
      call("sync_compliance_now", R"({"dateFromIso":"2025-05-10T00:00:00Z","dateToIso":"2025-05-13T00:00:00Z",)"
                                  R"("dateFromYmd":"2025-05-10","dateToYmd":"2025-05-12"})");
  ASSERT_TRUE(answer.ok) << answer.body;
  const app::SyncGaps after = gaps();
  EXPECT_EQ(after.compliance_fetched_days, days("2025-05-10", 3));
  EXPECT_TRUE(after.compliance_owed_days.empty());
  EXPECT_EQ(logged().back(), R"(compliance|2025-05-10|1|{"had":["compliance"],"through":"2025-05-12"})");
  // No synchronisation: it covers no day and is no last sync.
  EXPECT_FALSE(after.coverage_from.has_value());
  EXPECT_EQ(integer("SELECT count(*) FROM sync_log WHERE status = 'success'"), 0);
}

TEST_F(ComplianceRefresh, TheDefaultPeriodNotesTheDaysItsDateTimesReachWhole) {
  ASSERT_TRUE(call("sync_compliance_now", default_period).ok);
  EXPECT_EQ(gaps().compliance_fetched_days, days("2025-05-01", 60));
}

TEST_F(ComplianceRefresh, ARunThatLostADownloadNotesNothing) {
  script(R"({"method":"GET","role":"analytics","path":"/api/analytics/v1/deductions","answers":[{"status":400,"body":"no","repeat":2}]})");
  const auto answer = call("sync_compliance_now", default_period);
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_TRUE(gaps().compliance_fetched_days.empty());
  EXPECT_TRUE(logged().empty());
}

}  // namespace
}  // namespace quillon::compliance::testing
