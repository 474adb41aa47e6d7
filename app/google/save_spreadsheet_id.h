#pragma once
// Writing the spreadsheet id into the user profile file: the top-level "spreadsheet_id" is set and
// every other key and value kept, the whole rewritten pretty (two-space indent, every object's keys
// in byte order) with mode 0600 through a ".tmp" sibling and one rename.
//
// A profile that is not valid JSON, or not an object, is left untouched and fails with
// "Ошибка сохранения профиля: " and the reader's message, since replacing it would drop every seller
// and the marketplace token. Without a profile file the new file is {"sellers": [], "spreadsheet_id": …},
// as the profile reader requires "sellers".

#include <expected>
#include <string>

namespace quillon::app {

std::expected<void, std::string> save_spreadsheet_id(const std::string& spreadsheet_id);

}  // namespace quillon::app
