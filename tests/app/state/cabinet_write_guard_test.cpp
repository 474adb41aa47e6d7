// The runs beside the synchronisations that fetch from the marketplace and write the cabinet's
// rows, and the cabinet wipe: each run is refused while the wipe works and touches nothing, the wipe
// is refused while any of them goes on but not beside the answer sender with sending off, the speed
// refresh's task keeps the guard to its end, and a wipe and a run started together never leave a
// wiped vault holding the run's rows.

#include "app/state/cabinet_write_guard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <httplib.h>

#include "app/commands/wipe_cabinet.h"
#include "app/responses/answer_sender.h"
#include "market/wb/hosts.h"
#include "tests/app/support/wipe_beside_run_support.h"

namespace quillon::app {
namespace {

// One run that writes the cabinet's rows: a command with its arguments, or, without a command, one
// turn of the background answer sender.
struct Writer {
  std::string_view name;
  std::string_view payload = "{}";
};

const std::vector<Writer> writers = {
    {"refresh_skus"},
    {"sync_supplies", R"({"daysBack":30})"},
    {"sync_supply_details", R"({"wbSupplyId":123})"},
    {"sync_office_stocks"},
    {"sync_wb_promotions"},
    {"sync_compliance_now", R"({"dateFromIso":"2024-05-01T00:00:00Z","dateToIso":"2024-05-14T00:00:00Z",)"
                            R"("dateFromYmd":"2024-05-01","dateToYmd":"2024-05-14"})"},
    {"sync_reputation_now"},
    {"send_review_answer", R"({"reviewId":"R7","answerText":"Спасибо за отзыв!"})"},
    {"start_warehouse_speed_refresh"},
    {""},  // the answer sender's turn
};

constexpr std::string_view wipe_during_load =
    "Идёт загрузка данных из Wildberries — удалить данные кабинета можно после её окончания.";

std::string_view label(const Writer& writer) { return writer.name.empty() ? "the answer sender" : writer.name; }

class CabinetWriters : public testing::WipeBesideRunTest {
 protected:
  CabinetWriters() {
    // A product for the office stocks and the speed refresh, one destination for the latter, and
    // an answer the sender owes: each run then reaches the marketplace and the database.
    run("INSERT INTO known_skus (nm_id, product_name, seller_id) VALUES (1001, 'A', 1);"
        "DELETE FROM wb_dest_catalog WHERE dest_id <> (SELECT min(dest_id) FROM wb_dest_catalog);"
        "UPDATE response_settings SET auto_send_enabled = 1 WHERE seller_id = 1;"
        "INSERT INTO response_queue (review_id, rule_id, template_id, rendered_text, scheduled_at, status, "
        "created_at) VALUES ('R6', 1, 1, 'Спасибо!', '2024-05-01T00:00:00+00:00', 'pending', 'x')");
  }

  // The command's answer; none for the sender's turn, which answers nobody.
  std::optional<webview::Answer> start(const Writer& writer) {
    if (!writer.name.empty()) return harness_.invoke(writer.name, writer.payload);
    // The loop's first turn runs; the runtime then refuses the next one, which ends the loop.
    int turns = 0;
    responses::response_sender_loop(harness_.app().states, [&](runtime::Task task) {
      if (turns++ == 0) task();
    });
    return std::nullopt;
  }

  // The row count of every table, the raw store's index among them.
  std::vector<std::string> every_table_count() {
    std::vector<std::string> counts;
    for (const std::string& table : rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
      counts.push_back(table + ":" + std::to_string(integer(fmt::format("SELECT count(*) FROM \"{}\"", table))));
    }
    return counts;
  }

  // Runs `during` while `writer` is counted among the cabinet's writers: the test holds the
  // database, so the run waits for it once it has started; answers the run's own answer. The
  // sender reads its settings before it counts itself in, so it waits at its post instead.
  std::optional<webview::Answer> while_running(const Writer& writer, const std::function<void()>& during) {
    if (writer.name.empty()) {
      while_posting(writer, during);
      return std::nullopt;
    }
    std::optional<webview::Answer> answer;
    while_waiting_for_database([&] { answer = start(writer); }, [&] { return status().cabinet_writers != 0; },
                               [&](bool answered) {
                                 EXPECT_FALSE(answered) << label(writer) << " ended before the database was free";
                                 during();
                               });
    return answer;
  }

  // Runs `during` while the sender's pass is counted in: the fake holds its post until `during` is
  // over. A count not seen within 30 s is a failure, and `during` then does not run.
  void while_posting(const Writer& sender, const std::function<void()>& during) {
    script(R"({"method":"POST","role":"feedbacks","path":"/api/v1/feedbacks/answer",)"
           R"("answers":[{"status":204,"held_until":"/release"}]})");
    std::thread sending([&] { start(sender); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (status().cabinet_writers == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    if (status().cabinet_writers != 0) {
      during();
    } else {
      ADD_FAILURE() << "the sender did not count itself in within 30 s";
    }
    httplib::Client(fake_->base_url()).Get("/feedbacks/release");
    sending.join();
  }

 private:
  quillon::testing::ScopedEnv public_host_{market::wb_public_base_url_variable,
                                           (fake_->base_url() + "/public").c_str()};
};

TEST_F(CabinetWriters, EachRunIsRefusedWhileTheWipeWorksAndTouchesNothing) {
  const std::vector<std::string> before = every_table_count();
  state_->app_status.with([](AppStatus& shown) { shown.cabinet_rewrite = CabinetRewrite::wipe; });
  for (const Writer& writer : writers) {
    SCOPED_TRACE(label(writer));
    const std::optional<webview::Answer> answer = start(writer);
    if (answer) {
      EXPECT_FALSE(answer->ok);
      EXPECT_EQ(answer->body, "Идёт удаление данных кабинета — обмен данными с Wildberries недоступен до его окончания.");
    }
    EXPECT_TRUE(fake_->requests().empty());
    EXPECT_EQ(every_table_count(), before);
    EXPECT_EQ(status().cabinet_writers, 0u);
    EXPECT_FALSE(state_->speed_refresh_slot->copy());
    EXPECT_FALSE(state_->office_sync_active->load());
  }
  // Once the wipe is over the same runs go through.
  state_->app_status.with([](AppStatus& shown) { shown.cabinet_rewrite.reset(); });
  for (const Writer& writer : writers) {
    const std::optional<webview::Answer> answer = start(writer);
    if (answer) {
      EXPECT_TRUE(answer->ok) << label(writer) << ": " << answer->body;
    }
  }
  EXPECT_EQ(rows("SELECT status FROM response_queue WHERE review_id = 'R6'"), std::vector<std::string>{"sent"});
  EXPECT_EQ(status().cabinet_writers, 0u);
}

TEST_F(CabinetWriters, AWipeWhileAnyOfThemRunsIsRefusedAndTheRunGoesOn) {
  for (const Writer& writer : writers) {
    SCOPED_TRACE(label(writer));
    std::optional<webview::Answer> during;
    const std::optional<webview::Answer> answer = while_running(writer, [&] { during = wipe(); });
    ASSERT_TRUE(during);
    EXPECT_FALSE(during->ok);
    EXPECT_EQ(during->body, wipe_during_load);
    if (answer) {
      EXPECT_TRUE(answer->ok) << answer->body;
    }
    EXPECT_EQ(status().cabinet_writers, 0u);
    EXPECT_TRUE(status().wildberries_connected);
  }
  EXPECT_EQ(rows("SELECT status FROM response_queue WHERE review_id = 'R6'"), std::vector<std::string>{"sent"});
  EXPECT_GT(integer("SELECT count(*) FROM raw_index"), 0);
  // With every run over the wipe goes through.
  EXPECT_TRUE(wipe().ok);
  EXPECT_EQ(integer("SELECT count(*) FROM known_skus") + integer("SELECT count(*) FROM raw_index"), 0);
}

// With automatic sending off the sender's pass counts itself nowhere and writes nothing: a wipe
// asked during it, while it looks up the token, goes through.
TEST_F(CabinetWriters, TheSendersPassWithSendingOffRefusesNoWipe) {
  run("UPDATE response_settings SET auto_send_enabled = 0 WHERE seller_id = 1");
  std::optional<webview::Answer> during;
  responses::run_loop_pass(*state_, [&]() -> std::expected<std::optional<std::string>, std::string> {
    during = wipe();
    return "T";
  });
  ASSERT_TRUE(during);
  EXPECT_TRUE(during->ok) << during->body;
  EXPECT_EQ(status().cabinet_writers, 0u);
  EXPECT_EQ(integer("SELECT count(*) FROM known_skus") + integer("SELECT count(*) FROM response_queue"), 0);
  EXPECT_TRUE(fake_->requests().empty());
}

// The start answers at once; the refresh itself runs on a task of its own, which holds the guard.
TEST_F(CabinetWriters, TheSpeedRefreshsTaskHoldsTheGuardToItsEnd) {
  testing::InvokeHarness held(state_, testing::TaskRunner::manual);
  const auto call = held.start("start_warehouse_speed_refresh");
  held.run_next_held_task();
  ASSERT_TRUE(call->answer() && call->answer()->ok);
  ASSERT_EQ(held.held_tasks(), 1u);
  EXPECT_EQ(wipe().body, wipe_during_load);
  held.run_held_tasks();
  EXPECT_EQ(rows("SELECT status FROM wb_warehouse_speed_refresh"), std::vector<std::string>{"completed"});
  EXPECT_EQ(status().cabinet_writers, 0u);
  EXPECT_TRUE(wipe().ok);
  EXPECT_EQ(integer("SELECT count(*) FROM wb_warehouse_speed_snapshot"), 0);
}

// Started together, in whichever order they meet the guard: the wipe refused and the run's rows
// kept, or the run refused (or through before the wipe began) and the vault wiped.
TEST_F(CabinetWriters, AWipeAndARunStartedTogetherNeverLeaveTheRunsRowsInAWipedVault) {
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    const auto [wiped, ran] = wipe_beside([&] { return harness_.invoke("refresh_skus"); });
    if (wiped.ok) {
      EXPECT_EQ(integer("SELECT count(*) FROM known_skus"), 0) << ran.body;
      EXPECT_FALSE(status().wildberries_connected);
    } else {
      EXPECT_EQ(wiped.body, wipe_during_load);
      EXPECT_TRUE(ran.ok) << ran.body;
      EXPECT_GT(integer("SELECT count(*) FROM known_skus"), 0);
    }
  }
}

}  // namespace
}  // namespace quillon::app
