#include "app/token/token.h"

#include "app/events/log_lines.h"
#include "market/errors/profile_error.h"
#include "market/profile/profile_file.h"
#include "market/profile/wb_token.h"
#include "vault/vault_layout.h"

namespace quillon::app {
namespace {

constexpr std::string_view token_not_found_text = "Токен Wildberries не найден в профиле";
constexpr std::string_view profile_failed_start = "Ошибка загрузки профиля: ";

}  // namespace

std::expected<std::string, WbTokenMissing> lookup_wb_token() {
  const auto profile = market::load_profile({vault::profile_file_path_string(), false});
  if (!profile) {
    return std::unexpected(WbTokenMissing{.reason = WbTokenMissing::Reason::profile_unreadable,
                                          .profile_error = market::display_text(profile.error())});
  }
  auto token = market::find_wb_token(*profile);
  if (!token) return std::unexpected(WbTokenMissing{.reason = WbTokenMissing::Reason::no_connection});
  return std::move(*token);
}

std::string describe_wb_token_missing(const WbTokenMissing& missing, std::string_view no_connection) {
  if (missing.reason == WbTokenMissing::Reason::profile_unreadable) {
    return std::string{profile_failed_start} + missing.profile_error;
  }
  return std::string{no_connection};
}

std::expected<std::string, std::string> require_wb_token() {
  auto token = lookup_wb_token();
  if (token) return std::move(*token);
  return std::unexpected(describe_wb_token_missing(token.error()));
}

std::expected<std::string, std::string> load_wb_token(const webview::AppHandle& app) {
  emit_log_info(app, "Загрузка профиля пользователя...");
  auto token = lookup_wb_token();
  if (token) return std::move(*token);
  if (token.error().reason == WbTokenMissing::Reason::profile_unreadable) {
    return std::unexpected(std::string{profile_failed_start} + token.error().profile_error);
  }
  emit_log_error(app, token_not_found_text);
  return std::unexpected(std::string{token_not_found_text});
}

}  // namespace quillon::app
