#pragma once
// The shell's own small files beside the window's website data, in the application's folder of
// local data ($XDG_DATA_HOME/<identifier>, else ~/.local/share/<identifier>).

#include <filesystem>
#include <optional>
#include <string>

namespace quillon::webview {

// None without a usable $XDG_DATA_HOME or HOME.
std::optional<std::filesystem::path> shell_data_folder(const std::string& identifier);

// The port of the previous start, so that this start keeps the page's origin (its local storage
// belongs to the origin, port included). None when nothing usable was kept.
std::optional<int> remembered_port(const std::filesystem::path& data_folder);
// Failures are reported on standard error and otherwise ignored: the next start then picks a new
// port, which costs only the saved view preferences.
void remember_port(const std::filesystem::path& data_folder, int port);

}  // namespace quillon::webview
