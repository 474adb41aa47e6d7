#pragma once
// The setting of the response tests: a migrated vault database (seeded rules, groups, templates and
// settings), the eight fixture reviews R1 to R8 of seller 1 stored unanswered through the reputation
// store, commands through the real dispatcher, and a fake clock at 2026-12-15 12:00:00 UTC.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "app/reputation/store/reputation_rows.h"
#include "core/time/fake_clock.h"
#include "tests/app/commands/command_test_support.h"

namespace quillon::responses::test {

// R1 5★ "Купи у нас дешевле"; R2 5★ photos "[]"; R3 5★ one photo; R4 4★ pros "Удобно"; R5 5★ user
// "анна"; R6 2★ "Мало", size "smaller"; R7 2★ "Плохо"; R8 5★ photos "[ ]". R1 is the oldest, R8 the
// newest.
std::vector<reputation::WbReviewRow> fixture_reviews();
reputation::WbReviewRow fixture_review(std::string_view id);

// The stamp the seed wrote (the store tests' start).
inline constexpr std::string_view seed_stamp = "2025-03-01T09:15:42+00:00";

class ResponsesTest : public app::test::CommandTest {
 protected:
  ResponsesTest();

  time::FakeClock& fake_clock() { return clock_; }
  app::AppState& state() { return *state_; }
  // Sending on, delay 10, random choice off, rule 2 "auto_send" (check 6 of the queue).
  void send_thanks_automatically();

 private:
  time::FakeClock clock_;
  time::ScopedClock clock_in_use_{clock_};
  std::shared_ptr<app::AppState> state_;
};

time::UtcInstant december_15_noon();

}  // namespace quillon::responses::test
