#pragma once
// The seller's marketplace token for an operation: read from the profile file afresh on every call
// (no token stays in memory), the "wildberries" connection of the first seller, whatever its
// `active` flag says. Nothing is written; the profile file stays as it was.
//
// `lookup_wb_token` is the silent lookup with a typed reason, for callers that word their own texts;
// `load_wb_token` is the synchronisations' form with their log line and texts.

#include <expected>
#include <string>
#include <string_view>

#include "platform/webview/app_handle.h"

namespace quillon::app {

struct WbTokenMissing {
  enum class Reason {
    profile_unreadable,  // the file cannot be read or parsed; `profile_error` says why
    no_connection,       // no seller, or the first seller has no "wildberries" connection
  };
  Reason reason = Reason::no_connection;
  std::string profile_error;  // the profile error's text ("❌ Файл профиля не найден: <path>", ...)
};

// The token as stored, "" included.
std::expected<std::string, WbTokenMissing> lookup_wb_token();

// What the commands answer when the first seller has no "wildberries" connection.
inline constexpr std::string_view wb_token_missing_text =
    "Токен Wildberries не найден. Подключите кабинет на странице «Синхронизация».";

// "Ошибка загрузки профиля: <profile error>" for an unreadable profile, else `no_connection`.
std::string describe_wb_token_missing(const WbTokenMissing& missing,
                                      std::string_view no_connection = wb_token_missing_text);

// The commands' form, without a line: fails with describe_wb_token_missing's text.
std::expected<std::string, std::string> require_wb_token();

// Logs the info line "Загрузка профиля пользователя..." first. Fails with
// "Ошибка загрузки профиля: <profile error>" (no further line) or, after the error line of the same
// text, "Токен Wildberries не найден в профиле".
std::expected<std::string, std::string> load_wb_token(const webview::AppHandle& app);

}  // namespace quillon::app
