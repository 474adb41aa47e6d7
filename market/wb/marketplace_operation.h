#pragma once
// An operation of the marketplace adapter interface handed back unstarted: nothing is sent until the
// caller runs it, on whichever worker thread it chooses. It borrows the adapter it was made from.

#include <expected>
#include <functional>

#include "market/errors/marketplace_error.h"

namespace quillon::market {

template <class T>
using MarketplaceOperation = std::move_only_function<std::expected<T, MarketplaceError>()>;

}  // namespace quillon::market
