// The new-items flag through the dispatcher against the fake marketplace: the flags of the answer,
// and false for both, quietly, whenever the token or the answer is missing.

#include "app/reputation/polling_flag.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "market/wb/hosts.h"
#include "tests/app/commands/command_test_support.h"
#include "tests/fakes/fake_wb/fake_wb.h"
#include "tests/support/system_test_support.h"
#include "vault/vault_layout.h"

namespace quillon::app::test {
namespace {

constexpr char no_news[] = R"({"has_new_feedbacks":false,"has_new_questions":false})";

// Seller b always holds the token "T" that the fake marketplace accepts, so a test whose first
// seller has no connection also shows that the command does not fall back on the second one.
std::string profile_with(std::string_view first_seller_marketplaces) {
  return std::string{R"({"sellers":[{"id":"a","name":"a","marketplaces":)"} + std::string{first_seller_marketplaces} +
         R"(},{"id":"b","name":"b","marketplaces":{"wildberries":{"token":"T","last_validated":null,"active":true,)"
         R"("additional_params":{}}}}],"spreadsheet_id":null})";
}

class PollingFlag : public CommandTest {
 protected:
  PollingFlag() {
    // The connection is inactive, and the first test still gets its flags through it: `active`
    // does not decide whether the command asks.
    write_profile(R"({"wildberries":{"token":"T","last_validated":null,"active":false,"additional_params":{}}})");
  }

  void write_profile(std::string_view first_seller_marketplaces) {
    quillon::testing::write_text(vault::profile_file_path(), profile_with(first_seller_marketplaces));
  }
  // `answers` is a JSON array spliced into the script for the flag's endpoint. Its entries are
  // served in order, one to a request, unless an entry carries `repeat`.
  void answer_flag_with(const std::string& answers) {
    ASSERT_TRUE(fake_->script_json(R"({"method":"GET","role":"feedbacks","path":"/api/v1/new-feedbacks-questions",)"
                                   R"("answers":)" + answers + "}"));
  }
  std::size_t requests() const { return fake_->requests().size(); }

  // Must stay declared before `wb_override_`, whose initializer reads this server's address.
  // Members are destroyed in reverse order, so the override ends before the server does.
  std::unique_ptr<fakes::FakeWb> fake_ =
      fakes::FakeWb::start({.port = 0, .fixtures = fakes::default_wb_fixtures(), .token = "T", .scripts = {}}).value();

 private:
  quillon::testing::ScopedEnv wb_override_{market::wb_base_url_variable, fake_->base_url().c_str()};
};

TEST_F(PollingFlag, TheAnswersFlagsWithTheFirstSellersToken) {
  EXPECT_EQ(ok("get_reputation_polling_flag"), R"({"has_new_feedbacks":false,"has_new_questions":true})");
  // The first answer carries "error":true beside its flags, and the flags still count. An empty
  // `data` and a null one both read as no news.
  answer_flag_with(R"([{"status":200,"body":"{\"data\":{\"hasNewQuestions\":true,\"hasNewFeedbacks\":true},\"error\":true}"},)"
                   R"({"status":200,"body":"{\"data\":{}}"},{"status":200,"body":"{\"data\":null}"}])");
  EXPECT_EQ(ok("get_reputation_polling_flag"), R"({"has_new_feedbacks":true,"has_new_questions":true})");
  EXPECT_EQ(ok("get_reputation_polling_flag"), no_news);
  EXPECT_EQ(ok("get_reputation_polling_flag"), no_news);
  // A well-formed answer that is not the flags is not asked again: the same answer would come back.
  EXPECT_EQ(requests(), 4u);
  EXPECT_EQ(fake_->requests()[0].header("Authorization"), "T");
}

TEST_F(PollingFlag, WithoutTheFirstSellersConnectionNothingIsAsked) {
  // An empty connection list, then no profile file at all: both are answered without a request.
  write_profile("{}");
  EXPECT_EQ(ok("get_reputation_polling_flag"), no_news);
  std::filesystem::remove(vault::profile_file_path());
  EXPECT_EQ(ok("get_reputation_polling_flag"), no_news);
  EXPECT_EQ(requests(), 0u);
}

TEST_F(PollingFlag, ARefusedTokenIsAskedOnceAServerFaultAgain) {
  write_profile(R"({"wildberries":{"token":"wrong","last_validated":null,"active":true,"additional_params":{}}})");
  EXPECT_EQ(ok("get_reputation_polling_flag"), no_news);
  EXPECT_EQ(requests(), 1u);
  write_profile(R"({"wildberries":{"token":"T","last_validated":null,"active":true,"additional_params":{}}})");
  answer_flag_with(R"([{"status":500,"body":"x","repeat":10}])");
  EXPECT_EQ(ok("get_reputation_polling_flag"), no_news);
  // The count runs on from the refused token's single request, so more than two means at least two
  // for the 500.
  EXPECT_GT(requests(), 2u) << "retried";
}

}  // namespace
}  // namespace quillon::app::test
