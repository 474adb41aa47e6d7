#pragma once
// The Google spreadsheet id, read straight from the profile file without loading the whole profile.

#include <expected>
#include <string>

namespace quillon::app {

// The top-level "spreadsheet_id" text of the profile file (an empty text included), or one of
// "Профиль пользователя не найден", "Ошибка чтения профиля", "Google Sheets ID не настроен".
std::expected<std::string, std::string> read_spreadsheet_id();

}  // namespace quillon::app
