/*
 * Changes one key of the profile by reading the whole document, editing it in memory and writing
 * it back. It works on a generic JSON object instead of the typed profile, which is how keys
 * unknown to this code survive. A failure before the final write returns early, with the file
 * untouched.
 */
#include "app/google/save_spreadsheet_id.h"

#include "core/files/atomic_write.h"
#include "core/json/json.h"
#include "core/json/value.h"
#include "vault/file_access.h"
#include "vault/vault_layout.h"

namespace quillon::app {
namespace {

constexpr std::string_view failed = "Ошибка сохранения профиля: ";

std::expected<json::Value::Object, std::string> current_profile(const std::filesystem::path& path) {
  const auto bytes = vault::read_file_bytes(path);
  if (!bytes) {
    // Only a missing file starts a fresh object. Another read error, such as denied permission,
    // must stop here, because a profile may well exist and would be overwritten.
    if (vault::is_not_found(bytes.error())) return json::Value::Object{{"sellers", json::Value::Array{}}};
    return std::unexpected(std::string{failed} + path.string() + ": " + bytes.error().message());
  }
  auto document = json::read<json::Value>(*bytes, json::Use::stored_data);
  if (!document) return std::unexpected(std::string{failed} + document.error().text());
  auto* object = document->get_if<json::Value::Object>();
  if (object == nullptr) return std::unexpected(std::string{failed} + "the profile is not a JSON object");
  return std::move(*object);
}

}  // namespace

std::expected<void, std::string> save_spreadsheet_id(const std::string& spreadsheet_id) {
  const std::filesystem::path path = vault::profile_file_path();
  auto profile = current_profile(path);
  if (!profile) return std::unexpected(profile.error());
  (*profile)["spreadsheet_id"] = spreadsheet_id;
  const auto text = json::write(json::Value{std::move(*profile)}, json::Layout::pretty);
  if (!text) return std::unexpected(std::string{failed} + text.error().message);
  if (auto written = files::write_file_atomically(path, *text, files::private_file_mode); !written) {
    return std::unexpected(std::string{failed} + written.error().path.string() + ": " + written.error().cause.message());
  }
  return {};
}

}  // namespace quillon::app
