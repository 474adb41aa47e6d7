#pragma once
// Reading one archive entry without trusting the archive: never more than the length the entry
// declares is taken in, nor more than a length the caller knows from elsewhere (the manifest's size
// of the database), and one byte past that bound refuses the entry. Written out, the entry must fit
// the free space of the target's folder, and the target is always a regular file of its own: a
// symbolic link in its place is removed first, never followed, and entries marked as links are
// written as the bytes they hold.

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

// The uncompressed size the archive declares for the entry at `index` (0 when it declares none).
std::expected<std::uint64_t, std::error_code> declared_entry_size(zip_t* archive, zip_uint64_t index);

// The answer for a stream that runs past the archive's declared size (libzip's "Zip archive
// inconsistent"), and the one for a stream that runs past the caller's `known_length`.
std::error_code longer_than_declared();
std::error_code longer_than_known();

// Creates or truncates `target` and copies the entry at `index` into it in 64 KiB blocks; answers
// the bytes written. Failures: "No space left on device" when the bound does not fit, libzip's
// reason for a damaged entry (a CRC mismatch shows at its end), one of the two above for a stream
// past its bound, or the system's reason. A target that was begun is removed again: no part of an
// entry is left behind, and nothing past its bound is ever written.
std::expected<std::uint64_t, std::error_code> extract_entry(zip_t* archive, zip_uint64_t index,
                                                            const std::filesystem::path& target,
                                                            const FreeSpaceProbe& free_space = free_space_of,
                                                            std::optional<std::uint64_t> known_length = std::nullopt);

// Reads the entry at `index` to its end and drops the bytes: the checks of extract_entry (the
// bound, libzip's CRC) without a file. Answers the entry's length.
std::expected<std::uint64_t, std::error_code> check_entry(zip_t* archive, zip_uint64_t index);

// Forces a file or a folder (its entries) to disk.
std::error_code sync_to_disk(const std::filesystem::path& path);

}  // namespace quillon::vault
