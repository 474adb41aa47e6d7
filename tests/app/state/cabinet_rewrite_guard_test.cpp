// The steps that delete or replace the cabinet's rows beside the synchronisation that writes them:
// each step asked during a run is refused with its sentence and the run ends whole with its row in
// the log; a run (and a token connection) asked during each step is refused; a step and a run set
// off together from one latch never leave a vault holding half of either; and the token connection
// and the wipe exclude each other, so that a token connected during the wipe is never lost.

#include "app/state/cabinet_rewrite_guard.h"

#include <gtest/gtest.h>

#include <latch>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/sync/run_guard.h"
#include "tests/app/support/wipe_beside_run_support.h"

namespace quillon::app {
namespace {

// One step with the command that asks for it and the sentences that refuse it or a run.
struct Step {
  CabinetRewrite kind;
  std::string_view command;
  std::string_view payload;
  std::string_view refused_during_sync;  // the step's answer while a run goes on
  std::string_view sync_refused;         // a run's answer while the step works
  std::string_view connect_refused;      // the token connection's answer while the step works
};

const Step steps[] = {
    {CabinetRewrite::clear_all, "clear_database", "{}",
     "Идёт синхронизация — очистить все данные можно после её окончания или отмены.",
     "Идёт очистка всех данных — синхронизация недоступна до её окончания.",
     "Идёт очистка всех данных — обмен данными с Wildberries недоступен до её окончания."},
    {CabinetRewrite::clear_period, "clear_database", R"({"dateFrom":"2024-05-01","dateTo":"2024-05-31"})",
     "Идёт синхронизация — очистить данные за период можно после её окончания или отмены.",
     "Идёт очистка данных за период — синхронизация недоступна до её окончания.",
     "Идёт очистка данных за период — обмен данными с Wildberries недоступен до её окончания."},
    {CabinetRewrite::rebuild, "materialize_from_raw", "{}",
     "Идёт синхронизация — пересчитать историю из raw cache можно после её окончания или отмены.",
     "Идёт пересчёт истории из raw cache — синхронизация недоступна до его окончания.",
     "Идёт пересчёт истории из raw cache — обмен данными с Wildberries недоступен до его окончания."},
    {CabinetRewrite::import, "vault_import", R"({"args":{"file_bytes":[80,75,5,6]}})",
     "Идёт синхронизация — импортировать архив можно после её окончания или отмены.",
     "Идёт импорт архива — синхронизация недоступна до его окончания.",
     "Идёт импорт архива — обмен данными с Wildberries недоступен до его окончания."},
    {CabinetRewrite::restore, "vault_restore_snapshot", R"({"id":"none"})",
     "Идёт синхронизация — восстановить снимок можно после её окончания или отмены.",
     "Идёт восстановление снимка — синхронизация недоступна до его окончания.",
     "Идёт восстановление снимка — обмен данными с Wildberries недоступен до его окончания."},
    {CabinetRewrite::wipe, "wipe_cabinet_data", "{}",
     "Идёт синхронизация — удалить данные кабинета можно после её окончания или отмены.",
     "Идёт удаление данных кабинета — синхронизация недоступна до его окончания.",
     "Идёт удаление данных кабинета — обмен данными с Wildberries недоступен до его окончания."},
};

void PrintTo(const Step& step, std::ostream* out) { *out << step.command << ' ' << step.payload; }

std::string step_name(const ::testing::TestParamInfo<Step>& info) {
  std::string name{info.param.command};
  if (info.param.kind == CabinetRewrite::clear_period) name += "_period";
  return name;
}

class RewriteBesideRun : public testing::WipeBesideRunTest, public ::testing::WithParamInterface<Step> {
 protected:
  webview::Answer ask_step() { return harness_.invoke(GetParam().command, GetParam().payload); }
  webview::Answer sync_day() { return sync("2024-05-14", "2024-05-14"); }

  // The day's rows a run of 2024-05-14 writes, outside its row in the log.
  std::int64_t day_rows() {
    return integer("SELECT (SELECT count(*) FROM analytics) + (SELECT count(*) FROM stocks_products) + "
                   "(SELECT count(*) FROM financial_reports WHERE substr(rr_dt, 1, 10) = '2024-05-14')");
  }
};

TEST_P(RewriteBesideRun, AskedDuringARunTheStepIsRefusedAndTheRunEndsWhole) {
  std::optional<webview::Answer> during;
  const testing::ScopedPasses passes{{[&](const RangePassContext&) { during = ask_step(); }, {}}};
  EXPECT_EQ(sync("2024-05-14", "2024-05-14", "[true]").body, "\"OK\"");
  ASSERT_TRUE(during);
  EXPECT_FALSE(during->ok);
  EXPECT_EQ(during->body, GetParam().refused_during_sync);
  EXPECT_GT(day_rows(), 0);
  EXPECT_EQ(rows("SELECT status || '|' || date_from || '|' || date_to FROM sync_log"),
            std::vector<std::string>{"success|2024-05-14|2024-05-14"});
  EXPECT_FALSE(status().cabinet_rewrite);
  EXPECT_TRUE(status().wildberries_connected);
}

// The step holds the guard from its start: here it waits for the database, which the test holds.
TEST_P(RewriteBesideRun, ARunOrAConnectionAskedDuringTheStepIsRefused) {
  std::optional<webview::Answer> done;
  while_waiting_for_database([&] { done = ask_step(); }, [&] { return status().cabinet_rewrite.has_value(); },
                             [&](bool over) {
                               ASSERT_FALSE(over) << "the step ended before the database was free";
                               EXPECT_EQ(sync_day().body, GetParam().sync_refused);
                               EXPECT_EQ(harness_.invoke("sync_data", R"({"loadSizes":false})").body,
                                         GetParam().sync_refused);
                               EXPECT_EQ(harness_.invoke("connect_wildberries", R"({"token":"T"})").body,
                                         GetParam().connect_refused);
                               EXPECT_FALSE(status().is_syncing);
                             });
  ASSERT_TRUE(done);
  EXPECT_FALSE(status().cabinet_rewrite);
  EXPECT_TRUE(fake_->requests().empty()) << "nothing of the refused runs reached the marketplace";
}

INSTANTIATE_TEST_SUITE_P(EachStep, RewriteBesideRun, ::testing::ValuesIn(steps), step_name);

// The steps that keep the test's database in place, set off together with a run from one latch: in
// whichever order they meet the guard, one is refused with its sentence, or both went through one
// after the other; never a run's rows without its row in the log, nor a row left "running".
class RewriteTogetherWithRun : public RewriteBesideRun {};

TEST_P(RewriteTogetherWithRun, NeitherIsLeftHalf) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(harness_.invoke("clear_database", "{}").ok);
    connect_again();
    std::latch start{2};
    std::optional<webview::Answer> stepped;
    std::thread stepping([&] {
      start.arrive_and_wait();
      stepped = ask_step();
    });
    start.arrive_and_wait();
    const webview::Answer ran = sync_day();
    stepping.join();
    ASSERT_TRUE(stepped);
    const std::vector<std::string> logged = rows("SELECT status FROM sync_log WHERE date_from = '2024-05-14'");
    if (stepped->body == GetParam().refused_during_sync) {
      EXPECT_EQ(ran.body, "\"OK\"");
      EXPECT_EQ(logged, std::vector<std::string>{"success"});
    } else if (ran.body == GetParam().sync_refused) {
      EXPECT_TRUE(stepped->ok) << stepped->body;
    } else {
      // One after the other: a wipe first leaves no cabinet to run for.
      EXPECT_TRUE(stepped->ok) << stepped->body;
      EXPECT_TRUE(ran.body == "\"OK\"" || ran.body == sync::wildberries_not_connected_text) << ran.body;
    }
    if (day_rows() > 0) {
      EXPECT_EQ(logged, std::vector<std::string>{"success"});
    }
    EXPECT_EQ(integer("SELECT count(*) FROM sync_log WHERE status = 'running'"), 0);
    EXPECT_FALSE(status().cabinet_rewrite);
    EXPECT_FALSE(status().is_syncing);
  }
}

INSTANTIATE_TEST_SUITE_P(StepsInPlace, RewriteTogetherWithRun,
                         ::testing::Values(steps[0], steps[1], steps[2], steps[5]), step_name);

class ConnectionBesideWipe : public testing::WipeBesideRunTest {
 protected:
  webview::Answer connect() { return harness_.invoke("connect_wildberries", R"({"token":"T"})"); }
};

// A connection asked while the wipe works would lose its token at the wipe's end: it is refused,
// and connecting once the wipe is over keeps it.
TEST_F(ConnectionBesideWipe, AConnectionDuringTheWipeIsRefusedAndOneAfterItStays) {
  std::optional<webview::Answer> wiped;
  while_waiting_for_database([&] { wiped = wipe(); }, [&] { return status().cabinet_rewrite.has_value(); },
                             [&](bool) { EXPECT_EQ(connect().body, steps[5].connect_refused); });
  ASSERT_TRUE(wiped);
  EXPECT_TRUE(wiped->ok) << wiped->body;
  EXPECT_TRUE(fake_->requests().empty());
  EXPECT_EQ(connect().body, "true");
  EXPECT_TRUE(status().wildberries_connected);
  EXPECT_NE(quillon::testing::read_text(vault::profile_file_path()).find(R"("token": "T")"), std::string::npos);
}

// The wipe asked while a connection stores its token is refused: the token stays.
TEST_F(ConnectionBesideWipe, TheWipeDuringAConnectionIsRefusedAndTheTokenStays) {
  std::optional<webview::Answer> connected;
  std::optional<webview::Answer> wiped;
  {
    // The connection stores its token under the profile lock, which the test holds meanwhile.
    std::unique_lock<std::mutex> profile{*state_->profile_writes};
    std::thread connecting([&] { connected = connect(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (status().cabinet_writers == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    wiped = wipe();
    profile.unlock();
    connecting.join();
  }
  ASSERT_TRUE(connected && wiped);
  EXPECT_EQ(wiped->body, "Идёт загрузка данных из Wildberries — удалить данные кабинета можно после её окончания.");
  EXPECT_EQ(connected->body, "true");
  EXPECT_TRUE(status().wildberries_connected);
  EXPECT_NE(quillon::testing::read_text(vault::profile_file_path()).find(R"("token": "T")"), std::string::npos);
}

}  // namespace
}  // namespace quillon::app
