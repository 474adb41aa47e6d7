/*
 * Checks the clocks, the pauses they make and the flag that cancels a pause. A fake clock moves
 * its time without waiting, while the real one sleeps, for a time scaled by an environment
 * variable. The active clock and that variable outlive a single test, so the end of a
 * ScopedClock's scope puts the former clock back and the fixture removes the variable.
 */
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/time/clock.h"
#include "core/time/fake_clock.h"
#include "core/time/real_clock.h"
#include "core/time/rfc3339.h"
#include "core/time/time_scale.h"

namespace quillon::time {
namespace {

using namespace std::chrono;

const UtcInstant kStart = UtcInstant{sys_days{2025y / 1 / 10}} + 8h;

TEST(FakeClock, PauseReturnsAtOnceAndMovesBothClocks) {
  FakeClock fake{kStart, 3h};
  const auto monotonic_start = fake.monotonic_now();
  fake.pause(60s);
  EXPECT_EQ(fake.now().utc, kStart + 60s);
  EXPECT_EQ(fake.now().local_offset, 3h);
  EXPECT_EQ(fake.monotonic_now() - monotonic_start, 60s);

  // Advancing moves the time but is not recorded as a pause, so the list below holds the 60 s
  // alone.
  fake.advance(500ms);
  EXPECT_EQ(format_rfc3339_utc_z(fake.now().utc), "2025-01-10T08:01:00.500Z");
  EXPECT_EQ(fake.pauses(), (std::vector<nanoseconds>{60s}));
}

TEST(FakeClock, CancelledPauseLeavesTimeStill) {
  FakeClock fake{kStart};
  CancelFlag cancel;
  EXPECT_EQ(fake.pause(1h, cancel), PauseEnd::elapsed);
  cancel.set();
  EXPECT_EQ(fake.pause(1h, cancel), PauseEnd::cancelled);
  EXPECT_EQ(fake.now().utc, kStart + 1h);
  // The cancelled pause is recorded too, although it moved no time: two hours were asked for and
  // one has passed.
  EXPECT_EQ(fake.pauses(), (std::vector<nanoseconds>{1h, 1h}));
}

TEST(ActiveClock, ScopedReplacementIsUndoneInOrder) {
  // The address is kept before any replacement, so the last check can tell that the same clock is
  // back and not merely an equal one.
  Clock* const real = &active_clock();
  FakeClock outer{kStart};
  {
    const ScopedClock outer_scope{outer};
    EXPECT_EQ(&active_clock(), &outer);
    FakeClock inner{kStart};
    {
      const ScopedClock inner_scope{inner};
      // The pause goes to the innermost clock; the outer one must still stand at its start
      // afterwards.
      active_clock().pause(5s);
      EXPECT_EQ(inner.now().utc, kStart + 5s);
    }
    EXPECT_EQ(&active_clock(), &outer);
    EXPECT_EQ(outer.now().utc, kStart);
  }
  EXPECT_EQ(&active_clock(), real);
}

class TimeScale : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("QUILLON_TIME_SCALE"); }

  // The length of a 60 s pause, and what standard error said, for the variable set to `value`.
  std::pair<nanoseconds, std::string> scaled_minute(const char* value) {
    setenv("QUILLON_TIME_SCALE", value, 1);
    ::testing::internal::CaptureStderr();
    // The clock is built after the variable is set and while standard error is captured, because
    // the complaint is expected from the constructor. The scaling below runs after the capture has
    // ended.
    const RealClock clock;
    std::string said = ::testing::internal::GetCapturedStderr();
    return {clock.scaled(60s), said};
  }
};

TEST_F(TimeScale, PositiveFiniteFactorShrinksPauses) {
  for (const char* value : {"0.001", "1e-3"}) {
    auto [pause, said] = scaled_minute(value);
    EXPECT_EQ(pause, 60ms) << value;
    EXPECT_EQ(said, "") << value;
  }
  EXPECT_EQ(scaled_minute("2").first, 120s);
}

// The whole value must be a number: 0.5x is refused rather than read as 0.5, and the pause keeps
// its full 60 s.
TEST_F(TimeScale, OtherValuesAreIgnoredWithOneLine) {
  for (const char* value : {"abc", "0", "-1", "inf", "nan", "0.5x", ""}) {
    auto [pause, said] = scaled_minute(value);
    EXPECT_EQ(pause, 60s) << value;
    EXPECT_EQ(said, "QUILLON_TIME_SCALE value \"" + std::string{value} +
                        "\" ignored: it is not a positive finite number\n");
  }
}

TEST_F(TimeScale, UnsetMeansUnscaledAndSilent) {
  // The environment the tests run in may have set the variable.
  unsetenv("QUILLON_TIME_SCALE");
  ::testing::internal::CaptureStderr();
  const RealClock clock;
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(clock.scaled(60s), 60s);
}

// A rate limit that waited a shrunk minute must see a whole minute gone, or it waits again.
TEST_F(TimeScale, ScaledMonotonicTimeMovesByTheWholePause) {
  setenv("QUILLON_TIME_SCALE", "0.001", 1);
  RealClock clock;
  const auto scaled_start = clock.scaled_monotonic_now();
  const auto real_start = clock.monotonic_now();
  // Really sleeps about 60 ms. The scaled time must still move by 60 s, while the bound of 30 s on
  // the real time leaves wide room for a slow machine.
  clock.pause(60s);
  EXPECT_GE(clock.scaled_monotonic_now() - scaled_start, 60s);
  EXPECT_LT(clock.monotonic_now() - real_start, 30s);
  FakeClock fake{kStart};
  fake.pause(60s);
  EXPECT_EQ(fake.scaled_monotonic_now(), fake.monotonic_now());
}

TEST(ActiveClock, EpochChangesWithEveryReplacement) {
  const auto before = active_clock_epoch();
  FakeClock fake{kStart};
  std::uint64_t during = 0;
  {
    const ScopedClock scoped{fake};
    during = active_clock_epoch();
  }
  EXPECT_NE(during, before);
  // Putting the old clock back changes the epoch as well. Nothing is said about whether it differs
  // from the one before.
  EXPECT_NE(active_clock_epoch(), during);
}

TEST(ScaledDuration, HugeFactorsSaturate) {
  // A year is about 3.2e16 ns, and times 1e12 it is far beyond the 9.2e18 that 64 bits hold.
  EXPECT_EQ(scaled_duration(hours{24 * 365}, 1e12), nanoseconds::max());
  // As a double the largest count rounds up to 2^63, one more than fits, so even a factor of 1 has
  // to be caught.
  EXPECT_EQ(scaled_duration(nanoseconds::max(), 1.0), nanoseconds::max());
  // 1.5 ns comes out as 2, so the result is rounded and not cut.
  EXPECT_EQ(scaled_duration(3ns, 0.5), 2ns);
}

TEST(CancelFlag, SettingWakesAnHourLongWait) {
  CancelFlag cancel;
  RealClock clock;
  // The flag may be set before the pause begins or during it, and both orders must end it. A
  // missed wake-up would show as a test hanging for an hour.
  std::thread setter{[&] { cancel.set(); }};
  EXPECT_EQ(clock.pause(1h, cancel), PauseEnd::cancelled);
  setter.join();
}

TEST(CancelFlag, SetFlagEndsWaitsAtOnce) {
  CancelFlag cancel;
  // set returns whether the flag was set already: false the first time, true the second.
  EXPECT_FALSE(cancel.set());
  EXPECT_TRUE(cancel.set());
  EXPECT_TRUE(cancel.is_set());
  RealClock clock;
  EXPECT_EQ(clock.pause(1h, cancel), PauseEnd::cancelled);
  // The longest possible wait must not overflow when it is turned into a deadline.
  EXPECT_TRUE(cancel.wait_for(nanoseconds::max()));

  cancel.clear();
  EXPECT_FALSE(cancel.is_set());
  EXPECT_EQ(clock.pause(0s, cancel), PauseEnd::elapsed);
}

TEST(CancelFlag, EveryWaiterWakes) {
  CancelFlag cancel;
  std::vector<std::thread> waiters;
  std::atomic<int> cancelled{0};
  for (int i = 0; i < 4; ++i) {
    waiters.emplace_back([&] {
      if (cancel.wait_for(1h)) ++cancelled;
    });
  }
  // Some threads may not be waiting yet. The flag stays set, so latecomers return at once and the
  // count is still four.
  cancel.set();
  // The threads use the flag and the counter by reference, so they must be joined before either
  // goes away, and before the count is read.
  for (auto& waiter : waiters) waiter.join();
  EXPECT_EQ(cancelled.load(), 4);
}

}  // namespace
}  // namespace quillon::time
