/*
 * Opens archives for reading and turns libzip's errors into std::error_code or VaultError. Failed
 * system calls keep their errno value in the generic category, and the rest get a category whose
 * messages come from libzip. An opened archive belongs to its ZipArchive, which discards it when
 * dropped.
 */
#include "vault/export/zip_archive.h"

#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "vault/file_access.h"

namespace quillon::vault {
namespace {

class ZipCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "zip"; }
  std::string message(int code) const override {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // Copied first, because the text belongs to the error object that zip_error_fini releases.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
  }
};

}  // namespace

const std::error_category& zip_category() {
  // One instance for the whole program, since error categories are compared by address.
  static const ZipCategory category;
  return category;
}

std::error_code zip_error_code(const zip_error_t* error) {
  // sys_err can also hold a zlib code, so only ZIP_ET_SYS makes it an errno value.
  if (error->sys_err != 0 && zip_error_system_type(error) == ZIP_ET_SYS) {
    return {error->sys_err, std::generic_category()};
  }
  return {error->zip_err, zip_category()};
}

VaultError zip_error(zip_error_t* error) { return {VaultError::Zip{zip_error_strerror(error)}}; }

std::expected<ZipArchive, VaultError> open_archive_for_reading(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(io_error_at(path, last_system_error()));
  int code = 0;
  ZipArchive archive(zip_fdopen(fd, ZIP_RDONLY, &code));
  if (!archive) {
    ::close(fd);  // zip_fdopen owns the descriptor only when it succeeds
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    VaultError failed = zip_error(&error);
    zip_error_fini(&error);
    return std::unexpected(std::move(failed));
  }
  return archive;
}

}  // namespace quillon::vault
