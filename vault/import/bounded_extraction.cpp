/*
 * Copies one archive entry to a file, or only reads it through, and stops it at a length fixed
 * before the first byte is read. bound_of picks that length together with the error an extra byte
 * produces, and copy_entry enforces it for extract_entry and check_entry alike, which hand it
 * different sinks. extract_entry makes its early refusals (bound, free space, opening the entry)
 * before it opens the target, so these leave an existing file as it was. A failure while copying
 * or closing removes the target.
 */
#include "vault/import/bounded_extraction.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "vault/export/zip_archive.h"
#include "vault/file_access.h"
#include "vault/remove_file_quietly.h"

namespace quillon::vault {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t block_bytes = 65536;

// Owns one file descriptor. A negative value means none, so the result of a failed open can be
// held too.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Unlike the destructor this reports the result, since a write error may surface only at close.
  // fd_ is cleared first, so the destructor does not close the same number again.
  std::error_code close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? std::error_code() : last_system_error();
  }

 private:
  int fd_;
};

// write may take fewer bytes than asked, so the loop moves on by what was taken; a call
// interrupted by a signal is repeated from the same place.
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
  // ELOOP is what O_NOFOLLOW answers for a link. unlink removes the link and not the file it
  // points to, and the second open still refuses to follow one.
  if (fd < 0 && errno == ELOOP) {
    if (::unlink(target.c_str()) != 0) return std::unexpected(last_system_error());
    fd = ::open(target.c_str(), flags, 0644);
  }
  if (fd < 0) return std::unexpected(last_system_error());
  return fd;
}

// The most bytes an entry may hold, and what answers one more.
struct EntryBound {
  std::uint64_t bytes = 0;
  std::error_code overrun;
};

std::expected<EntryBound, std::error_code> bound_of(zip_t* archive, zip_uint64_t index,
                                                    std::optional<std::uint64_t> known_length) {
  auto declared = declared_entry_size(archive, index);
  if (!declared) return std::unexpected(declared.error());
  // The smaller length wins, and the caller's wins a tie. Known 4096 against declared 8192 gives
  // 4096 with longer_than_known; known 8192 against declared 4096 gives 4096 with
  // longer_than_declared.
  if (known_length && *known_length <= *declared) return EntryBound{*known_length, longer_than_known()};
  return EntryBound{*declared, longer_than_declared()};
}

using BlockSink = std::function<std::error_code(const char* bytes, std::size_t count)>;

// Hands the entry's stream to `sink` block by block, up to the bound. Each read asks for no more
// than one byte past it, so an overlong stream is refused at exactly that byte, which is never
// passed on.
std::expected<std::uint64_t, std::error_code> copy_entry(zip_file_t* entry, const EntryBound& bound,
                                                         const BlockSink& sink) {
  std::vector<char> block(block_bytes);
  std::uint64_t total = 0;
  while (true) {
    const std::uint64_t left = bound.bytes - total;
    // With a bound of 100000, a full first block leaves 34464, so the next read asks for 34465; if
    // all of them arrive, the sink gets 34464 and the bound's error follows. At exactly the bound
    // one byte is still asked for, so that the stream can show its end, where libzip compares the
    // CRC.
    const std::size_t wanted = left < block.size() ? static_cast<std::size_t>(left) + 1 : block.size();
    const zip_int64_t count = zip_fread(entry, block.data(), wanted);
    if (count < 0) return std::unexpected(zip_error_code(zip_file_get_error(entry)));
    if (count == 0) return total;
    const bool overrun = static_cast<std::uint64_t>(count) > left;
    const std::size_t within = overrun ? static_cast<std::size_t>(left) : static_cast<std::size_t>(count);
    if (auto failed = sink(block.data(), within)) return std::unexpected(failed);
    if (overrun) return std::unexpected(bound.overrun);
    total += within;
  }
}

}  // namespace

std::optional<std::uint64_t> free_space_of(const fs::path& folder) {
  struct statvfs figures {};
  if (::statvfs(folder.c_str(), &figures) != 0) return std::nullopt;
  // f_bavail counts units of f_frsize: 1000 units of 4096 bytes are 4096000 bytes free. The cast
  // makes the product 64 bits wide.
  return static_cast<std::uint64_t>(figures.f_bavail) * figures.f_frsize;
}

std::expected<std::uint64_t, std::error_code> declared_entry_size(zip_t* archive, zip_uint64_t index) {
  zip_stat_t stat;
  if (zip_stat_index(archive, index, 0, &stat) != 0) return std::unexpected(zip_error_code(zip_get_error(archive)));
  // With 0 as its bound, an entry without a declared size can only be empty: its first byte is
  // already the overrun.
  return (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0;
}

std::error_code longer_than_declared() { return {ZIP_ER_INCONS, zip_category()}; }

std::error_code longer_than_known() {
  // A category of its own, so that no failure of the system can be taken for it.
  class KnownLengthCategory final : public std::error_category {
   public:
    const char* name() const noexcept override { return "entry length"; }
    std::string message(int) const override { return "the entry is longer than its known length"; }
  };
  static const KnownLengthCategory category;
  return {1, category};
}

std::expected<std::uint64_t, std::error_code> extract_entry(zip_t* archive, zip_uint64_t index, const fs::path& target,
                                                            const FreeSpaceProbe& free_space,
                                                            std::optional<std::uint64_t> known_length) {
  auto bound = bound_of(archive, index, known_length);
  if (!bound) return std::unexpected(bound.error());
  // No figure from the probe means no refusal here; a full disk then shows as a failed write.
  if (const auto room = free_space(target.parent_path()); room && bound->bytes > *room) {
    return std::unexpected(std::make_error_code(std::errc::no_space_on_device));
  }
  ZipEntryReader entry(zip_fopen_index(archive, index, 0));
  if (!entry) return std::unexpected(zip_error_code(zip_get_error(archive)));
  auto created = create_regular_file(target);
  if (!created) return std::unexpected(created.error());
  Descriptor file(*created);
  auto copied = copy_entry(entry.get(), *bound, [&](const char* bytes, std::size_t count) {
    return write_all(file.get(), bytes, count);
  });
  // Closed before the outcome is judged, because close can fail too; a copy error takes precedence
  // over it.
  const std::error_code closed = file.close();
  if (!copied || closed) {
    remove_file_quietly(target);  // a cut-off file would read as a damaged one
    return std::unexpected(copied ? closed : copied.error());
  }
  return *copied;
}

std::expected<std::uint64_t, std::error_code> check_entry(zip_t* archive, zip_uint64_t index) {
  auto bound = bound_of(archive, index, std::nullopt);
  if (!bound) return std::unexpected(bound.error());
  ZipEntryReader entry(zip_fopen_index(archive, index, 0));
  if (!entry) return std::unexpected(zip_error_code(zip_get_error(archive)));
  return copy_entry(entry.get(), *bound, [](const char*, std::size_t) { return std::error_code(); });
}

std::error_code sync_to_disk(const fs::path& path) {
  // Read-only is enough for fsync, and a folder cannot be opened for writing.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return last_system_error();
  if (::fsync(file.get()) != 0) return last_system_error();
  return file.close();
}

}  // namespace quillon::vault
