#include "app/token/token_access.h"

#include <algorithm>
#include <utility>

#include "app/token/token_texts.h"
#include "market/wb/seller_info_fetch.h"

namespace quillon::app {

bool seller_info_refuses(const market::MarketplaceError& failure) {
  using E = market::MarketplaceError;
  if (market::is_token_refused(failure) || failure.as<E::Forbidden>()) return true;
  const auto* http = failure.as<E::Http>();
  return http != nullptr && http->status == 403;
}

TokenAccess::TokenAccess(const market::WildberriesAdapter& adapter, std::string token)
    : seller_info_(SellerInfo{adapter, std::move(token)}) {}

TokenRefusal TokenAccess::read(const market::MarketplaceError& failure, const TokenCategory* category) {
  if (market::is_scope_refusal(failure)) return found_missing(category);
  if (!market::is_token_refused(failure)) return TokenRefusal::none;
  if (!seller_info_) return TokenRefusal::token_refused;
  if (known_missing(category)) return TokenRefusal::missing_category;
  const TokenRefusal verdict = ask_seller_info();
  return verdict == TokenRefusal::missing_category ? found_missing(category) : verdict;
}

bool TokenAccess::known_missing(const TokenCategory* category) const {
  return category != nullptr && std::ranges::find(found_missing_, category) != found_missing_.end();
}

TokenRefusal TokenAccess::found_missing(const TokenCategory* category) {
  if (category != nullptr && !known_missing(category)) found_missing_.push_back(category);
  return TokenRefusal::missing_category;
}

const std::string& TokenAccess::token() const {
  static const std::string none;
  return seller_info_ ? seller_info_->token : none;
}

TokenRefusal TokenAccess::ask_seller_info() const {
  const auto answer = market::fetch_seller_info(seller_info_->adapter, seller_info_->token);
  if (answer) return TokenRefusal::missing_category;
  return seller_info_refuses(answer.error()) ? TokenRefusal::token_refused : TokenRefusal::none;
}

std::optional<std::string> refusal_text(TokenAccess& access, const market::MarketplaceError& failure,
                                        std::string_view missing_category_text) {
  switch (access.read(failure)) {
    case TokenRefusal::missing_category:
      return std::string{missing_category_text};
    case TokenRefusal::token_refused:
      return sync_texts::format(sync_texts::token_refused, market::display_text(failure));
    case TokenRefusal::none:
      break;
  }
  return std::nullopt;
}

}  // namespace quillon::app
