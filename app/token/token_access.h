#pragma once
// How one run reads the marketplace's refusals of its token: a 401 answer (market::is_token_refused)
// or an answer in the marketplace's words for a missing category (market::is_scope_refusal). A
// token's categories do not change within a run, so each category is decided once:
// - a category whose route answered in this run is one the token has: a later refusal of it is a
//   failure like any other, unless the seller information then refuses the token as a whole;
// - otherwise the token lacks the category when the marketplace says so, or when the seller
//   information, which every token may read, still answers the 401; it stays missing for the rest
//   of the run;
// - the seller information refusing too means a refused token.
// The seller information is asked at most once per category in a run, at the category's first
// plain 401; when it cannot tell (it failed another way) or the category answered before, every
// 401 of the category is then a failure like any other, without asking again. A token revoked
// during the run is thus still found at the first 401 of each category not yet asked. Without a
// client to ask with, every 401 that does not name the category is a refused token; a 401 of a
// route outside the runs' categories asks each time.
//
// It belongs to the run's own task and is not shared between threads.

#include <optional>
#include <set>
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

  // `category` is that of the refused route; null for a route outside the runs' categories.
  TokenRefusal read(const market::MarketplaceError& failure, const TokenCategory* category = nullptr);
  // A route of `category` answered: the token has it. Null changes nothing.
  void note_answered(const TokenCategory* category);

  // Whether the token was found to lack `category`; false for null.
  bool lacks(const TokenCategory* category) const;
  // The categories the token was found to lack, in the order found.
  const std::vector<const TokenCategory*>& missing() const { return missing_; }
  // The names of the categories whose routes answered.
  std::set<std::string_view> answered() const;
  // The token the run reads refusals of; empty without a client.
  const std::string& token() const;

 private:
  struct SellerInfo {
    market::WildberriesAdapter adapter;
    std::string token;
  };
  // What the run knows of one category besides its being missing.
  struct Known {
    const TokenCategory* category;
    bool answered = false;  // a route of it answered
    bool asked = false;     // the seller information was asked at its 401 and did not refuse the token
  };

  TokenRefusal ask_seller_info() const;
  Known* known(const TokenCategory* category);
  TokenRefusal found_missing(const TokenCategory* category);

  std::optional<SellerInfo> seller_info_;
  std::vector<Known> known_;
  std::vector<const TokenCategory*> missing_;
};

// For a command that ends at a refusal of its token: `missing_category_text` when the token lacks
// the route's category, the text that asks to connect the cabinet again when it is refused as a
// whole, none for any other failure.
std::optional<std::string> refusal_text(TokenAccess& access, const market::MarketplaceError& failure,
                                        std::string_view missing_category_text);

}  // namespace quillon::app
