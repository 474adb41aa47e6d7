/*
 * Builds the export archive through libzip. Adding an entry only registers a source and its
 * attributes; the bytes move when the archive is closed, as libzip calls back into each file's
 * source to open, read and close it. A callback can hand libzip no more than a code, so the full
 * error of a failed file is kept in a record shared by all sources, and closing looks there before
 * it asks libzip. The manifest is served from memory, the database through a deflater, and raw
 * files byte for byte.
 */
#include "vault/export/export_zip.h"

#include <cerrno>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vault/export/archive_target.h"
#include "vault/export/file_deflater.h"
#include "vault/export/zip_archive.h"
#include "vault/file_access.h"

namespace quillon::vault {

namespace fs = std::filesystem;

namespace {

// 1980-01-01 00:00:00 as an MS-DOS date and time.
constexpr zip_uint16_t dos_date_1980_01_01 = (0 << 9) | (1 << 5) | 1;
constexpr zip_uint16_t dos_time_midnight = 0;
// Octal st_mode: 0100000 marks a regular file, 0644 its permissions. Zip keeps a Unix mode in the
// upper half of the external attributes, hence the shift by 16 where it is set: 0x81A4 becomes
// 0x81A40000.
constexpr zip_uint32_t regular_file_0644 = 0100644;
// Acts on the manifest alone: the database also carries the deflate method, but its source
// delivers bytes that are compressed already.
constexpr int deflate_level = 6;

// The first failure seen while libzip streamed the files, which decides the export's error.
struct StreamFailure {
  // Later failures do not replace the first, which is closest to the cause.
  std::optional<VaultError> error;
  void keep(VaultError failure) {
    if (!error) error = std::move(failure);
  }
};

// A file read lazily, so that a raw cache of any number of files never holds more than one open.
// A deflated one hands libzip its compressed bytes with their CRC, so libzip only writes them.
struct FileSource {
  fs::path path;
  std::uint64_t size;
  // Named in read errors, whereas a file that cannot be opened is named itself.
  const fs::path* archive;
  StreamFailure* failure;
  bool deflated = false;
  // -1 whenever nothing is open, so that a FREE after a CLOSE does not close the same number
  // twice.
  int fd = -1;
  std::unique_ptr<FileDeflater> deflater;
};

zip_int64_t fail_source(FileSource& source, VaultError failure) {
  source.failure->keep(std::move(failure));
  return -1;
}

// Compressed already: libzip copies the bytes and takes the CRC and the sizes from here once they
// are all read.
void describe_deflated(const FileSource& source, zip_stat_t& stat) {
  stat.comp_method = ZIP_CM_DEFLATE;
  stat.valid |= ZIP_STAT_COMP_METHOD;
  // Before the last byte has been read the totals are not known, so the compressed size and CRC
  // stay unmarked and libzip sees only the listed size.
  if (!source.deflater || !source.deflater->finished()) return;
  // Replaces the listed size with the count of bytes really read, so that size and CRC describe
  // the same data even if the file's length changed after it was listed.
  stat.size = source.deflater->bytes_read();
  stat.comp_size = source.deflater->bytes_written();
  stat.crc = source.deflater->crc32();
  stat.valid |= ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC;
}

// Answers libzip's commands for one file. -1 means failure; otherwise READ gives the byte count,
// with 0 at the end, and STAT and ERROR give the size of what they filled in.
zip_int64_t file_source_callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto& source = *static_cast<FileSource*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      source.fd = ::open(source.path.c_str(), O_RDONLY | O_CLOEXEC);
      if (source.fd < 0) return fail_source(source, io_error_at(source.path, last_system_error()));
      // A new deflater for each opening, so that a second pass over the file starts with its own
      // totals and CRC.
      if (source.deflated) source.deflater = std::make_unique<FileDeflater>();
      return 0;
    case ZIP_SOURCE_READ: {
      if (source.deflater) {
        auto count = source.deflater->read(source.fd, data, length);
        if (!count) return fail_source(source, io_error_at(*source.archive, count.error()));
        return static_cast<zip_int64_t>(*count);
      }
      // A read broken off by a signal has moved nothing and is simply repeated.
      while (true) {
        const ssize_t count = ::read(source.fd, data, length);
        if (count >= 0) return count;
        if (errno != EINTR) return fail_source(source, io_error_at(*source.archive, last_system_error()));
      }
    }
    case ZIP_SOURCE_CLOSE:
      if (source.fd >= 0) ::close(source.fd);
      source.fd = -1;
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      stat->size = source.size;
      stat->valid |= ZIP_STAT_SIZE;
      if (source.deflated) describe_deflated(source, *stat);
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: {
      auto* codes = static_cast<int*>(data);
      // libzip expects two ints, its own code and the system's. The second stays 0 because the
      // real reason already lies in the shared failure record.
      codes[0] = ZIP_ER_READ;
      codes[1] = 0;
      return 2 * sizeof(int);
    }
    case ZIP_SOURCE_FREE:
      if (source.fd >= 0) ::close(source.fd);
      source.fd = -1;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      // Seeking is not among the commands, so libzip takes the file as a stream read front to
      // back. The -1 ends the argument list.
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      return -1;
  }
}

class ArchiveWriter {
 public:
  ArchiveWriter(const fs::path& path, std::uint64_t max_entry_bytes)
      : path_(path), max_entry_bytes_(max_entry_bytes), target_(path) {}

  std::expected<void, VaultError> open() {
    zip_error_t error;
    zip_error_init(&error);
    if (zip_source_t* source = target_.make_source(&error)) {
      archive_.reset(zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error));
      // libzip takes over the source only when the open succeeds; after a failure it still belongs
      // to this function.
      if (!archive_) zip_source_free(source);
    }
    const std::error_code cause = zip_error_code(&error);
    zip_error_fini(&error);
    if (!archive_) return std::unexpected(io_error_at(path_, cause));
    return {};
  }

  std::expected<void, VaultError> add_bytes(std::string_view name, std::string_view bytes) {
    if (auto fits = check_size(bytes.size()); !fits) return fits;
    // The 0 tells libzip not to free the bytes. It does not copy them either, so the caller must
    // keep them alive until the archive is closed.
    zip_source_t* source = zip_source_buffer(archive_.get(), bytes.data(), bytes.size(), 0);
    if (source == nullptr) return std::unexpected(zip_error(zip_get_error(archive_.get())));
    return add(name, source, ZIP_CM_DEFLATE);
  }

  // `size` as listed: a file that grew past the limit since fails while it is streamed.
  std::expected<void, VaultError> add_file(std::string_view name, const fs::path& file, std::uint64_t size,
                                           zip_int32_t method) {
    if (auto fits = check_size(size); !fits) return fits;
    FileSource& state = sources_.emplace_back(
        FileSource{.path = file, .size = size, .archive = &path_, .failure = &failure_,
                   .deflated = method == ZIP_CM_DEFLATE});
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(file_source_callback, &state, &error);
    if (source == nullptr) {
      VaultError failed = zip_error(&error);
      zip_error_fini(&error);
      return std::unexpected(std::move(failed));
    }
    return add(name, source, method);
  }

  std::expected<void, VaultError> close() {
    if (zip_close(archive_.get()) == 0) {
      (void)archive_.release();
      return {};
    }
    // Asked first, since for a failed file libzip knows only ZIP_ER_READ without a system reason.
    if (failure_.error) return std::unexpected(std::move(*failure_.error));
    zip_error_t* error = zip_get_error(archive_.get());
    // The codes listed are failures of input or output and become an I/O error that names the
    // archive; the rest are libzip's own refusals.
    switch (zip_error_code_zip(error)) {
      case ZIP_ER_WRITE:
      case ZIP_ER_TMPOPEN:
      case ZIP_ER_RENAME:
      case ZIP_ER_CLOSE:
      case ZIP_ER_SEEK:
      case ZIP_ER_TELL:
      case ZIP_ER_READ:
        return std::unexpected(io_error_at(path_, zip_error_code(error)));
      default:
        return std::unexpected(zip_error(error));
    }
  }

 private:
  std::expected<void, VaultError> check_size(std::uint64_t size) const {
    // A size equal to the limit still passes.
    if (size > max_entry_bytes_) return std::unexpected(io_error_at(path_, std::make_error_code(std::errc::file_too_large)));
    return {};
  }

  std::expected<void, VaultError> add(std::string_view name, zip_source_t* source, zip_int32_t method) {
    zip_t* archive = archive_.get();
    // The temporary string supplies the terminating zero that a string_view need not have; libzip
    // keeps its own copy of the name.
    const zip_int64_t index = zip_file_add(archive, std::string(name).c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // As with opening, a source that was refused is still ours to free. Once it is added it
      // belongs to the archive, so the failure below must not free it.
      zip_source_free(source);
      return std::unexpected(zip_error(zip_get_error(archive)));
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    const bool set =
        zip_set_file_compression(archive, entry, method, method == ZIP_CM_DEFLATE ? deflate_level : 0) == 0 &&
        zip_file_set_external_attributes(archive, entry, 0, ZIP_OPSYS_UNIX, regular_file_0644 << 16) == 0 &&
        zip_file_set_dostime(archive, entry, dos_time_midnight, dos_date_1980_01_01, 0) == 0;
    if (!set) return std::unexpected(zip_error(zip_get_error(archive)));
    return {};
  }

  fs::path path_;
  std::uint64_t max_entry_bytes_;
  ArchiveTarget target_;  // outlives the archive, which writes into it
  ZipArchive archive_;
  StreamFailure failure_;
  // Stable addresses: libzip holds a pointer to each until the archive is closed.
  std::list<FileSource> sources_;
};

std::expected<std::uint64_t, VaultError> size_of(const fs::path& file) {
  std::error_code cause;
  const auto size = fs::file_size(file, cause);
  if (cause) return std::unexpected(io_error_at(file, cause));
  return size;
}

}  // namespace

std::expected<void, VaultError> write_export_zip(const fs::path& archive, const ExportManifest& manifest,
                                                 const fs::path& database_copy, std::span<const RawCacheFile> raw_files,
                                                 std::uint64_t max_entry_bytes) {
  // Declared before the writer because the archive reads this text in place while it is being
  // closed.
  const std::string manifest_text = write_manifest(manifest);
  auto copy_size = size_of(database_copy);
  if (!copy_size) return std::unexpected(std::move(copy_size.error()));
  ArchiveWriter writer(archive, max_entry_bytes);
  if (auto opened = writer.open(); !opened) return opened;
  if (auto added = writer.add_bytes(manifest_entry_name, manifest_text); !added) return added;
  if (auto added = writer.add_file(primary_db_entry_name, database_copy, *copy_size, ZIP_CM_DEFLATE); !added) {
    return added;
  }
  for (const RawCacheFile& file : raw_files) {
    if (auto added = writer.add_file(file.entry_name, file.path, file.size_bytes, ZIP_CM_STORE); !added) return added;
  }
  // Up to here nothing has been written; this call reads every file and puts the archive in place.
  return writer.close();
}

}  // namespace quillon::vault
