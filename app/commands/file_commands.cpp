/*
 * Saves bytes into the Downloads folder and opens files with the system's default program. A save
 * finds the folder, creates it if needed, cuts the given name down to its last part and writes; a
 * step that fails ends it with a Russian message.
 */
#include "app/commands/file_commands.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "core/files/atomic_write.h"
#include "core/text/utf8.h"
#include "platform/opener.h"

namespace quillon::app {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> folder_from(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || !text::is_valid_utf8(value)) return std::nullopt;
  return fs::path(value) / "Downloads";
}

std::optional<fs::path> downloads_folder() {
  // `HOME` is tried when `USERPROFILE` is unset and also when its value is not valid UTF-8.
  if (auto folder = folder_from("USERPROFILE")) return folder;
  return folder_from("HOME");
}

// The last part of a name written with either separator; "" for none.
std::string final_name(std::string_view filename) {
  const std::size_t cut = filename.find_last_of("/\\");
  // For "a/b\c.xlsx" the cut is at the backslash, leaving "c.xlsx"; a name ending in a separator
  // leaves nothing.
  std::string_view name = cut == std::string_view::npos ? filename : filename.substr(cut + 1);
  if (name == "." || name == "..") return {};
  return std::string(name);
}

}  // namespace

std::expected<std::string, std::string> save_template_file(std::vector<std::uint8_t> data, std::string filename) {
  const auto folder = downloads_folder();
  if (!folder) return std::unexpected(std::string("Не удалось определить папку Загрузки"));
  std::error_code cause;
  if (!fs::exists(*folder, cause)) {
    fs::create_directories(*folder, cause);
    if (cause) return std::unexpected("Не удалось создать папку: " + cause.message());
  }
  const std::string name = final_name(filename);
  const fs::path target = name.empty() ? *folder : *folder / name;
  // A view, not a copy, so `data` has to stay alive until the write is done. The length is
  // explicit, so zero bytes don't end the view early.
  const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  if (auto written = files::write_file_in_place(target, bytes); !written) {
    return std::unexpected("Ошибка записи файла: " + written.error().message());
  }
  return text::decode_lossy(target.native());
}

std::expected<void, std::string> open_file_in_system(std::string path) {
  if (auto opened = platform::open_path(path); !opened) {
    return std::unexpected("Не удалось открыть файл: " + opened.error());
  }
  return {};
}

}  // namespace quillon::app
