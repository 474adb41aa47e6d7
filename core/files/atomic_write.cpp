/*
 * Writes whole files through POSIX descriptors, either directly under the final name or through a
 * flushed sibling that is then renamed. Both ways share the write loop and a descriptor owner that
 * closes on every early return. Errors travel back as errno values, and the atomic way adds the
 * path that failed.
 */
#include "core/files/atomic_write.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon::files {
namespace {

// Call it in the return statement itself: the descriptor's destructor runs afterwards, and its
// close may change errno.
std::error_code last_error() { return {errno, std::generic_category()}; }

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  // Closes now, so that a failure of the close itself is seen.
  bool close() {
    const int fd = fd_;
    // Given up before the close, so that the destructor cannot close the same number again after
    // another thread has been handed it.
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

std::expected<void, std::error_code> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    // A write may take only part of the bytes: if 4 of 10 are taken, the next round offers the
    // remaining 6.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

std::expected<void, std::error_code> write_flushed(const std::filesystem::path& path, std::string_view bytes,
                                                   std::filesystem::perms mode) {
  const auto mode_bits = static_cast<mode_t>(mode);
  FileDescriptor file{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode_bits)};
  if (file.get() < 0) return std::unexpected(last_error());
  // Creation applies the umask and a left-over file keeps its old mode; the mode asked for holds.
  if (::fchmod(file.get(), mode_bits) != 0) return std::unexpected(last_error());
  if (auto written = write_all(file.get(), bytes); !written) return written;
  // Must come before the caller's rename, or the final name could point at data that has not
  // reached the disk.
  if (::fsync(file.get()) != 0) return std::unexpected(last_error());
  if (!file.close()) return std::unexpected(last_error());
  return {};
}

}  // namespace

std::expected<void, std::error_code> write_file_in_place(const std::filesystem::path& path, std::string_view bytes) {
  FileDescriptor file{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
  if (file.get() < 0) return std::unexpected(last_error());
  if (auto written = write_all(file.get(), bytes); !written) return written;
  if (!file.close()) return std::unexpected(last_error());
  return {};
}

std::expected<void, FileError> write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                                     std::filesystem::perms mode) {
  std::filesystem::path temporary = path;
  // Appended to the full name, so "a.json" becomes "a.json.tmp"; staying in the same folder keeps
  // the rename within one directory.
  temporary += ".tmp";
  if (auto written = write_flushed(temporary, bytes, mode); !written) {
    return std::unexpected(FileError{temporary, written.error()});
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) return std::unexpected(FileError{path, last_error()});
  return {};
}

}  // namespace quillon::files
