// A synchronisation cut short by the end of its process, seen from outside: the application runs as
// a child against the fake marketplace and is stopped by a signal while its run goes on; what its
// sync log holds then, and after the next start, and the gaps it leaves, also of a vault's first
// run. With every pause of the child stretched (so that
// the waits of a run and the stop's grace last minutes), a stop or a cancel during each kind of wait
// ends the run on the spot: the child is over long before its grace would end, with its vault
// closed.

#include "app/sync/cut_runs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/db/open.h"
#include "app/records/sync_gaps.h"
#include "app/sync/texts.h"
#include "core/json/json.h"
#include "core/time/calendar_day.h"
#include "core/time/clock.h"
#include "tests/app/db/db_test_support.h"
#include "tests/app/support/child_app.h"
#include "tests/app/sync/range_test_support.h"
#include "tests/fakes/fake_wb/fake_wb.h"
#include "tests/support/system_test_support.h"

namespace quillon::app::testing {
namespace {

namespace texts = sync_texts;

// The local day `days` before today, as the child sees today.
std::string local_day(int days) {
  const auto now = time::active_clock().now().utc;
  return time::format_day(time::day_of(now, time::local_offset_at(now)) - std::chrono::days{days});
}

struct RunWait;

class CutRuns : public ::testing::Test {
 protected:
  CutRuns() : fake_(fakes::FakeWb::start({.token = "T"}).value()) {
    // Taken over by the first start as an older installation's profile: the cabinet is connected.
    std::filesystem::create_directories(working_folder());
    quillon::testing::write_text(working_folder() / "user_profile.json", wb_profile_with_token);
  }

  std::filesystem::path home() const { return folder_.path() / "home"; }
  std::filesystem::path working_folder() const { return folder_.path() / "cwd"; }

  std::unique_ptr<ChildApp> start_child(const std::vector<std::string>& environment = {}) {
    auto child = ChildApp::start(home(), working_folder(), fake_->base_url(), environment);
    EXPECT_TRUE(child) << child.error();
    return child ? std::move(*child) : nullptr;
  }

  // The vault below home(), once the child has made it.
  std::filesystem::path vault_root() const { return vault_database_below(home()).value().parent_path().parent_path(); }

  // Starts a run of `from`..`to` and waits until it has opened its row.
  void start_run(ChildApp& child, const std::string& from, const std::string& to) {
    auto answer = child.post("sync_data_range", R"({"dateFrom":")" + from + R"(","dateTo":")" + to + R"("})");
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 202) << answer->body;
    ASSERT_TRUE(child.wait_for_event_text(texts::format(texts::run_started, from, to)));
  }

  // A child whose run of the `wait.days` days ending yesterday sits in `wait`.
  void start_in_wait(const RunWait& wait, std::unique_ptr<ChildApp>& child);

 public:
  // The requests of `path` answered so far with `status` (any when 0).
  std::size_t answered(std::string_view path, int status = 0) const {
    std::size_t count = 0;
    for (const auto& request : fake_->requests()) {
      const bool matches = request.target.find(path) != std::string::npos && (status == 0 || request.status == status);
      count += matches ? 1 : 0;
    }
    return count;
  }

 protected:
  // "status|message|finished" of every sync_log row, by id.
  std::vector<std::string> sync_log() {
    const auto file = vault_database_below(home());
    if (!file) return {"no vault database"};
    auto connection = db::open_connection(file->native(), "");
    if (!connection) return {"unreadable: " + connection.error().message};
    return db::test::rows(*connection,
                          "SELECT status || '|' || message || '|' || (finished_at IS NOT NULL) FROM sync_log ORDER BY id");
  }

  void add_successful_run_of(const std::string& day) {
    auto connection = db::open_connection(vault_database_below(home()).value().native(), "");
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->execute("INSERT INTO sync_log (started_at, finished_at, status, message, date_from, date_to) "
                                    "VALUES ('x', 'x', 'success', 'OK', ?1, ?1)",
                                    {day}));
  }

  quillon::testing::TempFolder folder_;
  std::unique_ptr<fakes::FakeWb> fake_;
};

TEST_F(CutRuns, AStopSignalCancelsTheRunAndClosesItsRowBeforeTheProcessEnds) {
  const std::string cancelled = "cancelled|" + std::string{texts::stopped_log_message} + "|1";
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    auto child = start_child();
    ASSERT_TRUE(child);
    start_run(*child, local_day(3), local_day(1));
    EXPECT_EQ(child->stop(signal), 0);
    ASSERT_EQ(sync_log().back(), cancelled);

    // The next start finds nothing left running and leaves the closed row as it is.
    auto next = start_child();
    ASSERT_TRUE(next);
    EXPECT_EQ(sync_log().back(), cancelled);
    EXPECT_EQ(next->stop(SIGTERM), 0);
  }
}

TEST_F(CutRuns, ARunKilledWithItsProcessIsClosedAtTheNextStartAndItsDaysStayGaps) {
  auto first = start_child();
  ASSERT_TRUE(first);
  ASSERT_EQ(first->stop(SIGTERM), 0);
  add_successful_run_of(local_day(4));

  auto killed = start_child();
  ASSERT_TRUE(killed);
  start_run(*killed, local_day(3), local_day(2));
  ASSERT_EQ(killed->stop(SIGKILL), 128 + SIGKILL);
  ASSERT_EQ(sync_log(), (std::vector<std::string>{"success|OK|1", "running||0"}));

  auto next = start_child();
  ASSERT_TRUE(next);
  EXPECT_EQ(sync_log(), (std::vector<std::string>{"success|OK|1", "error|" + std::string{texts::cut_short_log_message} + "|1"}));
  auto gaps = next->post("get_sync_gaps", "{}");
  ASSERT_TRUE(gaps);
  EXPECT_NE(gaps->body.find(R"("ranges":[[")" + local_day(3) + R"(",")" + local_day(1) + R"("]])"), std::string::npos)
      << gaps->body;
  EXPECT_EQ(next->stop(SIGTERM), 0);
}

// Twelve times as long: the stop's grace is a minute, the pacing of the sales funnel and the back-off
// after a 429 four minutes, a report task's poll a minute.
const std::vector<std::string> stretched = {"QUILLON_TIME_SCALE=12"};

// A vault's first run cut short, by a stop or a kill, and nothing synchronised before it: its days
// are gaps all the same, and stay so beside a later sync of yesterday.
TEST_F(CutRuns, AVaultsFirstRunCutByItsProcessLeavesItsDaysGaps) {
  const std::string first = local_day(3);
  const std::string second = local_day(2);
  const std::string yesterday = local_day(1);
  const auto gap_ranges = [](ChildApp& child) -> std::vector<DayRange> {
    const auto gaps = child.post("get_sync_gaps", "{}");
    if (!gaps) return {{"no answer", ""}};
    return json::read<SyncGaps>(gaps->body, json::Use::stored_data).value_or(SyncGaps{}).ranges;
  };
  for (const int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal));
    std::filesystem::remove_all(home());
    // Stretched, so that the run still goes on when the signal comes.
    auto cut = start_child(stretched);
    ASSERT_TRUE(cut);
    start_run(*cut, first, second);
    cut->stop(signal);

    auto next = start_child();
    ASSERT_TRUE(next);
    EXPECT_EQ(gap_ranges(*next), (std::vector<DayRange>{{first, yesterday}}));
    add_successful_run_of(yesterday);
    EXPECT_EQ(gap_ranges(*next), (std::vector<DayRange>{{first, second}}));
    EXPECT_EQ(next->stop(SIGTERM), 0);
  }
}


// One kind of wait a run sits in: the run that reaches it and how the test sees it reached.
struct RunWait {
  std::string_view name;
  int days;  // the run's, ending yesterday
  std::string_view script;
  std::function<bool(CutRuns&, ChildApp&)> reached;
};

const std::vector<RunWait> run_waits = {
    {"the back-off after a 429", 1,
     R"({"method":"POST","role":"analytics","path":"/api/analytics/v3/sales-funnel/products",)"
     R"("answers":[{"status":429,"body":"{}"}]})",
     [](CutRuns& test, ChildApp&) { return test.answered("sales-funnel/products", 429) == 1; }},
    // Three requests a 20 seconds: the fourth day's waits for the bucket.
    {"the pacing of an endpoint", 4, "",
     [](CutRuns&, ChildApp& child) { return child.wait_for_event_text("📅 Загрузка дня 4 / 4"); }},
    {"the polling of a report task", 1, "",
     [](CutRuns& test, ChildApp&) { return test.answered("/api/v1/paid_storage?") == 1; }},
};

// Waits until `reached` holds for the child, for what it does; false after 60 s.
bool wait_until(const std::function<bool()>& reached) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!reached()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void CutRuns::start_in_wait(const RunWait& wait, std::unique_ptr<ChildApp>& child) {
  fake_->reset();
  if (!wait.script.empty()) {
    ASSERT_TRUE(fake_->script_json(wait.script).has_value());
  }
  child = start_child(stretched);
  ASSERT_TRUE(child);
  start_run(*child, local_day(wait.days), local_day(1));
  ASSERT_TRUE(wait_until([&] { return wait.reached(*this, *child); }));
}

TEST_F(CutRuns, AStopDuringEachWaitEndsTheProcessOnTheSpotWithItsVaultClosed) {
  for (const RunWait& wait : run_waits) {
    SCOPED_TRACE(wait.name);
    std::unique_ptr<ChildApp> child;
    ASSERT_NO_FATAL_FAILURE(start_in_wait(wait, child));
    // Within the 30 s that stop() waits, half the grace.
    ASSERT_EQ(child->stop(SIGTERM), 0);
    EXPECT_EQ(sync_log().back(), "cancelled|" + std::string{texts::stopped_log_message} + "|1");
    EXPECT_FALSE(std::filesystem::exists(vault_root() / ".vault.lock"));
    const auto wal = vault_root() / "data" / "primary.db-wal";
    EXPECT_TRUE(!std::filesystem::exists(wal) || std::filesystem::file_size(wal) == 0);
  }
}

TEST_F(CutRuns, ACancelDuringEachWaitEndsTheRunWithoutWaitingItOut) {
  for (const RunWait& wait : run_waits) {
    SCOPED_TRACE(wait.name);
    std::unique_ptr<ChildApp> child;
    ASSERT_NO_FATAL_FAILURE(start_in_wait(wait, child));
    const std::string from = local_day(wait.days);
    const std::string to = local_day(1);
    const auto cancelled = child->post("cancel_sync", "{}");
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->status, 200) << cancelled->body;
    EXPECT_TRUE(child->wait_for_event_text(texts::format(texts::cancelled_warning, from, to)));
    EXPECT_EQ(sync_log().back(), "cancelled|" + std::string{texts::cancelled_log_message} + "|1");
    EXPECT_EQ(child->stop(SIGTERM), 0);
  }
}

}  // namespace
}  // namespace quillon::app::testing
