/*
 * Picks the Wildberries token out of a profile by an exact, case-sensitive key, and returns a copy
 * that outlives changes to the profile.
 */
#include "market/profile/wb_token.h"

#include "market/profile/profile_operations.h"

namespace quillon::market {

std::optional<std::string> find_wb_token(const ManagerProfile& profile) {
  // Must come first, as front() on an empty vector is undefined.
  if (profile.sellers.empty()) return std::nullopt;
  const MarketplaceConnection* connection = get_marketplace_connection(profile.sellers.front(), "wildberries");
  if (!connection) return std::nullopt;
  return connection->token;
}

}  // namespace quillon::market
