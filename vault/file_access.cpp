#include "vault/file_access.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace quillon::vault {

std::expected<std::string, std::error_code> read_file_bytes(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(std::error_code(errno, std::generic_category()));
  std::string bytes;
  char buffer[8192];
  while (true) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      const std::error_code cause(errno, std::generic_category());
      ::close(fd);
      return std::unexpected(cause);
    }
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(fd);
  return bytes;
}

bool is_not_found(std::error_code cause) {
  return cause == std::errc::no_such_file_or_directory || cause == std::errc::not_a_directory;
}

bool has_metadata(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::status(path, ignored));
}

std::expected<void, VaultError> create_folders(const std::filesystem::path& folder) {
  std::error_code cause;
  std::filesystem::create_directories(folder, cause);
  if (cause) return std::unexpected(io_error_at(folder, cause));
  return {};
}

}  // namespace quillon::vault
