// The manual answer through the dispatcher: text limits, the profile and token, what a post that
// succeeds or fails records, the review's queue entry set aside and given back only after a post
// that surely did not arrive, an entry a killed process left behind, and the race with the sender
// for one entry.

#include "app/responses/manual_answer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fmt/format.h>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/wb_client.h"
#include "market/http/client_config.h"
#include "market/wb/feedback_answer.h"
#include "market/wb/hosts.h"
#include "market/wb/wildberries_adapter.h"
#include "tests/app/responses/responses_test_support.h"
#include "tests/fakes/fake_wb/fake_wb.h"
#include "tests/support/system_test_support.h"
#include "vault/vault_layout.h"

namespace quillon::responses::test {
namespace {

namespace fs = std::filesystem;

// The profile path is set once per process, as start-up does.
fs::path profile_file() { return vault::profile_file_path(); }

const std::string with_token =
    R"({"sellers":[{"id":"seller_a","name":"a","marketplaces":{"wildberries":{"token":"T","last_validated":null,)"
    R"("active":true,"additional_params":{}}}}],"spreadsheet_id":null})";

class ManualAnswer : public ResponsesTest {
 protected:
  ManualAnswer() {
    quillon::testing::write_text(profile_file(), with_token);
    run("INSERT INTO response_queue (review_id, rule_id, template_id, rendered_text, scheduled_at, status, created_at) "
        "VALUES ('R6', 5, 9, 'a', 'x', 'pending', 'x')");
  }

  std::string answer(std::string_view text) {
    return fmt::format(R"({{"reviewId":"R6","answerText":"{}"}})", text);
  }
  std::size_t posts() const { return fake_->requests().size(); }

  std::unique_ptr<fakes::FakeWb> fake_ =
      fakes::FakeWb::start({.port = 0, .fixtures = fakes::default_wb_fixtures(), .token = "T", .scripts = {}}).value();

 private:
  quillon::testing::ScopedEnv wb_override_{market::wb_base_url_variable, fake_->base_url().c_str()};
};

TEST_F(ManualAnswer, RefusalsBeforeThePostWriteNothing) {
  EXPECT_EQ(refused("send_review_answer", answer("a")), "Текст слишком короткий: 1 символ (минимум 2)");
  std::string long_text;
  for (int i = 0; i < 5001; ++i) long_text += "я";
  EXPECT_EQ(refused("send_review_answer", answer(long_text)), "Текст слишком длинный: 5001 символ (максимум 5000)");
  quillon::testing::write_text(profile_file(), R"({"sellers":[],"spreadsheet_id":null})");
  EXPECT_EQ(refused("send_review_answer", answer("ab")),
            "Токен Wildberries не найден. Подключите кабинет на странице «Синхронизация».");
  fs::remove(profile_file());
  EXPECT_TRUE(refused("send_review_answer", answer("ab")).starts_with("Ошибка загрузки профиля: "));
  EXPECT_EQ(posts(), 0u);
  EXPECT_EQ(integer("SELECT count(*) FROM response_audit"), 0);
  EXPECT_EQ(rows("SELECT status FROM response_queue"), std::vector<std::string>{"pending"});
}

TEST_F(ManualAnswer, APostedAnswerMarksTheReviewAndCancelsItsPendingEntry) {
  EXPECT_EQ(ok("send_review_answer", answer("ab")),
            R"({"sent":true,"review_id":"R6","answer_text":"ab","error":null})");
  ASSERT_EQ(posts(), 1u);
  EXPECT_EQ(fake_->requests()[0].body, R"({"id":"R6","text":"ab"})");
  EXPECT_EQ(rows("SELECT answer_text, answer_state, answer_create_date FROM wb_reviews WHERE id = 'R6'"),
            std::vector<std::string>{"ab|wbRu|2026-12-15T12:00:00+00:00"});
  EXPECT_EQ(rows("SELECT status FROM response_queue"), std::vector<std::string>{"cancelled"});
  EXPECT_EQ(rows("SELECT action, actor, rule_id, final_text FROM response_audit"),
            std::vector<std::string>{"manual|user|NULL|ab"});
  EXPECT_EQ(integer("SELECT count(*) FROM notifications"), 0);
  EXPECT_EQ(rows("SELECT daily_count_today FROM response_settings"), std::vector<std::string>{"0"});

  EXPECT_EQ(ok("send_review_answer", R"({"reviewId":"R7","answerText":"  "})"),
            R"({"sent":true,"review_id":"R7","answer_text":"  ","error":null})");
  EXPECT_EQ(fake_->requests()[1].body, R"({"id":"R7","text":"  "})");
}

TEST_F(ManualAnswer, AFailedPostGivesTheEntryBack) {
  ASSERT_TRUE(fake_->script_json(
      R"({"method":"POST","role":"feedbacks","path":"/api/v1/feedbacks/answer","answers":[{"status":400,"body":"x"}]})"));
  EXPECT_EQ(ok("send_review_answer", answer("ab")),
            R"({"sent":false,"review_id":"R6","answer_text":"ab","error":"Ошибка HTTP 400: x"})");
  EXPECT_EQ(rows("SELECT status FROM response_queue"), std::vector<std::string>{"pending"});
  EXPECT_EQ(rows("SELECT action, actor FROM response_audit"), std::vector<std::string>{"failed|user"});
  EXPECT_EQ(rows("SELECT answer_state FROM wb_reviews WHERE id = 'R6'"), std::vector<std::string>{"none"});
}

struct FailedPost {
  const char* name;
  std::optional<std::string> answers;  // of the answer route; none: nothing listens at all
  bool given_back;
  std::size_t posts;  // of the manual answer that reached the marketplace
};

// The address of a server that has just stopped: a connection there is refused.
std::string closed_base_url() { return fakes::FakeWb::start().value()->base_url(); }

// A failed manual post, then a pass of the sender. One that may have been delivered keeps the entry
// it set aside cancelled, so that the sender never answers the review a second time, and says that
// the answer may have arrived; one that the marketplace surely did not take gives the entry back,
// and the sender then posts it once.
TEST_F(ManualAnswer, OnlyAPostThatSurelyDidNotArriveLeavesTheReviewToTheSender) {
  run("UPDATE response_settings SET auto_send_enabled = 1");
  const FailedPost cases[] = {
      // Answered long after the client gave up; the fake's end wakes the answer.
      {"a timeout after sending", R"([{"status":204,"delay_ms":600000}])", false, 1},
      {"500", R"([{"status":500,"body":"down"}])", false, 1},
      {"refused before sending", std::nullopt, true, 0},
      {"429 every time", R"([{"status":429,"body":"wait","repeat":4}])", true, 4},
      {"400", R"([{"status":400,"body":"x"}])", true, 1},
  };
  market::ClientConfig config = wb_client_config();
  config.timeout_secs = 1;
  const market::WildberriesAdapter client = market::new_wildberries_adapter(config).value();
  const AnswerPoster to_marketplace = [&](std::string_view id, std::string_view text) {
    return market::post_feedback_answer(client, "T", id, text);
  };
  for (const FailedPost& c : cases) {
    SCOPED_TRACE(c.name);
    fake_->reset();
    run("UPDATE response_queue SET status = 'pending', claimed_by = NULL, sent_at = NULL, error = NULL, "
        "rendered_text = 'Спасибо!', scheduled_at = '2026-12-15T11:00:00+00:00'; UPDATE response_settings SET daily_count_today = 0");
    std::expected<SendAnswerResult, std::string> answered;
    if (c.answers) {
      ASSERT_TRUE(fake_->script_json(fmt::format(
          R"({{"method":"POST","role":"feedbacks","path":"/api/v1/feedbacks/answer","answers":{}}})", *c.answers)));
      answered = answer_review(db(), to_marketplace, "R6", "ab");
    } else {
      const quillon::testing::ScopedEnv nobody_listens{market::wb_base_url_variable, closed_base_url().c_str()};
      answered = answer_review(db(), to_marketplace, "R6", "ab");
    }
    ASSERT_TRUE(answered.has_value());
    ASSERT_FALSE(answered->sent);
    EXPECT_EQ(answered->error.value().ends_with(answer_may_be_delivered_note), !c.given_back) << *answered->error;
    EXPECT_EQ(posts(), c.posts);
    EXPECT_EQ(rows("SELECT status FROM response_queue"), std::vector<std::string>{c.given_back ? "pending" : "cancelled"});

    (void)run_sender_pass(db(), to_marketplace, 1);
    EXPECT_EQ(posts(), c.posts + (c.given_back ? 1 : 0));
    EXPECT_EQ(rows("SELECT status FROM response_queue"), std::vector<std::string>{c.given_back ? "sent" : "cancelled"});
  }
}

TEST_F(ManualAnswer, AnEntryTheSenderIsPostingStopsTheCommand) {
  run(fmt::format("UPDATE response_queue SET status = 'sending', claimed_by = '{}'", sender_run_id()));
  EXPECT_EQ(refused("send_review_answer", answer("ab")), answer_in_flight_error);
  EXPECT_EQ(posts(), 0u);
  EXPECT_EQ(integer("SELECT count(*) FROM response_audit"), 0);
  EXPECT_EQ(rows("SELECT status FROM response_queue"), std::vector<std::string>{"sending"});
}

// Automatic sending stays off (the seed's setting) throughout.
TEST_F(ManualAnswer, AnEntryAKilledProcessLeftSendingStopsNothingAfterTheNextStart) {
  for (const bool settled_at_start : {true, false}) {
    SCOPED_TRACE(settled_at_start ? "settled by the start" : "settled by the answer");
    fake_->reset();
    run("DELETE FROM response_audit; DELETE FROM notifications;"
        "UPDATE response_queue SET status = 'sending', error = NULL, claimed_by = 'killed-run'");
    if (settled_at_start) {
      ASSERT_TRUE(settle_interrupted_sends(db(), 1));
      EXPECT_EQ(rows("SELECT status FROM response_queue"), std::vector<std::string>{"unconfirmed"});
    }
    EXPECT_EQ(ok("send_review_answer", answer("ab")),
              R"({"sent":true,"review_id":"R6","answer_text":"ab","error":null})");
    EXPECT_EQ(posts(), 1u);
    EXPECT_EQ(rows("SELECT status, error FROM response_queue"),
              std::vector<std::string>{"unconfirmed|" + std::string(interrupted_send_error)});
    EXPECT_EQ(rows("SELECT action, actor FROM response_audit ORDER BY id"),
              (std::vector<std::string>{"unconfirmed|system", "manual|user"}));
    EXPECT_EQ(rows("SELECT type, severity FROM notifications"), std::vector<std::string>{"response_unconfirmed|warning"});
  }
  EXPECT_EQ(rows("SELECT auto_send_enabled FROM response_settings"), std::vector<std::string>{"0"});
}

// The sender's pass and a manual answer to one review, the pass started in the pause between the
// answer's look-up of the entry and its cancel: in even rounds the answer waits there until the
// sender holds the entry, in odd ones both go on freely. Whoever claims first posts; exactly one
// answer reaches the marketplace in every round.
TEST_F(ManualAnswer, TheSenderAndAManualAnswerNeverBothPost) {
  run("UPDATE response_settings SET auto_send_enabled = 1");
  const market::WildberriesAdapter client = market::new_wildberries_adapter(wb_client_config()).value();
  const AnswerPoster to_fake = [&](std::string_view id, std::string_view text) {
    return market::post_feedback_answer(client, "T", id, text);
  };
  constexpr int rounds = 40;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(fmt::format("round {}", round));
    fake_->reset();
    run("UPDATE response_queue SET status = 'pending', claimed_by = NULL, sent_at = NULL, error = NULL, "
        "rendered_text = 'Спасибо!', scheduled_at = '2026-12-15T11:00:00+00:00'; UPDATE response_settings SET daily_count_today = 0");
    const bool sender_first = round % 2 == 0;
    // Released once the sender holds the entry, or else once its pass is over.
    std::promise<void> released;
    std::once_flag release_once;
    const auto release = [&] { std::call_once(release_once, [&] { released.set_value(); }); };
    const AnswerPoster sender_post = [&](std::string_view id, std::string_view text) {
      release();
      return to_fake(id, text);
    };
    std::thread sender;
    const auto answered = answer_review(db(), to_fake, "R6", "ab", [&] {
      sender = std::thread([&] {
        (void)run_sender_pass(db(), sender_post, 1);
        release();
      });
      if (sender_first) released.get_future().wait();
    });
    sender.join();
    ASSERT_EQ(posts(), 1u);
    if (sender_first) {
      ASSERT_FALSE(answered.has_value());
    }
    if (answered) {
      EXPECT_TRUE(answered->sent);
      EXPECT_EQ(rows("SELECT status FROM response_queue"), std::vector<std::string>{"cancelled"});
    } else {
      EXPECT_EQ(answered.error(), answer_in_flight_error);
      EXPECT_EQ(rows("SELECT status FROM response_queue"), std::vector<std::string>{"sent"});
    }
  }
}

}  // namespace
}  // namespace quillon::responses::test
