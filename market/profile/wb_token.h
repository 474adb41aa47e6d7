#pragma once
// The marketplace token of an operation: the token of the "wildberries" connection of the profile's
// first seller, whatever the connection's other fields say. Later sellers are never looked at.
// Each command words the missing token in its own text.

#include <optional>
#include <string>

#include "market/profile/profile_records.h"

namespace quillon::market {

// None when the profile has no seller or its first seller no "wildberries" connection; an empty
// token is returned as it is.
std::optional<std::string> find_wb_token(const ManagerProfile& profile);

}  // namespace quillon::market
