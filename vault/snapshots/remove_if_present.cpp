/*
 * Deletes through the error_code overload, so a file-system error comes back as a value and not as
 * an exception, and a not-found code passes as success.
 */
#include "vault/snapshots/remove_if_present.h"

#include <system_error>

#include "vault/file_access.h"

namespace quillon::vault {

std::expected<void, VaultError> remove_if_present(const std::filesystem::path& path) {
  std::error_code cause;
  std::filesystem::remove(path, cause);
  if (cause && !is_not_found(cause)) return std::unexpected(io_error_at(path, cause));
  return {};
}

}  // namespace quillon::vault
