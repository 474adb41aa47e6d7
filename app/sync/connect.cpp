#include "app/sync/connect.h"

#include <mutex>
#include <optional>

#include "app/events/emit_event.h"
#include "app/events/log_lines.h"
#include "app/state/cabinet_write_guard.h"
#include "app/sync/texts.h"
#include "app/token/token_access.h"
#include "app/wb_client.h"
#include "core/time/pattern.h"
#include "market/errors/answer_message.h"
#include "market/errors/marketplace_error.h"
#include "market/errors/profile_error.h"
#include "market/profile/profile_file.h"
#include "market/profile/profile_operations.h"
#include "market/wb/seller_info_fetch.h"
#include "vault/vault_layout.h"

namespace quillon::sync {
namespace {

namespace texts = app::sync_texts;

constexpr std::string_view checking_text = "Проверка токена Wildberries...";
constexpr std::string_view syncing_text =
    "Идёт синхронизация — подключить токен можно после её окончания или отмены.";
constexpr std::string_view marketplace_key = "wildberries";
constexpr std::string_view default_seller_name = "Мой магазин";

// The failure of a connection; `stored_token_refused` when the marketplace refused the very token
// that the profile holds, which then connects the cabinet no more.
struct ConnectFailure {
  std::string text;
  bool stored_token_refused = false;
};

const market::MarketplaceConnection* stored_connection(const market::ManagerProfile& profile) {
  if (profile.sellers.empty()) return nullptr;
  return market::get_marketplace_connection(profile.sellers.front(), marketplace_key);
}

std::expected<std::string, std::string> token_to_check(std::string token, const market::ManagerProfile& profile,
                                                       const webview::AppHandle& app) {
  if (!token.empty()) return token;
  if (const auto* stored = stored_connection(profile)) {
    app::emit_log_success(app,
                          texts::format("Найден сохраненный токен Wildberries для '{}'", profile.sellers.front().name));
    return stored->token;
  }
  return std::unexpected(std::string{"Нет сохранённого токена Wildberries и не введён новый токен для проверки."});
}

// The marketplace's own words on a token it refused, where they tell the merchant something.
std::optional<std::string> refusal_message(const market::MarketplaceError& error) {
  using E = market::MarketplaceError;
  if (const auto* http = error.as<E::Http>()) return market::answer_own_message(http->status, http->body);
  if (const auto* auth = error.as<E::Auth>(); auth && !auth->message.empty()) return auth->message;
  if (const auto* forbidden = error.as<E::Forbidden>(); forbidden && !forbidden->message.empty()) {
    return forbidden->message;
  }
  return std::nullopt;
}

// A refused token is said to be refused; any other failure (no answer, an odd one) as it is.
std::string check_failure_text(const market::MarketplaceError& error, bool refused) {
  if (!refused) return market::display_text(error);
  const auto message = refusal_message(error);
  if (!message) return "Wildberries не принял токен";
  return texts::format("Wildberries не принял токен ({})", *message);
}

struct TokenCheckFailure {
  std::string text;
  bool refused = false;  // the marketplace refused the token, rather than could not be asked
};

std::expected<void, TokenCheckFailure> check_token(const std::string& token, const time::CancelFlag& stop,
                                                   const webview::AppHandle& app) {
  auto adapter = create_wb_adapter(&stop);
  if (!adapter) return std::unexpected(TokenCheckFailure{adapter.error()});
  app::emit_log_info(app, "Проверка валидности токена...");
  const auto valid = market::validate_token(*adapter, token);
  if (!valid) {
    const bool refused = app::seller_info_refuses(valid.error());
    const std::string error = check_failure_text(valid.error(), refused);
    app::emit_log_error(app, "Ошибка проверки токена Wildberries: " + error);
    return std::unexpected(TokenCheckFailure{"Ошибка проверки токена: " + error, refused});
  }
  if (!*valid) {
    app::emit_log_error(app, "Токен Wildberries недействителен");
    return std::unexpected(TokenCheckFailure{"Недействительный токен Wildberries", true});
  }
  app::emit_log_success(app, "Токен Wildberries действителен");
  return {};
}

// The connection stored under the first seller (made when there is none); its seller's id.
std::expected<std::string, std::string> store_connection(market::ManagerProfile& profile, std::string token) {
  std::string seller_id;
  if (!profile.sellers.empty()) {
    seller_id = profile.sellers.front().id;
  } else {
    auto seller = market::get_or_create_seller(profile, default_seller_name);
    if (!seller) return std::unexpected("Ошибка получения/создания селлера: " + market::display_text(seller.error()));
    seller_id = (*seller)->id;
  }
  market::MarketplaceConnection connection = market::new_connection(std::move(token));
  market::mark_validated(connection);
  if (auto added = market::add_marketplace_connection(profile, seller_id, marketplace_key, std::move(connection));
      !added) {
    return std::unexpected("Ошибка добавления подключения: " + market::display_text(added.error()));
  }
  return seller_id;
}

void show_connected(app::AppState& state, const market::ManagerProfile& profile, const std::string& seller_id) {
  std::optional<std::string> name;
  std::optional<std::string> validated;
  for (const market::Seller& seller : profile.sellers) {
    if (seller.id != seller_id) continue;
    name = seller.name;
    const auto* connection = market::get_marketplace_connection(seller, marketplace_key);
    if (connection && connection->last_validated) {
      validated = time::format_pattern(*connection->last_validated, time::date_time_form);
    }
    break;
  }
  state.app_status.with([&](app::AppStatus& status) {
    status.wildberries_connected = true;
    status.wb_seller_name = std::move(name);
    status.wb_token_last_validated = std::move(validated);
    status.wb_missing_categories.clear();  // a new connection keeps none
    status.message = "✅ Подключен к Wildberries";
  });
}

// A vault without a profile file yet (before its first setup) starts from an empty profile, which
// the connection then saves; any other failure to read the file stays a failure.
std::expected<market::ManagerProfile, market::ProfileError> load_or_start_profile() {
  const market::ProfileConfig config{vault::profile_file_path_string(), true};
  auto profile = market::load_profile(config);
  if (!profile && profile.error().as<market::ProfileError::FileNotFound>()) {
    return market::create_profile({config.path, false});
  }
  return profile;
}

ConnectFailure unreadable_profile(const market::ProfileError& error) {
  return ConnectFailure{"Ошибка загрузки профиля пользователя: " + market::display_text(error)};
}

// The connection part of the status, as it was before a check.
struct ConnectionShown {
  bool connected = false;
  std::optional<std::string> seller_name;
  std::optional<std::string> last_validated;
};

// The checked token into the profile as the file holds it now, read again under the profile lock
// so that what another writer saved meanwhile stays.
std::expected<void, ConnectFailure> save_connection(std::string token, app::AppState& state,
                                                    const webview::AppHandle& app) {
  const std::lock_guard writing{*state.profile_writes};
  auto profile = load_or_start_profile();
  if (!profile) {
    return std::unexpected(unreadable_profile(profile.error()));
  }
  auto seller_id = store_connection(*profile, std::move(token));
  if (!seller_id) return std::unexpected(ConnectFailure{seller_id.error()});
  app::emit_log_info(app, "Сохранение профиля...");
  if (auto saved = market::save_profile(*profile); !saved) {
    return std::unexpected(ConnectFailure{"Ошибка сохранения профиля: " + market::display_text(saved.error())});
  }
  show_connected(state, *profile, *seller_id);
  return {};
}

std::expected<void, ConnectFailure> check_and_store(std::string token, app::AppState& state,
                                                    const webview::AppHandle& app) {
  auto profile = load_or_start_profile();
  if (!profile) {
    return std::unexpected(unreadable_profile(profile.error()));
  }
  auto chosen = token_to_check(std::move(token), *profile, app);
  if (!chosen) return std::unexpected(ConnectFailure{chosen.error()});
  if (auto checked = check_token(*chosen, *state.app_stop, app); !checked) {
    const auto* stored = stored_connection(*profile);
    const bool stored_refused = checked.error().refused && stored && stored->token == *chosen;
    return std::unexpected(ConnectFailure{std::move(checked.error().text), stored_refused});
  }
  if (auto saved = save_connection(std::move(*chosen), state, app); !saved) return saved;
  // Only once the profile holds the token: a page that reloads on the event reads it from there.
  (void)app::emit_event(app, "token_changed", "true");
  return {};
}

}  // namespace

std::expected<bool, std::string> connect_wildberries(std::string token, app::AppState& state,
                                                     const webview::AppHandle& app) {
  // A step that rewrites the cabinet's rows (the wipe removes the token at its end) would lose the
  // connection made meanwhile.
  const auto writing = app::CabinetWriteGuard::begin(state);
  if (!writing) return std::unexpected(writing.error());
  // A running synchronisation took the stored token at its start and writes the profile at its end.
  const std::optional<ConnectionShown> before =
      state.app_status.with([](app::AppStatus& status) -> std::optional<ConnectionShown> {
        if (status.is_syncing) return std::nullopt;
        ConnectionShown shown{status.wildberries_connected, status.wb_seller_name, status.wb_token_last_validated};
        status.wildberries_connected = false;
        status.message = std::string{checking_text};
        return shown;
      });
  if (!before) return std::unexpected(std::string{syncing_text});
  app::emit_log_info(app, checking_text);
  if (auto stored = check_and_store(std::move(token), state, app); !stored) {
    // A token that failed its check leaves the cabinet as it was: the profile still holds the
    // working one. Unless the token refused is the stored one, which works no more.
    state.app_status.with([&](app::AppStatus& status) {
      status.wildberries_connected = before->connected && !stored.error().stored_token_refused;
      status.wb_seller_name = before->seller_name;
      status.wb_token_last_validated = before->last_validated;
      status.message = stored.error().text;
    });
    return std::unexpected(std::move(stored.error().text));
  }
  app::emit_log_success(app, "Подключение к Wildberries завершено");
  return true;
}

}  // namespace quillon::sync
