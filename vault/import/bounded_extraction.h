#pragma once
// Writing one archive entry to a file without trusting the archive: the entry's declared size must
// fit the free space of the target's folder, and the decompressed stream may not run past it. The
// target is always a regular file of its own: a symbolic link in its place is removed first, never
// followed, and entries marked as links are written as the bytes they hold.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>

#include <zip.h>

namespace quillon::vault {

// The bytes free for an unprivileged writer in `folder`; none when the file system cannot say.
using FreeSpaceProbe = std::function<std::optional<std::uint64_t>(const std::filesystem::path& folder)>;
std::optional<std::uint64_t> free_space_of(const std::filesystem::path& folder);

// Creates or truncates `target` and copies the entry at `index` into it in 64 KiB blocks; answers
// the bytes written. Failures: "No space left on device" when the declared size does not fit,
// libzip's reason for a damaged entry (a CRC mismatch shows at its end), libzip's "Zip archive
// inconsistent" for a stream longer than declared, or the system's reason. The target stays as far
// as it was written.
std::expected<std::uint64_t, std::error_code> extract_entry(zip_t* archive, zip_uint64_t index,
                                                            const std::filesystem::path& target,
                                                            const FreeSpaceProbe& free_space = free_space_of);

// Forces a file or a folder (its entries) to disk.
std::error_code sync_to_disk(const std::filesystem::path& path);

}  // namespace quillon::vault
