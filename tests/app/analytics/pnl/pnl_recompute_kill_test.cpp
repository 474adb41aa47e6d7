// A cost import whose recompute is cut short by the end of the process (a child killed with
// SIGKILL once the recompute's first step has committed): the vault keeps what is left, the next
// start runs it, and the profit and loss then holds a rebuild's rows.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/analytics/pnl/pnl_metrics.h"
#include "app/analytics/pnl/pnl_recompute.h"
#include "app/analytics/pnl/pnl_recompute_kept.h"
#include "app/commands/settings_commands.h"
#include "app/db/open.h"
#include "core/console.h"
#include "platform/runtime/runtime.h"
#include "tests/app/analytics/analytics_store_support.h"
#include "tests/app/analytics/pnl/pnl_rows.h"
#include "tests/app/support/invoke_harness.h"

namespace quillon::analytics::testing {
namespace {

using app::testing::InvokeHarness;
using app::testing::RecordedEvent;
using app::testing::RecordingEventSink;
using app::testing::TaskRunner;

constexpr int products = 100;
constexpr int day_count = 8;
constexpr double imported_cost = 320;

std::string day_of(int day) { return fmt::format("2024-05-{:02}", day + 1); }

// The cost in the rows of the first product on the first day: the recompute's first step writes it.
double first_cost(sqlite::Connection& connection) {
  return connection
      .query_one("SELECT value FROM normalized_metrics WHERE date = ?1 AND product_id = 1 "
                 "AND metric = 'себестоимость_товара_руб'",
                 {day_of(0)}, sqlite::first_column<double>)
      .value_or(0);
}

// A hundred products selling one unit a day for eight days, each at a cost of 100, with their
// profit and loss in place: the recompute after an import for all of them takes many steps.
class PnlRecomputeKill : public test::AnalyticsStoreTest {
 protected:
  PnlRecomputeKill() {
    std::string lines = "INSERT INTO financial_reports (rrd_id, rr_dt, nm_id, doc_type_name, quantity, "
                        "retail_price_withdisc_rub, retail_amount, ppvz_for_pay, report_type) VALUES ";
    for (int day = 0; day < day_count; ++day) {
      for (int nm_id = 1; nm_id <= products; ++nm_id) {
        lines += fmt::format("{}({}, '{}T10:00:00', {}, 'Продажа', 1, {}, {}, {}, 1)", day + nm_id == 1 ? "" : ", ",
                             day * products + nm_id, day_of(day), nm_id, 500 + nm_id, 450 + nm_id, 400);
      }
    }
    run(lines);
    run("INSERT INTO product_attributes (nm_id, attribute_key, value, date) "
        "SELECT DISTINCT nm_id, 'cost_price', 100, '2024-04-01' FROM financial_reports");
    test::ok(materialize_pnl_metrics(db(), day_of(0), day_of(day_count - 1)));
  }

  // A child process imports the cost for every product on a connection of its own. A second thread
  // takes the database lock in turn with the recompute's steps; once it finds the first step's rows
  // it keeps the lock, so that no later step commits, and tells the parent, which kills the child.
  void import_and_end_after_the_first_step() {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      run_child(ready[1]);
    }
    ::close(ready[1]);
    char told = 0;
    const ssize_t got = ::read(ready[0], &told, 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(got, 1) << "the child ended before the first step";
    ASSERT_EQ(told, 's') << (told == 'e' ? "the recompute ended without writing the import's cost"
                                          : "the import failed in the child");
  }

  [[noreturn]] void run_child(int ready) {
    const auto tell = [&](char what) { (void)!::write(ready, &what, 1); };
    auto connection = db::open_connection(path().native(), db::file_pragmas);
    if (!connection) {
      tell('f');
      ::_exit(2);
    }
    runtime::Runtime runtime;
    auto state = InvokeHarness::start_state();
    state->db = std::make_shared<db::Database>(std::move(*connection));
    const auto events = std::make_shared<RecordingEventSink>();
    const webview::AppHandle app{.events = events, .spawner = runtime.spawner()};
    std::vector<db::ProductAttributeRow> rows;
    for (int nm_id = 1; nm_id <= products; ++nm_id) {
      rows.push_back(
          {.nm_id = nm_id, .attribute_key = "cost_price", .value = imported_cost, .unit = "руб", .date = day_of(0)});
    }
    if (!app::bulk_import_product_attributes(rows, *state, app)) {
      tell('f');
      ::_exit(1);
    }
    for (;;) {
      // Read before the lock is taken: an end seen here has written all it would.
      const auto seen = events->events();
      const bool ended = std::ranges::any_of(seen, [](const RecordedEvent& event) {
        return event.name == pnl_recompute_event && event.payload.find(R"("state":"running")") == std::string::npos;
      });
      (void)state->db->with_connection([&](sqlite::Connection& held) -> std::expected<void, sqlite::Error> {
        if (first_cost(held) == imported_cost) {
          tell('s');
          for (;;) ::pause();
        }
        return {};
      });
      if (ended) {
        tell('e');
        ::_exit(1);
      }
    }
  }

  console::Capture quiet_;
};

TEST_F(PnlRecomputeKill, TheNextStartRunsWhatTheCutRecomputeLeftAndTheRowsAreARebuilds) {
  import_and_end_after_the_first_step();

  // The next start, on the vault as the killed process left it.
  auto reopened = db::open_database(path());
  ASSERT_TRUE(reopened) << reopened.error().message;
  std::shared_ptr<db::Database> database = std::move(*reopened);
  const auto written = [&](double cost) {
    return test::ok(database->with_connection([&](sqlite::Connection& connection) {
      return connection.query_one(
          "SELECT count(*) FROM normalized_metrics WHERE metric = 'себестоимость_товара_руб' AND value = ?1", {cost},
          sqlite::first_column<std::int64_t>);
    }));
  };
  EXPECT_GT(written(imported_cost), 0);
  EXPECT_GT(written(100), 0) << "the recompute was not cut short";
  const auto kept = test::ok(database->with_connection(read_kept_pnl_recompute));
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->products.size(), static_cast<std::size_t>(products));

  auto state = InvokeHarness::start_state();
  state->db = database;
  InvokeHarness harness(state, TaskRunner::manual);
  resume_kept_pnl_recompute(*state, harness.app());
  harness.run_held_tasks();
  ASSERT_FALSE(harness.events().empty());
  EXPECT_EQ(harness.events().back().payload,
            fmt::format(R"({{"state":"done","date_from":"{}","date_to":"{}","error":null}})", day_of(0),
                        day_of(day_count - 1)));
  EXPECT_FALSE(test::ok(database->with_connection(read_kept_pnl_recompute)).has_value());
  EXPECT_EQ(written(100), 0);

  const std::vector<test::PnlRow> recomputed = test::pnl_rows(*database);
  test::ok(materialize_pnl_metrics(*database, day_of(0), day_of(day_count - 1)));
  EXPECT_EQ(recomputed, test::pnl_rows(*database));
}

}  // namespace
}  // namespace quillon::analytics::testing
