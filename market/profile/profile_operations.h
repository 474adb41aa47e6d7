#pragma once
// The seller and connection operations on a loaded profile. Changes reach the file only through
// save_profile, which the operations below call as their comments say.

#include <expected>
#include <string>
#include <string_view>

#include "market/errors/profile_error.h"
#include "market/profile/profile_records.h"

namespace quillon::market {

// Puts `connection` under `marketplace` of the seller with that id, replacing any there, then saves
// when `auto_save` (a failed save leaves the change in memory). SellerNotFound changes nothing.
std::expected<void, ProfileError> add_marketplace_connection(ManagerProfile& profile, std::string_view seller_id,
                                                             std::string_view marketplace,
                                                             MarketplaceConnection connection);

// The seller whose id the name gives (seller_id_for); when there is none, a new seller with no
// connections, saved at once whatever `auto_save` says. The result points into `profile`.
std::expected<Seller*, ProfileError> get_or_create_seller(ManagerProfile& profile, std::string_view name);

// The seller's connection under exactly this key, or null.
const MarketplaceConnection* get_marketplace_connection(const Seller& seller, std::string_view marketplace);

// A connection with this token, not yet validated and not active.
MarketplaceConnection new_connection(std::string token);

// Validated now (UTC, from the active clock) and active.
void mark_validated(MarketplaceConnection& connection);

}  // namespace quillon::market
