#pragma once
// A test seam: when QUILLON_PLATFORM_RECORD names a file, the opener and the notifications append
// one JSON line per call to it instead of starting a program.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillon::platform {

inline constexpr char platform_record_variable[] = "QUILLON_PLATFORM_RECORD";

std::optional<std::filesystem::path> platform_record_file();

// Appends {"call":<call>,<key>:<value>,...} and a line feed, in one write.
std::expected<void, std::string> append_platform_record(
    const std::filesystem::path& file, std::string_view call,
    const std::vector<std::pair<std::string_view, std::string_view>>& fields);

}  // namespace quillon::platform
