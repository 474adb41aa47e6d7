#pragma once
// The cabinet wipe beside a run that writes the cabinet's rows, in the interval synchronisation's
// setting (range_test_support.h): the wipe through the dispatcher, the cabinet connected again
// after it, a wipe and a run started together from one latch, and a piece of work caught while it
// waits for the database the test holds.

#include <atomic>
#include <chrono>
#include <functional>
#include <latch>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "tests/app/sync/range_test_support.h"

namespace quillon::app::testing {

class WipeBesideRunTest : public RangeSyncTest {
 protected:
  webview::Answer wipe() { return harness_.invoke("wipe_cabinet_data"); }

  // The merchant connects the cabinet again after a wipe.
  void connect_again() {
    quillon::testing::write_text(vault::profile_file_path(), wb_profile_with_token);
    state_->app_status.with([](AppStatus& shown) { shown.wildberries_connected = true; });
    fake_->reset();
  }

  struct SideBySide {
    webview::Answer wiped;
    webview::Answer ran;
  };

  // From a wiped vault whose cabinet is connected again, `run` on this thread and a wipe on another
  // set off together; both answers once both are over.
  SideBySide wipe_beside(const std::function<webview::Answer()>& run) {
    EXPECT_TRUE(wipe().ok);
    connect_again();
    std::latch start{2};
    std::optional<webview::Answer> wiped;
    std::thread wiping([&] {
      start.arrive_and_wait();
      wiped = wipe();
    });
    start.arrive_and_wait();
    webview::Answer ran = run();
    wiping.join();
    return {wiped.value(), std::move(ran)};
  }

  // Runs `work` on a thread of its own while this thread holds the database, so that the work, once
  // started, waits there. As soon as `started` holds or the work is over, `during` runs, the
  // database still held, told whether the work was already over; returns once the work is over. A
  // start not seen within 30 s is a failure, and `during` then does not run.
  void while_waiting_for_database(const std::function<void()>& work, const std::function<bool()>& started,
                                  const std::function<void(bool work_over)>& during) {
    std::atomic<bool> over{false};
    std::thread working;
    (void)state_->db->with_connection([&](sqlite::Connection&) -> std::expected<void, sqlite::Error> {
      working = std::thread([&] {
        work();
        over = true;
      });
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!started() && !over) {
        if (std::chrono::steady_clock::now() >= deadline) {
          ADD_FAILURE() << "the work did not start within 30 s";
          return {};
        }
        std::this_thread::yield();
      }
      during(over);
      return {};
    });
    if (working.joinable()) working.join();
  }
};

}  // namespace quillon::app::testing
