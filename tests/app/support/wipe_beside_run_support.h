#pragma once
// The cabinet wipe beside a run that writes the cabinet's rows, in the interval synchronisation's
// setting (range_test_support.h): the wipe through the dispatcher, the cabinet connected again
// after it, and a wipe and a run started together from one latch.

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
};

}  // namespace quillon::app::testing
