/*
 * Small file helpers that report the system's failures as values instead of throwing them.
 * read_file_bytes keeps the bare error code, and the functions above it add the path or turn a
 * missing file into an empty answer. Codes come from errno, so last_system_error has to run before
 * another call can overwrite it.
 */
#include "vault/file_access.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace quillon::vault {

std::error_code last_system_error() { return {errno, std::generic_category()}; }

std::expected<std::string, std::error_code> read_file_bytes(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(last_system_error());
  std::string bytes;
  char buffer[8192];
  while (true) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      // Taken before close, which may set errno itself.
      const std::error_code cause = last_system_error();
      ::close(fd);
      return std::unexpected(cause);
    }
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(fd);
  return bytes;
}

std::expected<std::optional<std::string>, VaultError> read_file_if_present(const std::filesystem::path& path) {
  auto bytes = read_file_bytes(path);
  if (bytes) return std::optional(std::move(*bytes));
  if (is_not_found(bytes.error())) return std::nullopt;
  return std::unexpected(io_error_at(path, bytes.error()));
}

// The second case is a path such as a/b where a is a plain file.
bool is_not_found(std::error_code cause) {
  return cause == std::errc::no_such_file_or_directory || cause == std::errc::not_a_directory;
}

// A dangling link counts as absent, because status follows it.
bool has_metadata(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::status(path, ignored));
}

std::expected<void, VaultError> create_folders(const std::filesystem::path& folder) {
  std::error_code cause;
  std::filesystem::create_directories(folder, cause);
  // A folder that already exists sets no cause.
  if (cause) return std::unexpected(io_error_at(folder, cause));
  return {};
}

}  // namespace quillon::vault
