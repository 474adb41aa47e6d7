/*
 * Builds the common starting point of the response tests: a fixed set of reviews, a fixed noon and
 * a database filled from both. The constructor starts the clock, stores the reviews and then
 * shares that same database with the application state, so commands and direct store calls see the
 * same rows. Lookups by id search a freshly built list, so a test may change the row it gets.
 */
#include "tests/app/responses/responses_test_support.h"

#include "app/reputation/store/reputation_store.h"
#include "tests/app/reputation/reputation_test_support.h"

namespace quillon::responses::test {

time::UtcInstant december_15_noon() {
  using namespace std::chrono;
  return sys_days{2026y / December / 15} + 12h;
}

std::vector<reputation::WbReviewRow> fixture_reviews() {
  std::vector<reputation::WbReviewRow> rows;
  const auto add = [&rows](std::string id, std::int32_t rating) -> reputation::WbReviewRow& {
    // The row count gives the day: the first row gets 2026-12-01, the eighth 2026-12-08. The fixed
    // "0" before it holds for nine rows at most.
    const std::string created = "2026-12-0" + std::to_string(rows.size() + 1) + "T10:00:00Z";
    rows.push_back(reputation::test::review(std::move(id), created, rating, "none"));
    // The reference lasts only until the next add, because push_back may move the rows.
    return rows.back();
  };
  add("R1", 5).text = "Купи у нас дешевле";
  add("R2", 5).photo_links_json = "[]";
  add("R3", 5).photo_links_json = R"(["https://x/1.jpg"])";
  add("R4", 4).pros = "Удобно";
  add("R5", 5).user_name = "анна";
  reputation::WbReviewRow& r6 = add("R6", 2);
  r6.text = "Мало";
  r6.matching_size = "smaller";
  add("R7", 2).text = "Плохо";
  add("R8", 5).photo_links_json = "[ ]";
  return rows;
}

reputation::WbReviewRow fixture_review(std::string_view id) {
  for (reputation::WbReviewRow& row : fixture_reviews()) {
    if (row.id == id) return row;
  }
  return {};
}

ResponsesTest::ResponsesTest() : clock_(december_15_noon()) {
  const auto rows = fixture_reviews();
  EXPECT_EQ(reputation::upsert_wb_reviews(db(), rows), rows.size());
  state_ = std::make_shared<app::AppState>();
  state_->db = shared_db();
}

void ResponsesTest::send_thanks_automatically() {
  run("UPDATE response_rules SET action = 'auto_send' WHERE id = 2;"
      "UPDATE response_settings SET auto_send_enabled = 1, auto_send_delay_minutes = 10, "
      "template_variability_random = 0 WHERE seller_id = 1");
}

}  // namespace quillon::responses::test
