/*
 * Checks the finance report download against a fake marketplace, whose address each test puts into
 * the base URL variable, or replaces there, for its own scope. The fixture holds the clock at 12
 * March 2025 and captures the console. A client that cannot be built, a week fetched as one chunk
 * and a stop flag raised beforehand are told apart by the returned value and by the requests the
 * fake recorded.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "app/sync/finance_download.h"
#include "core/console.h"
#include "core/time/fake_clock.h"
#include "market/wb/hosts.h"
#include "tests/fakes/fake_wb/fake_wb.h"
#include "tests/support/system_test_support.h"

namespace quillon::app {
namespace {

using namespace std::chrono;

constexpr time::CalendarDay march(unsigned d) { return time::CalendarDay{year{2025} / 3 / d}; }

class FinanceDownload : public ::testing::Test {
 protected:
  std::unique_ptr<fakes::FakeWb> fake = fakes::FakeWb::start().value();
  time::FakeClock clock{time::UtcInstant{sys_days{march(12)}}};
  time::ScopedClock scoped{clock};
  console::Capture console;
};

TEST_F(FinanceDownload, ClientThatCannotBeBuiltIsTheTasksError) {
  // The fake runs but is not the host named here, so its empty request list below shows that it
  // was not asked.
  const testing::ScopedEnv override_base{market::wb_base_url_variable, "http://example.com"};
  const auto entries = sync::download_finance_chunked("T", nullptr, nullptr, march(3), march(9));
  ASSERT_FALSE(entries.has_value());
  EXPECT_TRUE(entries.error().starts_with(
      "Не удалось создать adapter для финансов: Ошибка инициализации адаптера Wildberries: "))
      << entries.error();
  EXPECT_TRUE(fake->requests().empty());
  EXPECT_TRUE(console.lines(console::Stream::out).empty());
}

TEST_F(FinanceDownload, ChunksOfItsOwnClient) {
  const testing::ScopedEnv override_base{market::wb_base_url_variable, fake->base_url().c_str()};
  const auto cancel = std::make_shared<time::CancelFlag>();
  const auto entries = sync::download_finance_chunked("T", cancel, nullptr, march(3), march(9));
  ASSERT_TRUE(entries.has_value()) << entries.error();
  ASSERT_EQ(entries->size(), 1u);
  // Seven days, 3 to 9 March, fit one chunk and cost one request.
  EXPECT_EQ(entries->front().first_day, march(3));
  EXPECT_EQ(entries->front().last_day, march(9));
  ASSERT_EQ(fake->requests().size(), 1u);
  EXPECT_EQ(fake->requests()[0].header("User-Agent"), "Quillon/1.0");
}

// A run that failed sets the stop flag and does not wait: the download ends as on a cancel, without
// touching the user's cancel flag.
TEST_F(FinanceDownload, StopFlagEndsItAsACancelDoes) {
  const testing::ScopedEnv override_base{market::wb_base_url_variable, fake->base_url().c_str()};
  const auto cancel = std::make_shared<time::CancelFlag>();
  const auto stop = std::make_shared<time::CancelFlag>();
  // Raised before the call, so even 31 days yield an empty list, which is a value and not an
  // error.
  stop->set();
  const auto entries = sync::download_finance_chunked("T", cancel, stop, march(1), march(31));
  ASSERT_TRUE(entries.has_value()) << entries.error();
  EXPECT_TRUE(entries->empty());
  EXPECT_TRUE(fake->requests().empty());
  EXPECT_FALSE(cancel->is_set());
}

}  // namespace
}  // namespace quillon::app
