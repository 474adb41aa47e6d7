/*
 * Finds sellers by id in a profile held in memory, adds sellers and connections to it, and writes
 * it out through save_profile. The two operations that change a profile do so before saving, and
 * print their success line only once any save that was due has worked. A connection starts
 * inactive in new_connection and becomes active in mark_validated; both touch only the record
 * itself, so validating a connection already in a profile still needs a save by the caller.
 */
#include "market/profile/profile_operations.h"

#include <algorithm>

#include "core/console.h"
#include "core/time/clock.h"
#include "market/profile/profile_file.h"
#include "market/profile/seller_id.h"

namespace quillon::market {
namespace {

// A linear scan in which the first seller with the id wins. The pointer leads into `sellers` and
// dies when that vector reallocates.
Seller* find_seller(ManagerProfile& profile, std::string_view id) {
  const auto found = std::ranges::find(profile.sellers, id, &Seller::id);
  return found == profile.sellers.end() ? nullptr : &*found;
}

}  // namespace

std::expected<void, ProfileError> add_marketplace_connection(ManagerProfile& profile, std::string_view seller_id,
                                                             std::string_view marketplace,
                                                             MarketplaceConnection connection) {
  Seller* seller = find_seller(profile, seller_id);
  if (seller == nullptr) return std::unexpected(ProfileError::SellerNotFound{std::string{seller_id}});
  seller->marketplaces.insert_or_assign(std::string{marketplace}, std::move(connection));
  if (profile.settings.auto_save) {
    if (auto saved = save_profile(profile); !saved) return saved;
  }
  console::out_line("✅ Добавлен connection к маркетпдэйсу '" + std::string{marketplace} + "' для селлера '" +
                    seller->name + "'");
  return {};
}

std::expected<Seller*, ProfileError> get_or_create_seller(ManagerProfile& profile, std::string_view name) {
  const std::string id = seller_id_for(name);
  // Names that differ only in case meet here: "Anna Shop" and "anna shop" both give
  // "seller_anna_shop", and the seller keeps the name it was created with.
  if (Seller* existing = find_seller(profile, id)) return existing;
  const std::string shown{name};
  console::out_line("Продавец '" + shown + "' не найден, создаем новый профиль...");
  // Growing the vector can move every seller, so Seller pointers taken before this call must not
  // be used after it.
  profile.sellers.push_back(Seller{.id = id, .name = shown, .marketplaces = {}});
  if (auto saved = save_profile(profile); !saved) {
    return std::unexpected(ProfileError::SaveFailed{
        "Не удалось сохранить профиль после добавления нового продавца: " + display_text(saved.error())});
  }
  console::out_line("Профиль для '" + shown + "' успешно создан и сохранен.");
  return &profile.sellers.back();
}

const MarketplaceConnection* get_marketplace_connection(const Seller& seller, std::string_view marketplace) {
  // The map compares std::string keys only, so the view has to be copied for the look-up.
  const auto found = seller.marketplaces.find(std::string{marketplace});
  return found == seller.marketplaces.end() ? nullptr : &found->second;
}

MarketplaceConnection new_connection(std::string token) {
  return MarketplaceConnection{.token = std::move(token), .last_validated = std::nullopt, .active = false,
                               .additional_params = {}};
}

void mark_validated(MarketplaceConnection& connection) {
  connection.last_validated = time::active_clock().now().utc;
  connection.active = true;
}

}  // namespace quillon::market
