/*
 * Builds the setting in which the warehouse-speed commands run: an application state on the test's
 * own database, a dispatcher over that state, and a fake marketplace whose address replaces the
 * public card host. Tests first shape the tables and script the card answers, then send commands,
 * and afterwards read back the requests, events and pauses that were recorded. Setup helpers fail
 * the test themselves when a step does not work.
 */
#include "tests/app/wb_public/wb_public_test_support.h"

#include <chrono>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "market/wb/hosts.h"

namespace quillon::wb_public::test {
namespace {

// Swaps the start state's database for the test's, so commands and direct SQL see the same rows.
std::shared_ptr<app::AppState> state_with(const std::shared_ptr<db::Database>& database) {
  auto state = app::testing::InvokeHarness::start_state();
  state->db = database;
  return state;
}

}  // namespace

// Members initialise in the order the class declares them: the fake is already running when its
// address is read, and the override is in place before the state and the dispatcher are made.
WbPublicTest::WbPublicTest()
    : public_override_(market::wb_public_base_url_variable, (fake_->base_url() + "/public").c_str()),
      state_(state_with(shared_db())),
      harness_(state_) {}

std::string WbPublicTest::ok(std::string_view command, std::string_view payload) {
  const auto answer = invoke(command, payload);
  EXPECT_TRUE(answer.ok) << command << " " << payload << ": " << answer.body;
  return answer.body;
}

std::string WbPublicTest::refused(std::string_view command, std::string_view payload) {
  const auto answer = invoke(command, payload);
  EXPECT_FALSE(answer.ok) << command << " " << payload << ": " << answer.body;
  return answer.body;
}

void WbPublicTest::add_skus(int count, std::int64_t seller, std::int64_t first) {
  // Counts up from 0 in SQL: count 3 with first 5 inserts 5, 6 and 7. The seed row is there
  // regardless, so count has to be at least 1.
  run(fmt::format("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < {0}) "
                  "INSERT INTO known_skus (nm_id, product_name, seller_id) SELECT {1} + i, 'SKU', {2} FROM n",
                  count, first, seller));
}

void WbPublicTest::keep_destinations(std::initializer_list<std::int64_t> dest_ids) {
  // An empty list is valid in SQLite and would delete every destination.
  run(fmt::format("DELETE FROM wb_dest_catalog WHERE dest_id NOT IN ({})", fmt::join(dest_ids, ", ")));
}

void WbPublicTest::answer_cards(std::uint32_t status, std::string body, std::uint32_t repeat, std::uint64_t delay_ms) {
  fakes::FakeScript script{.method = "GET", .role = "public", .path = "/cards/v4/detail", .query = {}, .answers = {}};
  script.answers.push_back({.status = status, .body = std::move(body), .delay_ms = delay_ms, .repeat = repeat});
  ASSERT_TRUE(fake_->script(script).has_value());
}

void WbPublicTest::answer_cards_fixture(std::uint32_t repeat) {
  fakes::FakeScript script{.method = "GET", .role = "public", .path = "/cards/v4/detail", .query = {}, .answers = {}};
  script.answers.push_back({.fixture = std::string{card_fixture}, .repeat = repeat});
  ASSERT_TRUE(fake_->script(script).has_value());
}

std::vector<fakes::RecordedRequest> WbPublicTest::card_requests() const {
  std::vector<fakes::RecordedRequest> cards;
  for (auto& request : fake_->requests()) {
    // The fake records requests of other roles as well; only the public ones are card requests.
    if (request.role == "public") cards.push_back(request);
  }
  return cards;
}

std::vector<std::string> WbPublicTest::events(std::string_view name) const {
  std::vector<std::string> payloads;
  for (const auto& event : harness_.events()) {
    if (event.name == name) payloads.push_back(event.payload);
  }
  return payloads;
}

std::vector<std::int64_t> WbPublicTest::pauses_ms() {
  std::vector<std::int64_t> pauses;
  for (const auto pause : clock().pauses()) {
    // The cast drops any part below a whole millisecond.
    pauses.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(pause).count());
  }
  return pauses;
}

}  // namespace quillon::wb_public::test
