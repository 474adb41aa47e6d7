// The warehouse-speed refresh: the start command's checks and estimate, the run's requests, pauses,
// events and run row, and its cancelled, aborted and failed endings, against the fake card service.

#include "app/wb_public/refresh_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "core/json/json.h"
#include "market/wb/hosts.h"
#include "tests/app/wb_public/wb_public_test_support.h"

namespace quillon::wb_public::test {
namespace {

using app::testing::InvokeHarness;
using app::testing::TaskRunner;

constexpr std::int64_t moscow_east = -1298976;
constexpr std::int64_t kazan = -2133462;
constexpr std::int64_t novosibirsk = -364763;
const std::string no_skus_event =
    R"({"error":"Не найдены SKU селлера для опроса. Подключите WB кабинет и запустите синхронизацию."})";

// Builds the exact text of a progress event, so key order matters in the comparisons. The stage
// and message go in unescaped; a quote or backslash in them would break the JSON.
std::string progress(std::int64_t refresh_id, std::uint64_t step, std::uint64_t total, std::string_view stage,
                     std::string_view message, std::uint32_t sent, std::uint32_t failed) {
  return fmt::format(R"({{"refresh_id":{},"current_step":{},"total_steps":{},"stage":"{}","message":"{}",)"
                     R"("requests_sent":{},"requests_failed":{}}})",
                     refresh_id, step, total, stage, message, sent, failed);
}

// The number of ids in the request's `nm` list.
std::size_t ids_asked(const fakes::RecordedRequest& request) {
  // Takes the text from after "&nm=" to the end of the query, which works because nm is the last
  // parameter.
  const std::string_view list = std::string_view(request.query).substr(request.query.find("&nm=") + 4);
  // A list of n ids has n - 1 separators: "1;22;333" holds two semicolons and gives 3.
  return static_cast<std::size_t>(std::ranges::count(list, ';')) + 1;
}

class RefreshRun : public WbPublicTest {
 protected:
  // status|requests_sent|requests_failed|error_message|warnings_json of every run, by id.
  std::vector<std::string> run_rows() {
    return rows("SELECT status, requests_sent, requests_failed, error_message, warnings_json "
                "FROM wb_warehouse_speed_refresh ORDER BY id");
  }
  std::vector<std::string> warnings_of_last_run() {
    const auto text = rows("SELECT warnings_json FROM wb_warehouse_speed_refresh ORDER BY id DESC LIMIT 1");
    return json::read<std::vector<std::string>>(text.at(0), json::Use::stored_data).value();
  }
  // Adds older runs with ids from 1 up, so after ten of them the run under test gets id 11. The
  // day of January is taken from the counter, so the dates stay valid up to 31 runs.
  void add_finished_runs(int count) {
    for (int i = 0; i < count; ++i) {
      run(fmt::format("INSERT INTO wb_warehouse_speed_refresh (started_at, skus_total, dests_total, status) "
                      "VALUES ('2020-01-{:02}T00:00:00+00:00', 1, 1, 'completed')",
                      i + 1));
    }
  }
  // Unlike answer_cards, this takes whole answers, so a test can delay one and hold a request open
  // while it cancels.
  void script_cards(std::vector<fakes::FakeAnswer> answers) {
    ASSERT_TRUE(fake_->script({.method = "GET", .role = "public", .path = "/cards/v4/detail", .query = {},
                               .answers = std::move(answers)}));
  }
  // Waits (at most ten seconds) until the fake has received `count` card requests.
  void wait_for_card_requests(std::size_t count) {
    for (int i = 0; i < 1000 && card_requests().size() < count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds{10});
    }
    // On a timeout this leaves only the helper. The caller still posts the cancel and joins its
    // thread.
    ASSERT_GE(card_requests().size(), count);
  }
  // Starts a refresh on another thread and posts the cancel once `requests` card requests are in
  // flight; returns the events of the run.
  std::vector<app::testing::RecordedEvent> start_and_cancel_during(std::size_t requests) {
    // The manual runner keeps the work back until run_held_tasks, which lets the refresh run on a
    // second thread while this one waits and cancels. Both harnesses share one state, and that is
    // how the cancel reaches the run.
    InvokeHarness held(shared_state(), TaskRunner::manual);
    const auto call = held.start("start_warehouse_speed_refresh");
    std::thread runner([&] { held.run_held_tasks(); });
    wait_for_card_requests(requests);
    EXPECT_EQ(ok("cancel_warehouse_speed_refresh"), "null");
    // The events are read after the join, when the run has sent its last one.
    runner.join();
    EXPECT_TRUE(call->answer() && call->answer()->ok);
    return held.events();
  }
};

TEST(SnapshotRows, OneRowPerProductAndWarehouseTheFirstStockWinning) {
  const auto body = fakes::read_fixture(fakes::default_wb_fixtures(), std::string{card_fixture});
  ASSERT_TRUE(body);
  const auto answer = json::read<PublicCardResponse>(*body, json::Use::answer_text);
  ASSERT_TRUE(answer) << answer.error().text();
  const auto rows = build_speed_snapshot_rows(*answer, 5, 1, moscow_east);
  const auto row = [](std::int64_t nm, std::int64_t wh, std::uint32_t t1, std::uint32_t t2, std::uint32_t dist,
                      std::int64_t priority, std::uint32_t qty, bool top) {
    return NewSpeedSnapshot{5, 1, nm, moscow_east, wh, t1, t2, dist, priority, qty, top};
  };
  // The 5 and 1 passed in return unchanged in each row. Product 1001 gives one row for each of its
  // two warehouses and 1002 gives one, and within a product just one row has the last field true.
  EXPECT_EQ(rows, (std::vector{row(1001, 507, 1, 14, 30, 20000, 8, true),
                               row(1001, 117986, 2, 40, 800, 15000, 4, false),
                               row(1002, 117986, 2, 30, 800, 0, 5, true)}));

  // Neither product has sizes. Id 7 has warehouse 0 and gives no row, while id 8 has warehouse 3
  // and gets a row from its product-level fields. Its quantity 4294967301 is 2^32 + 5; the row
  // keeps the low 32 bits, so 5 remains.
  PublicCardResponse edges;
  edges.products.push_back({.id = 7, .wh = 0});
  edges.products.push_back({.id = 8, .wh = 3, .totalQuantity = 4294967301});
  const auto edge_rows = build_speed_snapshot_rows(edges, 5, 1, moscow_east);
  ASSERT_EQ(edge_rows.size(), 1u);
  EXPECT_EQ(edge_rows[0].nm_id, 8);
  EXPECT_EQ(edge_rows[0].qty, 5u);
}

TEST_F(RefreshRun, TheStartCountsTheSellersProductsAndEstimatesTheRequests) {
  // The client cannot be built, so each started run ends at once.
  quillon::testing::ScopedEnv elsewhere{market::wb_public_base_url_variable, "http://example.com"};
  add_skus(2, 1, -1);  // ids -1 and 0 are not polled
  // Products of seller 2 must not enter the count for seller 1.
  add_skus(5, 2, 1000);
  struct Case {
    int skus;
    std::uint64_t steps;
  };
  // Steps are the chunks of up to 100 products, rounded up, times the 69 destinations. 150
  // products make 2 chunks and 138 steps, 100 make 1 and 69, 101 make 2 and 138 again.
  for (const Case& c : {Case{150, 138}, Case{100, 69}, Case{101, 138}, Case{1, 69}}) {
    // Removes just the countable products of the last case. The ids -1 and 0 and the rows of
    // seller 2 stay, so they could spoil the count in each case.
    run("DELETE FROM known_skus WHERE seller_id = 1 AND nm_id > 0");
    add_skus(c.skus);
    // The reply gives refresh_id 0 even after earlier cases have left rows: the id is not known
    // yet when the command answers.
    EXPECT_EQ(ok("start_warehouse_speed_refresh"),
              fmt::format(R"({{"refresh_id":0,"skus_total":{},"dests_total":69,"estimated_total_steps":{}}})", c.skus,
                          c.steps));
  }
}

TEST_F(RefreshRun, TheStartRefusesWithoutProductsOrDestinations) {
  EXPECT_EQ(refused("start_warehouse_speed_refresh"),
            "Не найдены товары селлера. Подключите WB кабинет и синхронизируйте данные.");
  // With both lists empty the answer is still the one about products, so that check comes before
  // the one for destinations.
  run("DELETE FROM wb_dest_catalog");
  EXPECT_EQ(refused("start_warehouse_speed_refresh"),
            "Не найдены товары селлера. Подключите WB кабинет и синхронизируйте данные.");
  add_skus(3);
  EXPECT_EQ(refused("start_warehouse_speed_refresh"), "Каталог регионов пуст. Проверьте миграцию v11.");
  // A refusal must leave the slot free, or later starts would be told that a refresh is running.
  // No run row is written either.
  EXPECT_FALSE(state().speed_refresh_slot->copy());
  EXPECT_TRUE(run_rows().empty());
}

TEST_F(RefreshRun, OnlyOneRefreshRunsAtATime) {
  add_skus(3);
  keep_destinations({moscow_east});
  const std::string running = "Refresh уже выполняется. Нажмите «Отменить» или дождитесь завершения.";

  // Makes the slot look taken by run 4, with its cancel already requested. The refused start must
  // not clear that flag, or run 4 would miss its cancel.
  state().speed_refresh_slot->replace(4);
  state().speed_refresh_cancel->set();
  EXPECT_EQ(refused("start_warehouse_speed_refresh"), running);
  EXPECT_TRUE(state().speed_refresh_cancel->is_set());
  state().speed_refresh_slot->replace(std::nullopt);

  // Both starts are issued before the held work runs, so the second arrives while the first has
  // not finished and finds the slot taken.
  InvokeHarness held(shared_state(), TaskRunner::manual);
  const auto first = held.start("start_warehouse_speed_refresh");
  const auto second = held.start("start_warehouse_speed_refresh");
  held.run_held_tasks();
  ASSERT_TRUE(first->answer() && second->answer());
  EXPECT_TRUE(first->answer()->ok) << first->answer()->body;
  EXPECT_EQ(second->answer()->body, running);
  // One request is right for three products at one destination. The cancel flag set above was
  // still set when the first start came in, so "completed" also shows that an accepted start does
  // not inherit it.
  EXPECT_EQ(run_rows(), std::vector<std::string>{"completed|1|0|NULL|[]"});
  EXPECT_FALSE(state().speed_refresh_slot->copy());
}

TEST_F(RefreshRun, ACancelWithNothingRunningNeverStopsALaterRun) {
  add_skus(3);
  keep_destinations({moscow_east});
  // A cancel with no run to stop still succeeds with null, and the start after it does its full
  // work.
  EXPECT_EQ(ok("cancel_warehouse_speed_refresh"), "null");
  ok("start_warehouse_speed_refresh");
  EXPECT_EQ(run_rows(), std::vector<std::string>{"completed|1|0|NULL|[]"});
}

TEST_F(RefreshRun, PollsEveryChunkAtEveryDestinationAndReportsEachStep) {
  add_skus(250);
  keep_destinations({moscow_east, kazan, novosibirsk});
  ok("start_warehouse_speed_refresh");

  const auto requests = card_requests();
  ASSERT_EQ(requests.size(), 9u);
  const std::int64_t destinations[] = {moscow_east, kazan, novosibirsk};
  const std::size_t chunk_sizes[] = {100, 100, 50};
  // Chunks are the outer loop and destinations the inner one. Request 5, counted from 0, has 5 % 3
  // = 2 and 5 / 3 = 1: the second chunk of 100 ids, at Novosibirsk.
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_NE(requests[i].query.find(fmt::format("&dest={}&", destinations[i % 3])), std::string::npos) << i;
    EXPECT_EQ(ids_asked(requests[i]), chunk_sizes[i / 3]) << i;
  }
  // Request 3 is the first of the second chunk, so its ids go on from 101 where the first chunk
  // ended.
  EXPECT_NE(requests[3].query.find("&nm=101;102;"), std::string::npos);
  // One pause of 200 ms belongs to each request, nine for nine requests and not eight between
  // them. The fake clock moves by these alone: 9 * 200 = 1800 ms, which the duration, the closing
  // message and completed_at repeat.
  EXPECT_EQ(pauses_ms(), std::vector<std::int64_t>(9, 200));

  const auto progress_events = events("wb_speed_refresh_progress");
  // One loading event, nine polling events, then persisting and done.
  ASSERT_EQ(progress_events.size(), 12u);
  // The loading event goes out before the run has a row and before the work is counted, so it
  // carries id 0 and a total of 1.
  EXPECT_EQ(progress_events[0],
            progress(0, 0, 1, "loading_skus", "Загружаем список товаров и пунктов назначения…", 0, 0));
  const std::string cities[] = {"Москва Восток (Москва)", "Казань (Приволжский ФО)", "Новосибирск (Сибирский ФО)"};
  for (std::uint32_t step = 1; step <= 9; ++step) {
    const std::string message = fmt::format("Запрос {}/9: {}", step, cities[(step - 1) % 3]);
    // Each polling event is sent before its request, so step 1 reports 0 sent and step 9 reports
    // 8.
    EXPECT_EQ(progress_events[step], progress(1, step, 9, "polling_destinations", message, step - 1, 0));
  }
  EXPECT_EQ(progress_events[10], progress(1, 9, 9, "persisting", "Очистка старых снапшотов…", 9, 0));
  EXPECT_EQ(progress_events[11], progress(1, 9, 9, "done", "Готово: 9 запросов, 9 snapshots сохранено за 1,8с", 9, 0));
  EXPECT_EQ(events("wb_speed_refresh_completed"),
            std::vector<std::string>{R"({"refresh_id":1,"status":"completed","duration_ms":1800,"requests_sent":9,)"
                                     R"("requests_failed":0,"snapshots_inserted":9})"});
  EXPECT_EQ(run_rows(), std::vector<std::string>{"completed|9|0|NULL|[]"});
  // Both times are compared inside SQL, so a match prints as 1. The start falls on a whole second
  // and is stored without a fraction; 1.8 seconds later gives 43.800.
  EXPECT_EQ(rows("SELECT started_at = '2025-03-01T09:15:42+00:00', completed_at = '2025-03-01T09:15:43.800+00:00' "
                 "FROM wb_warehouse_speed_refresh"),
            std::vector<std::string>{"1|1"});
  EXPECT_FALSE(state().speed_refresh_slot->copy());
}

TEST_F(RefreshRun, TooManyFailedRequestsAbortTheRun) {
  add_skus(1);
  // More answers than the run can use, so that none of its requests falls through to the fixture.
  answer_cards(500, "boom", 100);
  ok("start_warehouse_speed_refresh");
  // Each failing request is tried three times: 20 requests make 60 calls. The run's own counters
  // count requests, not tries, and so stand at 20.
  EXPECT_EQ(card_requests().size(), 60u);
  EXPECT_EQ(run_rows(), std::vector<std::string>{
                            "failed|20|20|Слишком много ошибок запросов|" +
                            rows("SELECT warnings_json FROM wb_warehouse_speed_refresh").at(0)});
  const auto warnings = warnings_of_last_run();
  // One warning for each of the 20 failed requests, then the one that says why the run stopped.
  ASSERT_EQ(warnings.size(), 21u);
  EXPECT_EQ(warnings[0], "dest_id=-1298976: HTTP status 500: boom");
  EXPECT_EQ(warnings[20], "Прервано: 20/20 запросов завершились ошибкой");
  const auto progress_events = events("wb_speed_refresh_progress");
  EXPECT_EQ(progress_events.size(), 21u);  // loading and 20 requests, no persisting or done
  const auto completed = events("wb_speed_refresh_completed");
  ASSERT_EQ(completed.size(), 1u);
  EXPECT_NE(completed[0].find(R"("status":"failed")"), std::string::npos);
}

TEST_F(RefreshRun, HalfOfTwentyRequestsFailingIsNotTooMany) {
  struct Case {
    std::uint32_t refusals;
    std::size_t requests;
    std::string status;
  };
  // The share must exceed one half. 10 of 20 is exactly half and the run goes on to its 69th
  // request; 11 of 20 stops it. The first 11 requests all fail in that case, yet the stop comes at
  // 20, so the share is not acted on earlier.
  for (const Case& c : {Case{10, 69, "completed"}, Case{11, 20, "failed"}}) {
    run("DELETE FROM known_skus");
    add_skus(1);
    // Clears the recorded requests too; otherwise the second case would count the 69 calls of the
    // first. A 400 is not retried, so calls and requests are equal here.
    fake_->reset();
    answer_cards(400, "bad", c.refusals);
    ok("start_warehouse_speed_refresh");
    EXPECT_EQ(card_requests().size(), c.requests) << c.refusals;
    EXPECT_EQ(rows("SELECT status FROM wb_warehouse_speed_refresh ORDER BY id DESC LIMIT 1"),
              std::vector{c.status});
    // A refused request is worded differently from a server error: the warning gives the status
    // and says the destination was skipped, without the body.
    EXPECT_EQ(warnings_of_last_run().at(0), fmt::format("dest_id={} вернул HTTP 400 (skipped)", moscow_east));
  }
}

TEST_F(RefreshRun, ACancelBeforeARequestEndsTheRunCancelledWithoutPruning) {
  add_skus(1);
  // Ten older runs plus this one make eleven, one more than pruning keeps, so a count of 11 at the
  // end proves that a cancelled run skips it.
  add_finished_runs(10);
  // The half-second delay keeps the first request open long enough for the cancel to arrive. That
  // request still finishes and counts as sent; the cancel is seen before the second.
  script_cards({fakes::FakeAnswer{.fixture = std::string{card_fixture}, .delay_ms = 500}});
  const auto events_seen = start_and_cancel_during(1);

  EXPECT_EQ(card_requests().size(), 1u);
  EXPECT_EQ(rows("SELECT status, error_message, requests_sent FROM wb_warehouse_speed_refresh WHERE id = 11"),
            std::vector<std::string>{"cancelled|NULL|1"});
  EXPECT_EQ(warnings_of_last_run().back(), "Refresh отменён пользователем");
  EXPECT_EQ(integer("SELECT COUNT(*) FROM wb_warehouse_speed_refresh"), 11);
  std::vector<std::string> progress_events;
  for (const auto& event : events_seen) {
    if (event.name == "wb_speed_refresh_progress") progress_events.push_back(event.payload);
  }
  // The closing event keeps the real position, step 1 of 69, and uses the stage "done" although
  // the run was cancelled. The status in the completed event tells the two apart.
  EXPECT_EQ(progress_events.back(), progress(11, 1, 69, "done", "Отменено пользователем", 1, 0));
  EXPECT_EQ(events_seen.back().name, "wb_speed_refresh_completed");
  EXPECT_NE(events_seen.back().payload.find(R"("status":"cancelled")"), std::string::npos);
}

TEST_F(RefreshRun, ACancelDuringAChunksLastRequestCompletesTheRunAndPrunes) {
  add_skus(250);
  add_finished_runs(10);
  keep_destinations({moscow_east, kazan, novosibirsk});
  // Two quick answers, then a slow one. The third request is the last of the first chunk (three
  // destinations), so the cancel arrives when no further request of that chunk is left to check
  // it.
  script_cards({fakes::FakeAnswer{.fixture = std::string{card_fixture}, .repeat = 2},
                fakes::FakeAnswer{.fixture = std::string{card_fixture}, .delay_ms = 500}});
  const auto events_seen = start_and_cancel_during(3);

  EXPECT_EQ(card_requests().size(), 3u);
  // No request of the second chunk goes out, and the run ends on the ordinary path: completed,
  // with 3 requests sent.
  EXPECT_EQ(rows("SELECT status, requests_sent FROM wb_warehouse_speed_refresh WHERE id = 11"),
            std::vector<std::string>{"completed|3"});
  // Eleven runs are cut back to ten. The new one, id 11, was read above, so the row that went is
  // an older one.
  EXPECT_EQ(integer("SELECT COUNT(*) FROM wb_warehouse_speed_refresh"), 10);
  const auto persisting = std::ranges::find_if(events_seen, [](const auto& event) {
    return event.payload.find(R"("stage":"persisting")") != std::string::npos;
  });
  ASSERT_NE(persisting, events_seen.end());
  // The step jumps to the full 9 of 9 at this stage, while the sent counter stays at the true 3.
  EXPECT_EQ(persisting->payload, progress(11, 9, 9, "persisting", "Очистка старых снапшотов…", 3, 0));
}

TEST_F(RefreshRun, NoProductsInsideTheTaskIsAFailureEventWithoutARunRow) {
  InvokeHarness harness(shared_state());
  const SpeedRefreshParams params{.app = harness.app(), .db = shared_db(), .cancel = state().speed_refresh_cancel,
                                  .slot = state().speed_refresh_slot};
  // Called directly, past the start command and its check for products. The task looks the
  // products up again, since they may have gone by the time it runs, and it gives up before
  // writing a run row.
  warehouse_speed_refresh_task(params);
  const auto seen = harness.events();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().name, "wb_speed_refresh_failed");
  EXPECT_EQ(seen.back().payload, no_skus_event);
  EXPECT_TRUE(run_rows().empty());
}

TEST_F(RefreshRun, AClientThatCannotBeBuiltFinishesTheRowAsFailed) {
  quillon::testing::ScopedEnv elsewhere{market::wb_public_base_url_variable, "http://example.com"};
  add_skus(1);
  ok("start_warehouse_speed_refresh");
  const auto failed = events("wb_speed_refresh_failed");
  ASSERT_EQ(failed.size(), 1u);
  // The payload reads as a map of text to text because the failure event holds text values alone.
  const auto payload = json::read<std::map<std::string, std::string>>(failed[0], json::Use::stored_data);
  const std::string error = payload.value().at("error");
  EXPECT_TRUE(error.starts_with("Ошибка HTTP-клиента: ")) << error;
  // The client is built after the run row exists, so this failure has a row to close. It gets the
  // same error text as the event and a completion time, and the duration is 0 because the fake
  // clock never moved.
  EXPECT_EQ(rows("SELECT status, error_message, completed_at IS NOT NULL, duration_ms FROM wb_warehouse_speed_refresh"),
            std::vector<std::string>{"failed|" + error + "|1|0"});
  // A failed run must give the slot back too, or no later refresh could start.
  EXPECT_FALSE(state().speed_refresh_slot->copy());
}

}  // namespace
}  // namespace quillon::wb_public::test
