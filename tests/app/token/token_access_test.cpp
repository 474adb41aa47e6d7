// How a run reads the refusals of its token, against the fake marketplace's seller information:
// each category decided once, the seller information asked at most once per category (one request
// and the client's tries of it), and a category that answered in the run never missing.

#include "app/token/token_access.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/token/token_texts.h"
#include "app/wb_client.h"
#include "core/time/fake_clock.h"
#include "market/wb/hosts.h"
#include "tests/fakes/fake_wb/fake_wb.h"
#include "tests/support/system_test_support.h"

namespace quillon::app {
namespace {

using namespace std::chrono_literals;
namespace texts = sync_texts;

// Plays short runs against a fake marketplace and checks how a token's refusals are read. A case
// is a list of steps: a route that answered is noted, a refused one is read and its verdict
// compared. Both calls work on one TokenAccess, which carries what was decided about a category
// from step to step, so the order of the steps matters. After the last step the requests for the
// seller information and the missing categories are compared. The errors below are the refusals
// fed to those steps.
const market::MarketplaceError plain_401 = market::MarketplaceError::Http{401, R"({"title":"unauthorized"})"};
// Same status as plain_401; just the detail differs. With it an undecided category is missing
// after 0 seller information requests, where plain_401 costs 1.
const market::MarketplaceError scope_401 =
    market::MarketplaceError::Http{401, R"({"title":"unauthorized","detail":"token scope not allowed"})"};
// Not a 401, so it must leave the category undecided: the plain_401 after it still asks the seller
// information.
const market::MarketplaceError down_500 = market::MarketplaceError::Http{500, "down"};

// One step of a run: a route of `set` answered, or it was refused with `failure` and the access
// read it as `read`.
struct Step {
  std::string_view set;
  std::optional<market::MarketplaceError> failure;  // none: the route answered
  // Compared for refused steps alone; an answered step leaves the default, which nothing reads.
  TokenRefusal read = TokenRefusal::none;
};

Step answered(std::string_view set) { return {set, std::nullopt}; }
Step refused(std::string_view set, const market::MarketplaceError& failure, TokenRefusal read) {
  return {set, failure, read};
}

struct Case {
  std::string name;
  // The JSON array text itself, spliced into a script object by the test.
  std::optional<std::string> seller_info;  // the fake's answer of the seller information: a script's
                                           // answers; none: its fixture
  std::vector<Step> steps;
  // Counts requests on the wire, tries included, so one question that keeps failing counts as 4.
  std::size_t seller_info_requests;
  // Names of categories, not of sets: funnel, stocks and storage are refused in the first case and
  // give one name.
  std::vector<std::string> missing;
  std::optional<int> timeout_secs = std::nullopt;  // how long a try waits; none: as long as a run's
};

class TokenAccessReads : public ::testing::Test {
 protected:
  // The client of a run, whose tries time out after `timeout_secs` when given.
  static market::WildberriesAdapter client(std::optional<int> timeout_secs) {
    // Starts from the configuration a run uses and changes the timeout alone, so the number of
    // tries stays the one the cases count.
    market::ClientConfig config = wb_client_config();
    if (timeout_secs) config.timeout_secs = *timeout_secs;
    return market::new_wildberries_adapter(config).value();
  }

  std::size_t seller_info_requests() const {
    std::size_t count = 0;
    // Looks for the path inside the target, so a query after it would not hide a request.
    for (const auto& request : fake_->requests()) count += request.target.contains("/api/v1/seller-info") ? 1 : 0;
    return count;
  }

  // The members depend on their order: the scoped clock refers to clock_, and base_ takes its
  // address from the running fake_. Destruction goes the other way round, so the fake outlives the
  // variable that points at it.
  time::FakeClock clock_{time::UtcInstant{std::chrono::sys_days{std::chrono::year{2024} / 5 / 15}}};
  time::ScopedClock clock_in_use_{clock_};
  std::unique_ptr<fakes::FakeWb> fake_ = fakes::FakeWb::start({.token = "T"}).value();
  quillon::testing::ScopedEnv base_{market::wb_base_url_variable, fake_->base_url().c_str()};
};

TEST_F(TokenAccessReads, EachCategoryIsDecidedOnce) {
  using enum TokenRefusal;
  // Ten repeats outlast the largest case, which makes 8 requests, so the fake does not run out of
  // failures midway.
  const std::string seller_info_500 = R"([{"status":500,"body":"down","repeat":10}])";
  // Funnel, stocks, storage and acceptance share one category, campaign stats and ad spend
  // another. That explains the counts: four refusals in one category cost 4 requests, and four
  // spread over both cost 8. A seller information that refuses with 401 counts 1, as that answer
  // is not tried again. In the time-out case a try waits 1 second and the answer comes after 1500
  // ms.
  const std::vector<Case> cases{
      {"the seller information answers: the category is missing from its first 401 on",
       std::nullopt,
       {refused(texts::set_funnel, plain_401, missing_category),
        refused(texts::set_stocks, plain_401, missing_category),
        refused(texts::set_storage, plain_401, missing_category)},
       1,
       {"Аналитика"}},
      {"the seller information fails: asked once with its tries, every 401 of the category a failure",
       seller_info_500,
       {refused(texts::set_funnel, plain_401, none), refused(texts::set_stocks, plain_401, none),
        refused(texts::set_funnel, plain_401, none), refused(texts::set_storage, plain_401, none)},
       4,
       {}},
      {"the seller information times out: the same",
       R"([{"status":200,"fixture":"common/api.v1.seller-info.json","delay_ms":1500,"repeat":10}])",
       {refused(texts::set_funnel, plain_401, none), refused(texts::set_stocks, plain_401, none),
        refused(texts::set_acceptance, plain_401, none)},
       4,
       {},
       1},
      {"each undecided category is asked once",
       seller_info_500,
       {refused(texts::set_funnel, plain_401, none), refused(texts::set_campaign_stats, plain_401, none),
        refused(texts::set_stocks, plain_401, none), refused(texts::set_ad_spend, plain_401, none)},
       8,
       {}},
      {"a category that answered: its 401 is a failure, the seller information asked once",
       std::nullopt,
       {answered(texts::set_funnel), answered(texts::set_funnel), refused(texts::set_funnel, plain_401, none),
        refused(texts::set_stocks, plain_401, none), refused(texts::set_funnel, plain_401, none)},
       1,
       {}},
      {"a category that answered: even the marketplace's words do not make it missing",
       std::nullopt,
       {answered(texts::set_stocks), refused(texts::set_funnel, scope_401, none)},
       0,
       {}},
      {"a category that answered, and then the seller information refuses the token",
       R"([{"status":401,"fixture":"errors/401.json","repeat":10}])",
       {answered(texts::set_funnel), refused(texts::set_funnel, plain_401, token_refused)},
       1,
       {}},
      {"the marketplace's words: missing without asking",
       std::nullopt,
       {refused(texts::set_campaign_stats, scope_401, missing_category),
        refused(texts::set_ad_spend, plain_401, missing_category)},
       0,
       {"Продвижение"}},
      {"a failure that is no refusal decides nothing", std::nullopt,
       {refused(texts::set_funnel, down_500, none), refused(texts::set_funnel, plain_401, missing_category)}, 1,
       {"Аналитика"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fake is shared by the cases, so its script and recorded requests must be cleared before
    // the next script is set; otherwise the counts would add up across cases.
    fake_->reset();
    if (c.seller_info) {
      ASSERT_TRUE(
          fake_->script_json(R"({"method":"GET","role":"common","path":"/api/v1/seller-info","answers":)" +
                             *c.seller_info + "}"));
    }
    // A new access per case, since it remembers decided categories. Its token is the one the fake
    // was started with.
    TokenAccess access{client(c.timeout_secs), "T"};
    for (const Step& step : c.steps) {
      // Sets are mapped to their category here, so two sets of one category reach the access as
      // the same pointer.
      const TokenCategory* category = category_of_set(step.set);
      if (!step.failure) {
        access.note_answered(category);
        continue;
      }
      EXPECT_EQ(access.read(*step.failure, category), step.read) << step.set;
    }
    // Taken after all steps, so a repeated question shows up. In the fourth case funnel and
    // campaign stats cost 4 each, stocks and ad spend nothing: 8.
    EXPECT_EQ(seller_info_requests(), c.seller_info_requests);
    std::vector<std::string> missing;
    for (const TokenCategory* category : access.missing()) missing.emplace_back(category->name);
    EXPECT_EQ(missing, c.missing);
  }
}

}  // namespace
}  // namespace quillon::app
