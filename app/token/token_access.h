#pragma once
// How one run reads the marketplace's refusals of its token: a 401 answer (market::is_token_refused)
// or an answer in the marketplace's words for a missing category (market::is_scope_refusal). The
// token lacks the category of the route refused when the marketplace says so, or when the seller
// information, which every token may read, still answers it; the token is refused as a whole when
// the seller information refuses it too. That route is asked at every plain 401 whose category the
// run has not yet found missing, so that a token revoked during the run is told apart from a
// category it never had: a category found missing stays so for the rest of the run, nothing else
// is kept. A seller information that fails another way decides nothing: the 401 is then a failure
// like any other. Without a client to ask with, every 401 that does not name the category is a
// refused token.
//
// It belongs to the run's own task and is not shared between threads.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/token/token_categories.h"
#include "market/errors/marketplace_error.h"
#include "market/wb/wildberries_adapter.h"

namespace quillon::app {

enum class TokenRefusal {
  none,              // no refusal of the token, or one that could not be told apart
  missing_category,  // the token may not call that route's category; every other route answers
  token_refused,     // every request with the token is refused
};

// The seller information refuses the token: a 401 or 403 answer, or the client's Auth or Forbidden.
bool seller_info_refuses(const market::MarketplaceError& failure);

class TokenAccess {
 public:
  TokenAccess() = default;
  // Asks the seller information through a copy of `adapter`, which shares its connections and limits.
  TokenAccess(const market::WildberriesAdapter& adapter, std::string token);

  // `category` is that of the refused route; null for a route outside the runs' categories, whose
  // 401 asks the seller information each time.
  TokenRefusal read(const market::MarketplaceError& failure, const TokenCategory* category = nullptr);
  // The token the run reads refusals of; empty without a client.
  const std::string& token() const;

 private:
  struct SellerInfo {
    market::WildberriesAdapter adapter;
    std::string token;
  };

  TokenRefusal ask_seller_info() const;
  bool known_missing(const TokenCategory* category) const;
  TokenRefusal found_missing(const TokenCategory* category);

  std::optional<SellerInfo> seller_info_;
  std::vector<const TokenCategory*> found_missing_;
};

// For a command that ends at a refusal of its token: `missing_category_text` when the token lacks
// the route's category, the text that asks to connect the cabinet again when it is refused as a
// whole, none for any other failure.
std::optional<std::string> refusal_text(TokenAccess& access, const market::MarketplaceError& failure,
                                        std::string_view missing_category_text);

}  // namespace quillon::app
