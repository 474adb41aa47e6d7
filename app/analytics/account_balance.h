#pragma once
// The seller account's balance (`get_account_balance`): one GET of /api/v1/account/balance on the
// finance host with the profile's token as the Authorization header (no scheme word), over a client
// of its own with a 15-second limit on the whole exchange: no retry, no host window, nothing
// stored, no database. The endpoint's published limit (one a minute) is kept in the process's
// bucket of it: a request it has no room for is not sent; it is answered with the last balance
// fetched for the same token, with its time, or with the limit's text when there is none.
// Every failure is one text; the token is never printed.

#include <expected>
#include <string>
#include <string_view>

#include "app/analytics/store/normalized_metrics.h"
#include "core/json/read_error.h"

namespace quillon::analytics {

// The answer body read strictly: an object, unknown keys ignored, "for_withdraw" also spelled
// "forwithdraw" (both, or one twice, is a duplicate), numbers only for the two amounts.
std::expected<AccountBalanceResponse, json::ReadError> read_account_balance(std::string_view body);

// The request for the profile in the file at `profile_path`, to the finance host of the host table.
std::expected<AccountBalanceResponse, std::string> account_balance_for_profile(const std::string& profile_path);

// The command: the vault's profile file.
std::expected<AccountBalanceResponse, std::string> get_account_balance();

}  // namespace quillon::analytics
