#pragma once
// The seller-information request and the token check built on it.

#include <expected>
#include <string>
#include <string_view>

#include "market/errors/marketplace_error.h"
#include "market/records/seller_info.h"
#include "market/wb/marketplace_operation.h"
#include "market/wb/wildberries_adapter.h"

namespace quillon::market {

// GET <common host>/api/v1/seller-info with default_headers(token). Failures of the request come back
// unchanged; a body that cannot be read is HttpClientBuildError; one that is no WBSellerInfo (an
// empty 204 body too) is Parse.
std::expected<WBSellerInfo, MarketplaceError> fetch_seller_info(const WildberriesAdapter& adapter,
                                                               std::string_view token);

// True when the seller information reads; false only for Auth and Forbidden. The client reports a
// refused token as Http 401 or 403, which reaches the caller as that failure.
std::expected<bool, MarketplaceError> validate_token(const WildberriesAdapter& adapter, std::string_view token);

// validate_token, unstarted.
MarketplaceOperation<bool> validate_token_entry(const WildberriesAdapter& adapter, std::string token);

}  // namespace quillon::market
