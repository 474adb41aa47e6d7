#include "app/responses/seller_token.h"

#include "market/errors/profile_error.h"
#include "market/profile/profile_file.h"
#include "vault/vault_layout.h"

namespace quillon::responses {

std::expected<std::optional<std::string>, std::string> first_wildberries_token() {
  auto profile = market::load_profile({vault::profile_file_path_string(), false});
  if (!profile) return std::unexpected("Ошибка загрузки профиля: " + market::display_text(profile.error()));
  if (profile->sellers.empty()) return std::nullopt;
  const auto& connections = profile->sellers.front().marketplaces;
  const auto found = connections.find("wildberries");
  if (found == connections.end()) return std::nullopt;
  return found->second.token;
}

}  // namespace quillon::responses
