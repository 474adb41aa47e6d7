#pragma once
// The seller account's balance (`get_account_balance`): one GET of /api/v1/account/balance on the
// finance host with the profile's token as the Authorization header (no scheme word), over a client
// of its own with a 15-second limit on the whole exchange: no retry, no host window, nothing
// stored, no database. Loads that ask while a request of the same profile and token is in flight
// share its answer (balance_requests.h). The endpoint's published limit (one a minute) is kept in
// the process's bucket of it: a request it has no room for is not sent; it is answered with the
// last balance fetched for the same token, with its time, or, when there is none, sent once the
// bucket has room, at most a minute on (the page is told the seconds to go by the event
// "balance_wait" {"seconds"}). The marketplace counts the token's requests, whoever sent them: its
// 429 answers with that last balance too, or, when there is none, the load waits the seconds the
// refusal names (the bucket's minute when it names none), as long as that is within the minute,
// and asks once more. Every failure is one text; the token is never printed.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "app/analytics/store/normalized_metrics.h"
#include "app/state/app_state.h"
#include "core/json/read_error.h"
#include "core/time/cancel_flag.h"
#include "platform/webview/app_handle.h"

namespace quillon::analytics {

// The answer body read strictly: an object, unknown keys ignored, "for_withdraw" also spelled
// "forwithdraw" (both is a duplicate; a key given twice holds its later value), numbers only for the
// two amounts. An answer without "current" or without the withdrawable amount leaves that amount not
// known, not 0.
std::expected<AccountBalanceResponse, json::ReadError> read_account_balance(std::string_view body);

inline constexpr std::string_view balance_wait_event = "balance_wait";
inline constexpr std::chrono::minutes longest_balance_wait{1};
inline constexpr std::string_view balance_rate_limited_text = "Лимит запросов (1 в минуту). Попробуйте позже.";

// A request that waits for the endpoint's room tells `waiting` the whole seconds to go (rounded up)
// before it waits; a set `stop` ends the wait with balance_rate_limited_text.
struct BalanceWait {
  std::function<void(std::int64_t seconds)> waiting;
  const time::CancelFlag& stop;
};

// The request for the profile in the file at `profile_path`, to the finance host of the host table.
std::expected<AccountBalanceResponse, std::string> account_balance_for_profile(const std::string& profile_path,
                                                                               const BalanceWait& wait);

// The command: the vault's profile file; the wait ends on the application's stop.
std::expected<AccountBalanceResponse, std::string> get_account_balance(app::AppState& state,
                                                                       const webview::AppHandle& app);

}  // namespace quillon::analytics
