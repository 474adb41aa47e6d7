/*
 * Turns a failed marketplace call into a verdict: nothing to do with the token, one category
 * missing, or the whole token refused. read() works from two memories that last as long as the
 * object, the missing categories and a pair of flags per category, and asks the seller information
 * when a plain 401 leaves the question open. Successful routes have to be reported through
 * note_answered() before a later refusal is read, as that flag keeps a category from being added
 * to the missing ones. refusal_text() reads without a category, so nothing is remembered between
 * its calls.
 */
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
  // A 403 may also arrive as a plain Http failure, so the status is compared as well as the typed
  // Forbidden.
  return http != nullptr && http->status == 403;
}

TokenAccess::TokenAccess(const market::WildberriesAdapter& adapter, std::string token)
    : seller_info_(SellerInfo{adapter, std::move(token)}) {}

TokenRefusal TokenAccess::read(const market::MarketplaceError& failure, const TokenCategory* category) {
  const bool in_words = market::is_scope_refusal(failure);
  if (!in_words && !market::is_token_refused(failure)) return TokenRefusal::none;
  // Comes first, so a category already found missing gets the same verdict again without a
  // request.
  if (lacks(category)) return TokenRefusal::missing_category;
  Known* seen = known(category);
  const bool answered = seen != nullptr && seen->answered;
  if (in_words) return answered ? TokenRefusal::none : found_missing(category);
  if (!seller_info_) return TokenRefusal::token_refused;
  // For a category that answered earlier, the first 401 asks and sets `asked`; the second one ends
  // here as none.
  if (seen != nullptr && seen->asked) return TokenRefusal::none;
  const TokenRefusal verdict = ask_seller_info();
  // Leaves before `asked` is set, so the next 401 asks again instead of being read as none.
  if (verdict == TokenRefusal::token_refused) return verdict;
  if (seen != nullptr) seen->asked = true;
  if (verdict == TokenRefusal::missing_category && !answered) return found_missing(category);
  return TokenRefusal::none;
}

void TokenAccess::note_answered(const TokenCategory* category) {
  if (Known* seen = known(category)) seen->answered = true;
}

bool TokenAccess::lacks(const TokenCategory* category) const {
  return category != nullptr && std::ranges::find(missing_, category) != missing_.end();
}

std::set<std::string_view> TokenAccess::answered() const {
  std::set<std::string_view> names;
  for (const Known& seen : known_) {
    if (seen.answered) names.insert(seen.category->name);
  }
  return names;
}

// The pointer goes into the vector and holds only until another category is added, so it must not
// be stored.
TokenAccess::Known* TokenAccess::known(const TokenCategory* category) {
  if (category == nullptr) return nullptr;
  const auto found = std::ranges::find(known_, category, &Known::category);
  return found != known_.end() ? &*found : &known_.emplace_back(Known{category});
}

TokenRefusal TokenAccess::found_missing(const TokenCategory* category) {
  if (category != nullptr && !lacks(category)) missing_.push_back(category);
  return TokenRefusal::missing_category;
}

const std::string& TokenAccess::token() const {
  // The function returns a reference, so the empty string has to outlive the call.
  static const std::string none;
  return seller_info_ ? seller_info_->token : none;
}

// Needs seller_info_ to be set; read() returns earlier without it.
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
