#pragma once
// Writing an export archive: "manifest.json" (deflated by libzip at level 6), then
// "data/primary.db" (deflated by file_deflater.h at its fastest level: the database is most of the
// export's work), then the raw files stored as they are (they are zstd already). Every entry is a
// regular file of mode 0644 dated 1980-01-01 00:00; no entry is encrypted and none takes the zip64
// form, so a file over `max_entry_bytes` fails the export before anything is written. The files are
// streamed in blocks when the archive is closed; only the manifest is held in memory.
//
// The archive is written to "<archive>.tmp" and renamed into place once whole (archive_target.h), so
// a failed export leaves no half-written archive (and an older one of the same name stays).

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>

#include "vault/export/export_manifest.h"
#include "vault/export/raw_cache_listing.h"
#include "vault/vault_error.h"

namespace quillon::vault {

// The largest entry the plain zip form can describe.
inline constexpr std::uint64_t zip32_max_entry_bytes = 4294967295;

// Failures: the copy or a raw file that cannot be opened names that file; a read or write while
// streaming, and an entry that is too large, name the archive; libzip's refusals are "ZIP error".
std::expected<void, VaultError> write_export_zip(const std::filesystem::path& archive, const ExportManifest& manifest,
                                                 const std::filesystem::path& database_copy,
                                                 std::span<const RawCacheFile> raw_files,
                                                 std::uint64_t max_entry_bytes = zip32_max_entry_bytes);

}  // namespace quillon::vault
