/*
 * Keeps the port of the last start in a small text file in the shell's data folder.
 * remember_port() writes the number and a newline; remembered_port() reads it back and treats a
 * missing, unparsable or out-of-range value as nothing kept.
 */
#include "platform/webview/local_data.h"

#include "platform/system/known_folders.h"

#include "core/console.h"
#include "core/files/atomic_write.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace quillon::webview {

namespace {

constexpr const char* kPortFile = "last_port";

}  // namespace

std::optional<std::filesystem::path> shell_data_folder(const std::string& identifier) {
  auto local = platform::local_app_data_dir();
  if (!local) return std::nullopt;
  return *local / identifier;
}

std::optional<int> remembered_port(const std::filesystem::path& data_folder) {
  std::ifstream file(data_folder / kPortFile);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  int port = 0;
  // Parsing stops at the first non-digit, so "8080\n" gives 8080; a missing file reads as empty
  // text and fails here.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc{} || port < 1 || port > 65535) return std::nullopt;
  return port;
}

void remember_port(const std::filesystem::path& data_folder, int port) {
  std::error_code error;
  std::filesystem::create_directories(data_folder, error);
  auto written = files::write_file_atomically(data_folder / kPortFile, std::to_string(port) + "\n");
  if (error || !written) {
    // The folder's error comes first; written.error() is read only when the write itself has
    // failed.
    const std::string reason = error ? error.message() : written.error().cause.message();
    console::err_line("[shell] cannot keep the port for the next start: " + reason);
  }
}

}  // namespace quillon::webview
