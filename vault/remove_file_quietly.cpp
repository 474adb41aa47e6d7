#include "vault/remove_file_quietly.h"

#include <unistd.h>

namespace quillon::vault {

// unlink, not std::filesystem::remove: only a file is meant, never a folder of the same name.
void remove_file_quietly(const std::filesystem::path& path) { ::unlink(path.c_str()); }

}  // namespace quillon::vault
