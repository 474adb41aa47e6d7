// get_realtime_today through the dispatcher against the fake marketplace with the store tests' fake
// clock: the requests of a first call in three zones, the answer's keys, the cache's 239 seconds,
// the stale answer when the orders fail, the failures that end the call and today's advertising.

#include "app/realtime/realtime_command.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <expected>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "core/json/json.h"
#include "core/time/calendar_day.h"
#include "market/wb/hosts.h"
#include "tests/app/commands/command_test_support.h"
#include "tests/app/realtime/realtime_test_support.h"
#include "tests/fakes/fake_wb/fake_wb.h"

namespace quillon::app {
namespace {

using std::chrono::seconds;

// This is the path as the fake records it, with the role in front. Scripts name the role and the
// rest of the path apart, so the two spellings must be kept in step.
constexpr std::string_view orders_path = "/statistics/api/v1/supplier/orders";
const std::string pause_note = "Real-time на паузе — WB API недоступен, показаны последние данные";
const std::string both_warnings =
    "Для 1 SKU не задана себестоимость — прогноз прибыли неполный · Для 1 SKU мало истории — buyout взят средний "
    "по кабинету";

// The defaults, article 7 at 1000 roubles, make the expected figures easy to follow: one such
// order today is a turnover of 1000.
std::string order_line(std::string_view date, std::int64_t nm_id = 7, double price = 1000, bool cancelled = false) {
  return fmt::format(R"({{"date":"{}","nmId":{},"subject":"Платья","priceWithDisc":{},"isCancel":{}}})", date, nm_id,
                     price, cancelled);
}

// One campaign's totals as the full statistics answer them.
std::string campaign(double sum, std::int64_t views, std::int64_t clicks) {
  // The format follows the order of the JSON keys, so the arguments go in as clicks, sum, views,
  // unlike the parameters.
  return fmt::format(R"({{"advertId":1,"atbs":0,"canceled":0,"clicks":{},"cpc":0,"cr":0,"ctr":0,"orders":0,)"
                     R"("shks":0,"sum":{},"sum_price":0,"views":{},"days":[]}})",
                     clicks, sum, views);
}

class RealtimeCommand : public test::CommandTest {
 protected:
  // The token has to be in the profile before a call, or the command refuses without asking the
  // marketplace anything.
  RealtimeCommand() { test::write_vault_profile(test::profile_with_token); }

  // The local day `offset` days from the clock's local today, with `clock` after a "T" when given.
  std::string day(int offset, std::string_view clock_time = "") {
    const time::Now now = time::active_clock().now();
    std::string text = time::format_day(time::day_of(now.utc, now.local_offset) + std::chrono::days{offset});
    return clock_time.empty() ? text : text + "T" + std::string(clock_time);
  }
  // One script gives the same answer repeat times and is then used up, after which the route
  // answers from its own fixture. Tests that call again without a new script rely on that.
  void answer(std::string_view role, std::string_view path, std::uint32_t status, std::string body,
              std::uint32_t repeat = 1) {
    fakes::FakeScript script{.method = "GET", .role = std::string(role), .path = std::string(path), .query = {},
                             .answers = {}};
    script.answers.push_back({.status = status, .body = std::move(body), .repeat = repeat});
    ASSERT_TRUE(fake_->script(script).has_value());
  }
  void answer_orders(const std::vector<std::string>& lines) {
    answer("statistics", "/api/v1/supplier/orders", 200, "[" + fmt::format("{}", fmt::join(lines, ",")) + "]");
  }
  // Every attempt of the client's next orders request.
  void fail_orders() { answer("statistics", "/api/v1/supplier/orders", 500, "boom", 4); }
  // Only the full statistics are scripted; the campaign count asked before them is left to the
  // fake's own answer.
  void answer_campaigns(std::string body) { answer("advert", "/adv/v3/fullstats", 200, std::move(body)); }

  std::size_t orders_requests() const {
    std::size_t count = 0;
    // The prefix match ignores the query and counts every attempt, so one failing call adds four.
    for (const auto& request : fake_->requests()) count += request.target.starts_with(orders_path) ? 1 : 0;
    return count;
  }
  // Moves the clock to `elapsed` after `start`, whatever the client's own pauses took meanwhile.
  void advance_to(time::UtcInstant start, seconds elapsed) {
    // The step is worked out from the present time because the client's pauses move the same
    // clock; adding fixed steps would overshoot the second on which the cache runs out.
    clock().advance(start + elapsed - time::active_clock().now().utc);
  }
  realtime::RealtimeToday read_answer(const std::string& body) {
    auto read = json::read<realtime::RealtimeToday>(body, json::Use::answer_text);
    EXPECT_TRUE(read) << body;
    return read.value_or(realtime::RealtimeToday{});
  }

  // Declared before the override, which needs its address. Members are destroyed in reverse, so
  // the variable is restored before the fake stops.
  std::unique_ptr<fakes::FakeWb> fake_ = fakes::FakeWb::start({.token = "T"}).value();

 private:
  quillon::testing::ScopedEnv wb_override_{market::wb_base_url_variable, fake_->base_url().c_str()};
};

TEST_F(RealtimeCommand, AFirstCallAsksForFourteenDaysOfOrdersThenTheAdvertising) {
  struct Case {
    seconds offset;
    seconds advance;  // of the clock, from 2025-03-01 09:15:42 UTC
    std::string date_from;
    std::string fetched_at;
    bool hour_zero;
  };
  // The date asked for is the local day less 14. With +14 hours and 45 minutes more the local time
  // is 00:00:42 on March 2, so the third case asks from February 16, not 15.
  const Case cases[] = {
      {seconds{0}, seconds{0}, "2025-02-15", "2025-03-01T09:15:42+00:00", false},
      {std::chrono::hours{3}, seconds{0}, "2025-02-15", "2025-03-01T12:15:42+03:00", false},
      // Shortly after local midnight in the +14 zone, while UTC is still on the day before.
      {std::chrono::hours{14}, std::chrono::minutes{45}, "2025-02-16", "2025-03-02T00:00:42+14:00", true},
  };
  const std::vector<std::string_view> keys = {
      "fetched_at", "orders_today", "orders_value_rub", "cancelled_today", "predicted_buyouts_rub",
      "predicted_profit_rub", "vs_last_week_pct", "by_hour", "baseline_by_hour", "yesterday_by_hour",
      "baseline_days", "tempo_pct", "forecast", "ad_today", "by_sku_top", "data_quality"};
  for (const Case& c : cases) {
    // Each case is the first call of its own: the clock put in place anew starts the client's
    // endpoint buckets afresh, as a new process would find them.
    const time::ScopedClock first_call{clock()};
    // Without this the next case could be answered from the result of the one before and send no
    // request.
    state().realtime_cache.replace(nullptr);
    fake_->reset();
    clock().set_local_offset(c.offset);
    clock().advance(c.advance);
    // Ten seconds past midnight lies before the clock's time in all three cases, even the one at
    // 00:00:42.
    std::vector<std::string> lines = {order_line(day(0, "00:00:10"))};
    for (const int offset : {-1, -1, -1, -1, -7, -7, -7, -7}) lines.push_back(order_line(day(offset, "00:00:10")));
    answer_orders(lines);
    // The second campaign has neither spend nor views and is left out, so the answer counts one.
    answer_campaigns("[" + campaign(120, 1000, 40) + "," + campaign(0, 0, 0) + "]");

    const std::string body = ok("get_realtime_today");
    const auto requests = fake_->requests();
    // The three are the orders, the list of campaigns and their statistics; the checks below fix
    // this order.
    ASSERT_EQ(requests.size(), 3u) << c.fetched_at;
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, fmt::format("{}?dateFrom={}&flag=0", orders_path, c.date_from));
    EXPECT_EQ(requests[0].header("Authorization"), "T");
    EXPECT_EQ(requests[1].target, "/advert/adv/v1/promotion/count");
    EXPECT_TRUE(requests[2].target.starts_with("/advert/adv/v3/fullstats")) << requests[2].target;

    // Each search starts where the last key was found, so the keys must come in this order, not
    // merely be there.
    std::size_t at = 0;
    for (std::string_view key : keys) {
      const std::size_t found = body.find(fmt::format(R"("{}":)", key), at);
      ASSERT_NE(found, std::string::npos) << key << " in " << body;
      at = found;
    }
    EXPECT_TRUE(body.ends_with(R"("data_quality":{"skus_with_low_history":1,"warning":")" + both_warnings +
                               R"(","cache_age_seconds":0}})"))
        << body;
    // From a spend of 120, a turnover of 1000, 1000 views and 40 clicks come 120/1000 = 12%,
    // 40/1000 = 4% and 120/40 = 3 roubles a click.
    EXPECT_NE(body.find(R"("ad_today":{"spend_rub":120.0,"drr_pct":12.0,"views":1000,"clicks":40,"ctr_pct":4.0,)"
                        R"("cpc_rub":3.0,"campaigns":1})"),
              std::string::npos)
        << body;

    const realtime::RealtimeToday result = read_answer(body);
    EXPECT_EQ(result.fetched_at, c.fetched_at);
    EXPECT_EQ(result.orders_today, 1u);
    // The eight past orders fall on two days, yesterday and a week ago, and the baseline counts
    // days, not orders.
    EXPECT_EQ(result.baseline_days, 2u);
    for (const auto* hours : {&result.by_hour, &result.baseline_by_hour, &result.yesterday_by_hour}) {
      ASSERT_EQ(hours->size(), 24u);
      for (std::size_t h = 0; h < 24; ++h) EXPECT_EQ((*hours)[h].hour, h);
    }
    // In the first local hour the tempo, the comparison with last week and the forecast are absent
    // rather than zero or infinite.
    EXPECT_EQ(result.tempo_pct.has_value(), !c.hour_zero) << c.fetched_at;
    EXPECT_EQ(result.vs_last_week_pct.has_value(), !c.hour_zero) << c.fetched_at;
    EXPECT_EQ(result.forecast.has_value(), !c.hour_zero) << c.fetched_at;
  }
}

TEST_F(RealtimeCommand, WithoutYesterdaysOrdersItsHoursAreEmptyAndWithoutSpendNoAdvertising) {
  // Yesterday's only order is cancelled, so yesterday gets an empty list instead of 24 zero hours
  // and does not count as a baseline day; the order of two days ago makes the one.
  answer_orders({order_line(day(-2, "10:00:00")), order_line(day(-1, "10:00:00"), 7, 10, true)});
  // Five clicks without spend or views do not make a campaign of today.
  answer_campaigns("[" + campaign(0, 0, 5) + "]");
  const realtime::RealtimeToday result = read_answer(ok("get_realtime_today"));
  EXPECT_TRUE(result.yesterday_by_hour.empty());
  EXPECT_EQ(result.baseline_days, 1u);
  EXPECT_EQ(result.ad_today, std::nullopt);
  EXPECT_EQ(result.data_quality, (realtime::DataQuality{std::nullopt, 0, 0}));
}

TEST_F(RealtimeCommand, ACachedResultIsAnsweredFor239Seconds) {
  const time::UtcInstant start = time::active_clock().now().utc;
  answer_orders({order_line(day(0, "08:00:00"))});
  const std::string first = ok("get_realtime_today");
  ASSERT_EQ(fake_->requests().size(), 3u);

  // 239 is the last second answered from the cache; at 240 the orders are asked for again.
  for (const int elapsed : {100, 239}) {
    advance_to(start, seconds{elapsed});
    std::string cached = ok("get_realtime_today");
    const std::string age = fmt::format(R"("cache_age_seconds":{}}})", elapsed);
    ASSERT_TRUE(cached.ends_with(age + "}")) << cached;
    // The age text ends with the brace that closes data_quality, and one more closes the answer,
    // hence the extra 1. With the age put back to 0 the cached answer must equal the first byte
    // for byte.
    cached.replace(cached.size() - age.size() - 1, age.size(), R"("cache_age_seconds":0})");
    EXPECT_EQ(cached, first);
    EXPECT_EQ(fake_->requests().size(), 3u) << elapsed;
  }

  advance_to(start, seconds{240});
  const realtime::RealtimeToday fresh = read_answer(ok("get_realtime_today"));
  EXPECT_EQ(orders_requests(), 2u);
  EXPECT_EQ(fresh.fetched_at, "2025-03-01T09:19:42+00:00");
  EXPECT_EQ(fresh.orders_today, 0u);  // the script was used up; the route's fixture is of 2022
  EXPECT_EQ(fresh.data_quality.cache_age_seconds, 0u);
  ASSERT_TRUE(fresh.ad_today);  // the fixture's campaigns spent, and nothing was ordered today
  // The share of advertising in a turnover of zero is given as 0, not as a division by it.
  EXPECT_EQ(fresh.ad_today->drr_pct, 0.0);
}

TEST_F(RealtimeCommand, FailedOrdersAnswerTheLastResultWithItsAgeAndAPauseNote) {
  fail_orders();
  EXPECT_EQ(refused("get_realtime_today"), "Не удалось получить заказы с WB: Ошибка HTTP 500");
  EXPECT_EQ(orders_requests(), 4u);
  // All four requests are attempts at the orders; once they fail the advertising is not asked
  // about.
  EXPECT_EQ(fake_->requests().size(), 4u);

  struct Case {
    std::vector<std::string> orders;  // of the successful call
    std::optional<std::string> stored_warning;
  };
  // With no orders today there is no article to warn about, so the stored result has no warning
  // and the pause note stands alone. With one, the note goes in front of the stored text.
  const Case cases[] = {{{}, std::nullopt}, {{order_line(day(0, "08:00:00"))}, both_warnings}};
  for (const Case& c : cases) {
    state().realtime_cache.replace(nullptr);
    const time::UtcInstant start = time::active_clock().now().utc;
    answer_orders(c.orders);
    const realtime::RealtimeToday stored = read_answer(ok("get_realtime_today"));
    ASSERT_EQ(stored.data_quality.warning, c.stored_warning);

    const std::string shown = c.stored_warning ? pause_note + " · " + *c.stored_warning : pause_note;
    // Two failures in a row show that a stale answer is not written back: the second age is 700
    // and not 100, and the pause note does not appear twice.
    for (const int elapsed : {600, 700}) {
      advance_to(start, seconds{elapsed});
      fail_orders();
      realtime::RealtimeToday stale = read_answer(ok("get_realtime_today"));
      EXPECT_EQ(stale.data_quality.cache_age_seconds, static_cast<std::uint64_t>(elapsed));
      EXPECT_EQ(stale.data_quality.warning, shown);  // the cache keeps its own warning
      // Only the data quality may differ, so it is evened out first; all the rest, fetched_at
      // included, must be as stored.
      stale.data_quality = stored.data_quality;
      EXPECT_EQ(stale, stored);
    }
  }
}

TEST_F(RealtimeCommand, ADatabaseFailureEndsTheCallEvenWithACachedResult) {
  answer_orders({order_line(day(0, "08:00:00"))});
  ok("get_realtime_today");
  // 300 seconds is past the cache's life, so the call goes to the marketplace and then to the
  // database.
  clock().advance(seconds{300});
  run("DROP TABLE normalized_metrics");
  EXPECT_TRUE(refused("get_realtime_today").starts_with("Ошибка расчёта buyout_rate")) << "after the orders";
  // The second orders request was answered, so the failure came later, and the stored result
  // stands in only for failed orders, not for this.
  EXPECT_EQ(orders_requests(), 2u);
}

TEST_F(RealtimeCommand, WithoutATokenNothingIsAsked) {
  // A token held only by the second seller does not serve here; both profiles are refused before
  // any request.
  for (const std::string_view profile : {test::profile_without_sellers, test::profile_with_token_of_second_seller}) {
    test::write_vault_profile(profile);
    EXPECT_EQ(refused("get_realtime_today"),
              "Токен Wildberries не найден. Подключите кабинет на странице «Синхронизация».");
  }
  EXPECT_TRUE(fake_->requests().empty());
}

TEST_F(RealtimeCommand, OverlappingCallsBothFetchAndTheOneThatStoresLastStays) {
  // The first request is held by the marketplace while the second call runs through.
  fakes::FakeScript held{.method = "GET", .role = "statistics", .path = "/api/v1/supplier/orders", .query = {},
                         .answers = {}};
  // The script queued first serves the first request, so the slow call gets one order and the
  // quick one, from the next script, gets two.
  held.answers.push_back({.status = 200, .body = "[" + order_line(day(0, "08:00:00")) + "]", .delay_ms = 1500});
  ASSERT_TRUE(fake_->script(held).has_value());
  answer_orders({order_line(day(0, "08:00:00")), order_line(day(0, "09:00:00"))});

  // Set when the first call ends. It lets the wait below stop if that call fails before sending a
  // request, and shows afterwards that the second call finished first.
  std::atomic<bool> first_done = false;
  std::expected<realtime::RealtimeToday, std::string> first;
  std::thread slow([&] {
    first = realtime::get_realtime_today(state());
    first_done = true;
  });
  while (orders_requests() == 0 && !first_done) std::this_thread::sleep_for(std::chrono::milliseconds{5});
  const auto second = realtime::get_realtime_today(state());
  EXPECT_FALSE(first_done) << "the second call waited for the first one's request";
  // The thread writes first, so it may be read only after the join.
  slow.join();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(second->orders_today, 2u);
  EXPECT_EQ(first->orders_today, 1u);
  // The slow call stored its single order after the quick one had stored two, and replaced it,
  // though it was the earlier to ask. No third request is sent for this answer.
  EXPECT_EQ(read_answer(ok("get_realtime_today")).orders_today, 1u);
  EXPECT_EQ(orders_requests(), 2u);
}

TEST_F(RealtimeCommand, NoResultOfTheCabinetBeforeAWipeIsAnsweredAfterIt) {
  answer_orders({order_line(day(0, "08:00:00"))});
  ok("get_realtime_today");
  clock().advance(seconds{300});
  // A request begun before the wipe and ended after it: the test holds the database, which the
  // request reads once its orders came, while the wipe counts itself and empties the cache.
  answer_orders({order_line(day(0, "08:00:00")), order_line(day(0, "09:00:00"))});
  std::atomic<bool> late_done = false;
  std::expected<realtime::RealtimeToday, std::string> late;
  std::thread asking;
  // Holding the database stops the other thread after its orders have come and before it can work
  // out a result, which fixes the moment of the wipe without relying on timing.
  auto held = state().db->with_connection([&](sqlite::Connection&) -> std::expected<void, sqlite::Error> {
    asking = std::thread([&] {
      late = realtime::get_realtime_today(state());
      late_done = true;
    });
    while (orders_requests() < 2 && !late_done) std::this_thread::sleep_for(std::chrono::milliseconds{5});
    // The wipe is counted and the cache emptied while the request is still held, so its result
    // comes after both and must not fill the cache again.
    state().app_status.with([](AppStatus& status) { ++status.cabinet_wipes; });
    state().realtime_cache.replace(nullptr);
    return {};
  });
  // The join has to wait until the database is released; inside the callback it would wait for a
  // thread that itself waits for the database.
  asking.join();
  ASSERT_TRUE(held);
  ASSERT_TRUE(late) << late.error();
  EXPECT_EQ(late->orders_today, 2u) << "the page that asked before the wipe has its answer";

  // Neither that answer, fresh as it is, nor the older one stands in for the next cabinet's.
  fail_orders();
  // Any result left in the cache would be answered here with a pause note, so a refusal shows
  // there is none.
  EXPECT_EQ(refused("get_realtime_today"), "Не удалось получить заказы с WB: Ошибка HTTP 500");
  // One request for each of the two answered calls and four attempts for the failed one.
  EXPECT_EQ(orders_requests(), 6u);
}

TEST(RealtimeAdToday, FiguresOfTheCampaignTotals) {
  const auto stat = [](double sum, std::int64_t views, std::int64_t clicks) {
    market::CampaignStat s;
    s.sum = sum;
    s.views = views;
    s.clicks = clicks;
    return s;
  };
  struct Case {
    std::vector<market::CampaignStat> stats;
    double orders_value;
    std::optional<realtime::AdToday> ad;
  };
  // Clicks alone or a negative spend do not count, while views without spend do. In the last case
  // 100 spent on a turnover of 1000 is 10%, 20 clicks in 500 views are 4% and 100/20 is 5 a click;
  // the empty third campaign is not among the 2. Where a divisor is 0 the figure is 0.
  const Case cases[] = {
      {{}, 100, std::nullopt},
      {{stat(0, 0, 3), stat(-5, 0, 0)}, 100, std::nullopt},
      {{stat(50, 0, 0)}, 0, realtime::AdToday{50, 0, 0, 0, 0, 0, 1}},
      {{stat(0, 10, 0)}, 100, realtime::AdToday{0, 0, 10, 0, 0, 0, 1}},
      {{stat(60, 200, 10), stat(40, 300, 10), stat(0, 0, 0)}, 1000, realtime::AdToday{100, 10, 500, 20, 4, 5, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(realtime::ad_today_from(c.stats, c.orders_value), c.ad) << c.stats.size();
}

}  // namespace
}  // namespace quillon::app
