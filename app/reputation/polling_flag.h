#pragma once
// Whether new reviews or questions wait in the seller's cabinet: one request of the feedbacks host
// with the first seller's "wildberries" token. Whenever that cannot be found out (no profile, no
// token, a failed or refused request, an answer that does not decode) both flags are false and
// nothing is said: the interface then simply does not start a reputation sync. Reads no table,
// writes nothing.

#include <expected>
#include <string>

#include "app/state/app_state.h"
#include "core/json/fwd.h"

namespace quillon::reputation {

struct ReputationPollingFlag {
  bool has_new_feedbacks = false;
  bool has_new_questions = false;

  static const json::RecordTable& json_table();
};

// The state is only required, as of every command.
std::expected<ReputationPollingFlag, std::string> get_reputation_polling_flag(app::AppState& state);

}  // namespace quillon::reputation
