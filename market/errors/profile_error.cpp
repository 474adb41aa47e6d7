/*
 * Words each profile failure as one line for the interface. display_text visits the variant inside
 * the error, and overload resolution picks the display function for the type held, so a case's
 * wording sits in a single overload.
 */
#include "market/errors/profile_error.h"

namespace quillon::market {
namespace {

using E = ProfileError;

std::string display(const E::FileNotFound& e) { return "❌ Файл профиля не найден: " + e.path; }
std::string display(const E::ReadFailed& e) { return "❌ Ошибка чтения файла профиля: " + e.text; }
std::string display(const E::ParseFailed& e) { return "❌ Ошибка при разборе данных профиля: " + e.text; }
std::string display(const E::SaveFailed& e) { return "❌ Не удалось сохранить профиль: " + e.text; }
std::string display(const E::SellerExists& e) { return "❌ Селлер уже существует: " + e.seller_id; }
std::string display(const E::SellerNotFound& e) { return "❌ Селлер не существует: " + e.seller_id; }
std::string display(const E::MarketplaceNotFound& e) {
  return "❌ Маркетплэйс не найден " + e.marketplace + " для селлера " + e.seller;
}
std::string display(const E::AdapterCreation& e) { return "❌ Ошибка создания адаптера: " + e.text; }

}  // namespace

// The visitor is instantiated for every alternative of the variant, so an alternative added to
// ProfileError without its own display overload stops the build here.
std::string display_text(const ProfileError& error) {
  return std::visit([](const auto& alternative) { return display(alternative); }, error.value);
}

}  // namespace quillon::market
