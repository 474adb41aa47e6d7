#include "app/token/missing_categories.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "core/json/json.h"
#include "market/profile/profile_file.h"
#include "vault/vault_layout.h"

namespace quillon::app {
namespace {

constexpr std::string_view marketplace_key = "wildberries";
constexpr std::string_view params_key = "missing_categories";

market::MarketplaceConnection* first_connection(market::ManagerProfile& profile) {
  if (profile.sellers.empty()) return nullptr;
  auto& connections = profile.sellers.front().marketplaces;
  const auto found = connections.find(std::string{marketplace_key});
  return found == connections.end() ? nullptr : &found->second;
}

std::vector<std::string> updated(std::vector<std::string> list, const std::vector<const TokenCategory*>& missing,
                                 const std::set<std::string_view>& answered) {
  const auto found_missing = [&](std::string_view name) {
    return std::ranges::any_of(missing, [&](const TokenCategory* category) { return category->name == name; });
  };
  // The run's own findings go to the end, in the order found.
  std::erase_if(list, [&](const std::string& name) { return answered.contains(name) || found_missing(name); });
  for (const TokenCategory* category : missing) list.emplace_back(category->name);
  return list;
}

// The connection keeps `list`; false when it kept it already.
bool keep(market::MarketplaceConnection& connection, const std::vector<std::string>& list) {
  if (missing_categories_of(connection) == list) return false;
  if (list.empty()) {
    connection.additional_params.erase(std::string{params_key});
  } else {
    connection.additional_params[std::string{params_key}] = json::write(list).value();
  }
  return true;
}

}  // namespace

std::vector<std::string> missing_categories_of(const market::MarketplaceConnection& connection) {
  const auto found = connection.additional_params.find(std::string{params_key});
  if (found == connection.additional_params.end()) return {};
  auto names = json::read<std::vector<std::string>>(found->second, json::Use::stored_data);
  return names ? std::move(*names) : std::vector<std::string>{};
}

void remember_missing_categories(AppState& state, std::string_view token,
                                 const std::vector<const TokenCategory*>& missing,
                                 const std::set<std::string_view>& answered) {
  const std::lock_guard writing{*state.profile_writes};
  auto profile = market::load_profile({vault::profile_file_path_string(), true});
  market::MarketplaceConnection* connection = profile ? first_connection(*profile) : nullptr;
  if (connection && connection->token != token) return;
  const std::vector<std::string> list = state.app_status.with([&](AppStatus& status) {
    status.wb_missing_categories = updated(std::move(status.wb_missing_categories), missing, answered);
    return status.wb_missing_categories;
  });
  if (connection && keep(*connection, list)) (void)market::save_profile(*profile);
}

}  // namespace quillon::app
