#pragma once

#include <filesystem>

namespace quillon::vault {

// Deletes the file and ignores every error (a missing file, denied access): for clean-ups whose
// failure changes nothing for the caller.
void remove_file_quietly(const std::filesystem::path& path);

}  // namespace quillon::vault
