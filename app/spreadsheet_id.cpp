#include "app/spreadsheet_id.h"

#include "core/json/json.h"
#include "core/json/value.h"
#include "core/text/utf8.h"
#include "vault/file_access.h"
#include "vault/vault_layout.h"

namespace quillon::app {

std::expected<std::string, std::string> read_spreadsheet_id() {
  const auto bytes = vault::read_file_bytes(vault::profile_file_path());
  // A file that is not text cannot be read as text: the same answer as no file.
  if (!bytes || !text::is_valid_utf8(*bytes)) return std::unexpected("Профиль пользователя не найден");
  const auto document = json::read<json::Value>(*bytes, json::Use::stored_data);
  if (!document) return std::unexpected("Ошибка чтения профиля");
  if (const auto* object = document->get_if<json::Value::Object>()) {
    if (const auto found = object->find("spreadsheet_id"); found != object->end()) {
      if (const auto* id = found->second.get_if<std::string>()) return *id;
    }
  }
  return std::unexpected("Google Sheets ID не настроен");
}

}  // namespace quillon::app
