#pragma once
// logs/startup.jsonl: one compact StartupLogEntry per start, newest last, at most 100 lines after an
// append. The file is read as bytes: a line that is not a valid entry (bad JSON, bytes that are not
// UTF-8) is kept by the append, counts toward the 100 and is skipped by the readers of entries.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "vault/startup_record.h"
#include "vault/vault_error.h"

namespace quillon::vault {

inline constexpr std::size_t startup_log_max_lines = 100;

// Rewrites the whole file through "startup.jsonl.tmp" and one rename, so a failure leaves the old log
// as it was. Creates the logs folder.
std::expected<void, VaultError> append_startup_log(const std::filesystem::path& path, const StartupLogEntry& entry);

// The non-empty lines ("\r\n" counts as "\n"; a line of blanks is kept); none for a missing file.
std::expected<std::vector<std::string>, VaultError> read_startup_log_lines(const std::filesystem::path& path);

// The entries among the last `limit` non-empty lines, oldest first; lines that are no entry count
// toward the limit and are skipped.
std::expected<std::vector<StartupLogEntry>, VaultError> read_startup_log_tail(const std::filesystem::path& path,
                                                                              std::size_t limit);

// Each line read as one whole entry, in order; lines that do not read are dropped.
std::vector<StartupLogEntry> collect_startup_entries(std::span<const std::string> lines);

}  // namespace quillon::vault
