/*
 * Reads the whole source into memory, then writes it atomically as a private file.
 */
#include "app/files/secret_file_copy.h"

#include "vault/file_access.h"

namespace quillon::app {

std::expected<void, files::FileError> copy_secret_file(const std::filesystem::path& source,
                                                       const std::filesystem::path& target) {
  auto bytes = vault::read_file_bytes(source);
  // Returning here leaves the target untouched when the source cannot be read.
  if (!bytes) return std::unexpected(files::FileError{source, bytes.error()});
  return files::write_file_atomically(target, *bytes, files::private_file_mode);
}

}  // namespace quillon::app
