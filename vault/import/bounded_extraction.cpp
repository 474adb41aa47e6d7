#include "vault/import/bounded_extraction.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "vault/export/zip_archive.h"
#include "vault/file_access.h"

namespace quillon::vault {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t block_bytes = 65536;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  std::error_code close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? std::error_code() : last_system_error();
  }

 private:
  int fd_;
};

std::error_code write_all(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = ::write(fd, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return last_system_error();
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return {};
}

// O_NOFOLLOW keeps a link planted at the target from sending the bytes elsewhere.
std::expected<int, std::error_code> create_regular_file(const fs::path& target) {
  constexpr int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(target.c_str(), flags, 0644);
  if (fd < 0 && errno == ELOOP) {
    if (::unlink(target.c_str()) != 0) return std::unexpected(last_system_error());
    fd = ::open(target.c_str(), flags, 0644);
  }
  if (fd < 0) return std::unexpected(last_system_error());
  return fd;
}

}  // namespace

std::optional<std::uint64_t> free_space_of(const fs::path& folder) {
  struct statvfs figures {};
  if (::statvfs(folder.c_str(), &figures) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(figures.f_bavail) * figures.f_frsize;
}

std::expected<std::uint64_t, std::error_code> extract_entry(zip_t* archive, zip_uint64_t index, const fs::path& target,
                                                            const FreeSpaceProbe& free_space) {
  zip_stat_t stat;
  if (zip_stat_index(archive, index, 0, &stat) != 0) return std::unexpected(zip_error_code(zip_get_error(archive)));
  const std::uint64_t declared = (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0;
  if (const auto room = free_space(target.parent_path()); room && declared > *room) {
    return std::unexpected(std::make_error_code(std::errc::no_space_on_device));
  }
  ZipEntryReader entry(zip_fopen_index(archive, index, 0));
  if (!entry) return std::unexpected(zip_error_code(zip_get_error(archive)));
  auto created = create_regular_file(target);
  if (!created) return std::unexpected(created.error());
  Descriptor file(*created);
  std::vector<char> block(block_bytes);
  std::uint64_t total = 0;
  while (true) {
    const zip_int64_t count = zip_fread(entry.get(), block.data(), block.size());
    if (count < 0) return std::unexpected(zip_error_code(zip_file_get_error(entry.get())));
    if (count == 0) break;
    total += static_cast<std::uint64_t>(count);
    if (total > declared) return std::unexpected(std::error_code(ZIP_ER_INCONS, zip_category()));
    if (auto failed = write_all(file.get(), block.data(), static_cast<std::size_t>(count))) {
      return std::unexpected(failed);
    }
  }
  if (auto failed = file.close()) return std::unexpected(failed);
  return total;
}

std::error_code sync_to_disk(const fs::path& path) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return last_system_error();
  if (::fsync(file.get()) != 0) return last_system_error();
  return file.close();
}

}  // namespace quillon::vault
