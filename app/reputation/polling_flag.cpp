/*
 * Asks the feedbacks host once and folds the answer into two flags. Token, client and request
 * build on each other in that order, and the first to fail ends the call with both flags false.
 * The return type allows an error, but no path here gives one.
 */
#include "app/reputation/polling_flag.h"

#include "app/token/token.h"
#include "app/wb_client.h"
#include "core/json/record.h"
#include "market/wb/feedbacks/feedbacks_requests.h"

namespace quillon::reputation {

const json::RecordTable& ReputationPollingFlag::json_table() {
  using namespace json::fields;
  using R = ReputationPollingFlag;
  static const json::RecordTable table{"ReputationPollingFlag",
                                       {
                                           field<&R::has_new_feedbacks>("has_new_feedbacks"),
                                           field<&R::has_new_questions>("has_new_questions"),
                                       }};
  return table;
}

std::expected<ReputationPollingFlag, std::string> get_reputation_polling_flag(app::AppState& state) {
  const auto token = app::lookup_wb_token();
  if (!token) return ReputationPollingFlag{};
  const auto client = create_wb_adapter(state.app_stop.get());
  if (!client) return ReputationPollingFlag{};
  const auto flags = market::fetch_new_feedbacks_questions(*client, *token);
  if (!flags) return ReputationPollingFlag{};
  // The caller cannot tell a false sent by the host from the false of a failed step above.
  return ReputationPollingFlag{.has_new_feedbacks = flags->hasNewFeedbacks, .has_new_questions = flags->hasNewQuestions};
}

}  // namespace quillon::reputation
