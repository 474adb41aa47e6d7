#pragma once
// The libzip pieces that the export and the import share: archives and entries closed by their
// owners, and libzip's failures as error codes (system failures keep the system's reason) or as
// the "ZIP error: …" of the vault.

#include <expected>
#include <filesystem>
#include <memory>
#include <system_error>

#include <zip.h>

#include "vault/vault_error.h"

namespace quillon::vault {

struct ZipDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
// An archive dropped without writing anything; a writer closes it with zip_close itself.
using ZipArchive = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipFileClose {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipEntryReader = std::unique_ptr<zip_file_t, ZipFileClose>;

// libzip's own error codes (ZIP_ER_*), with libzip's texts.
const std::error_category& zip_category();

// A libzip failure as an error code: the system's reason for a failed system call, else libzip's.
std::error_code zip_error_code(const zip_error_t* error);

// "ZIP error: " + libzip's text.
VaultError zip_error(zip_error_t* error);

// An archive opened for reading: a file that cannot be opened names the path, one that is no zip
// archive (or a damaged one) is a ZIP error.
std::expected<ZipArchive, VaultError> open_archive_for_reading(const std::filesystem::path& path);

}  // namespace quillon::vault
