#pragma once
// The clean-up of files whose deletion may fail with no consequence for the caller: a temporary
// copy left by a failed step, a staged or released lock file.

#include <filesystem>

namespace quillon::vault {

// Deletes the file and ignores every error (a missing file, denied access): for clean-ups whose
// failure changes nothing for the caller.
void remove_file_quietly(const std::filesystem::path& path);

}  // namespace quillon::vault
