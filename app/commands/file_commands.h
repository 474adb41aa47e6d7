#pragma once
// The two shell commands on files outside the vault; neither uses the state.
//
// `save_template_file` writes a file into the user's Downloads folder: "USERPROFILE", else "HOME",
// joined with "Downloads" (created when missing). Only the last part of `filename` counts, split at
// "/" and "\\", so the file always lands in that folder; "", "." and ".." leave no name and the write
// fails. An existing file is replaced. Answers the path written.
//
// `open_file_in_system` opens a file with the system's default application and does not wait.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace quillon::app {

std::expected<std::string, std::string> save_template_file(std::vector<std::uint8_t> data, std::string filename);
std::expected<void, std::string> open_file_in_system(std::string path);

}  // namespace quillon::app
