/*
 * Keeps a log of starts as text, one JSON entry per line. An append takes the present lines back
 * as raw text, adds the new one, drops the oldest beyond the cap and replaces the file. Reading
 * entries cuts the tail first and parses only that.
 */
#include "vault/startup_log.h"

#include <string_view>

#include "core/files/atomic_write.h"
#include "core/json/json.h"
#include "core/text/utf8.h"
#include "vault/file_access.h"

namespace quillon::vault {

namespace fs = std::filesystem;

namespace {

// "a\r\n\r\nb" gives "a" and "b": the second line is empty once its '\r' is gone, and the last one
// needs no newline.
std::vector<std::string> split_lines(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes = end == std::string_view::npos ? std::string_view{} : bytes.substr(end + 1);
    // Only a '\r' before a newline is part of the line ending; one at the end of an unterminated
    // last line stays in the text.
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (!line.empty()) lines.emplace_back(line);
  }
  return lines;
}

std::string join_lines(std::span<const std::string> lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace

std::expected<std::vector<std::string>, VaultError> read_startup_log_lines(const fs::path& path) {
  auto bytes = read_file_if_present(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  if (!*bytes) return std::vector<std::string>{};
  return split_lines(**bytes);
}

std::expected<void, VaultError> append_startup_log(const fs::path& path, const StartupLogEntry& entry) {
  if (auto created = create_folders(path.parent_path()); !created) return created;
  auto lines = read_startup_log_lines(path);
  if (!lines) return std::unexpected(lines.error());
  // Serialised before anything is written, so an entry that cannot be written as JSON leaves the
  // log untouched.
  auto line = json::write(entry);
  if (!line) return std::unexpected(VaultError{VaultError::Json{line.error().message}});
  lines->push_back(*std::move(line));
  std::span<const std::string> kept = *lines;
  // With 100 lines present the new one makes 101, and last(100) drops the oldest.
  if (kept.size() > startup_log_max_lines) kept = kept.last(startup_log_max_lines);
  if (auto written = files::write_file_atomically(path, join_lines(kept)); !written) {
    return std::unexpected(io_error_at(written.error()));
  }
  return {};
}

std::vector<StartupLogEntry> collect_startup_entries(std::span<const std::string> lines) {
  std::vector<StartupLogEntry> entries;
  for (const std::string& line : lines) {
    if (!text::is_valid_utf8(line)) continue;
    if (auto entry = json::read<StartupLogEntry>(line, json::Use::stored_data)) entries.push_back(*std::move(entry));
  }
  return entries;
}

std::expected<std::vector<StartupLogEntry>, VaultError> read_startup_log_tail(const fs::path& path,
                                                                              std::size_t limit) {
  auto lines = read_startup_log_lines(path);
  if (!lines) return std::unexpected(lines.error());
  std::span<const std::string> tail = *lines;
  // Cut before parsing: five lines with a broken fourth and a limit of 3 give two entries, not
  // three.
  if (tail.size() > limit) tail = tail.last(limit);
  return collect_startup_entries(tail);
}

}  // namespace quillon::vault
