/*
 * Reads the manager profile from its JSON file and writes it back, reporting each failure as a
 * ProfileError. The path travels inside the profile: load_profile and create_profile put the
 * caller's config into its settings, and save_profile writes to the path found there. Nothing is
 * cached, so each load reads the file again.
 */
#include "market/profile/profile_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/console.h"
#include "core/files/atomic_write.h"
#include "core/json/json.h"
#include "core/text/utf8.h"

namespace quillon::market {
namespace {

// The whole file, or the system's reason.
std::expected<std::string, std::string> read_whole_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(std::system_category().message(errno));
  std::string bytes;
  char buffer[65536];
  while (true) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      // A signal interrupted the read before any data came; the read is simply repeated.
      if (errno == EINTR) continue;
      // The reason is taken before close, which may overwrite errno.
      const std::string reason = std::system_category().message(errno);
      ::close(fd);
      return std::unexpected(reason);
    }
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(fd);
  return bytes;
}

}  // namespace

std::expected<ManagerProfile, ProfileError> load_profile(ProfileConfig config) {
  std::error_code status_error;
  const auto status = std::filesystem::status(config.path, status_error);
  // A status that cannot be read, for example for lack of permission on a directory, is reported
  // as a missing file too.
  if (status_error || !std::filesystem::exists(status)) return std::unexpected(ProfileError::FileNotFound{config.path});
  auto text = read_whole_file(config.path);
  if (!text) return std::unexpected(ProfileError::ReadFailed{text.error()});
  if (!text::is_valid_utf8(*text)) {
    return std::unexpected(ProfileError::ReadFailed{"stream did not contain valid UTF-8"});
  }
  auto profile = json::read<ManagerProfile>(*text, json::Use::stored_data);
  if (!profile) return std::unexpected(ProfileError::ParseFailed{profile.error().text()});
  // The caller's config replaces whatever settings the file yielded, so a later save goes back to
  // the path just read. It is moved last because the path is needed above.
  profile->settings = std::move(config);
  return std::move(*profile);
}

std::expected<void, ProfileError> save_profile(const ManagerProfile& profile) {
  // The text is complete before the file is touched; a profile that cannot be written as JSON
  // fails as ParseFailed.
  const auto text = json::write(profile, json::Layout::pretty);
  if (!text) return std::unexpected(ProfileError::ParseFailed{text.error().message});
  const std::string& path = profile.settings.path;
  if (auto written = files::write_file_atomically(path, *text, files::private_file_mode); !written) {
    const files::FileError& failure = written.error();
    return std::unexpected(ProfileError::SaveFailed{failure.path.string() + ": " + failure.cause.message()});
  }
  console::out_line("✅ Профиль сохранен по адресу: " + path);
  return {};
}

std::expected<ManagerProfile, ProfileError> create_profile(ProfileConfig config) {
  ManagerProfile profile{.sellers = {}, .spreadsheet_id = std::nullopt, .settings = std::move(config)};
  if (profile.settings.auto_save) {
    // When the first save fails, the caller gets the error and no profile.
    if (auto saved = save_profile(profile); !saved) return std::unexpected(std::move(saved.error()));
  }
  return profile;
}

}  // namespace quillon::market
