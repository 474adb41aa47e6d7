#pragma once
// The setting of the warehouse-speed tests: a migrated vault with the seeded reference tables, the
// store tests' fake clock, the fake marketplace as the public card host, and the commands driven
// through the real dispatcher (asynchronous calls run at once) with the events they send.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/app/db/store_test_support.h"
#include "tests/app/support/invoke_harness.h"
#include "tests/fakes/fake_wb/fake_wb.h"
#include "tests/support/system_test_support.h"

namespace quillon::wb_public::test {

// The fixture's card answer: one for every destination.
inline constexpr std::string_view card_fixture = "public/cards.v4.detail.json";

class WbPublicTest : public db::test::StoreTest {
 protected:
  WbPublicTest();

  webview::Answer invoke(std::string_view command, std::string_view payload = "{}") {
    return harness_.invoke(command, payload);
  }
  // The body of a successful answer; a refused one fails the test.
  std::string ok(std::string_view command, std::string_view payload = "{}");
  // The text of a refused answer; a successful one fails the test.
  std::string refused(std::string_view command, std::string_view payload = "{}");
  app::AppState& state() { return harness_.state(); }
  const std::shared_ptr<app::AppState>& shared_state() { return state_; }

  // `count` SKUs of `seller`, ids first, first + 1, ...
  void add_skus(int count, std::int64_t seller = 1, std::int64_t first = 1);
  // Cuts the destination catalogue to these destinations.
  void keep_destinations(std::initializer_list<std::int64_t> dest_ids);
  // Puts `repeat` answers in front of the card route.
  void answer_cards(std::uint32_t status, std::string body, std::uint32_t repeat = 1, std::uint64_t delay_ms = 0);
  void answer_cards_fixture(std::uint32_t repeat = 1);
  // The card requests the fake received, in order.
  std::vector<fakes::RecordedRequest> card_requests() const;
  // The payloads of the events of that name, in order.
  std::vector<std::string> events(std::string_view name) const;
  // The recorded pauses in milliseconds.
  std::vector<std::int64_t> pauses_ms();

  std::unique_ptr<fakes::FakeWb> fake_ = fakes::FakeWb::start().value();

 private:
  quillon::testing::ScopedEnv public_override_;
  std::shared_ptr<app::AppState> state_;
  app::testing::InvokeHarness harness_;
};

}  // namespace quillon::wb_public::test
