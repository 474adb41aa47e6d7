#pragma once
// The integrity check of a vault database and its report, shared by the safe migration, snapshot
// verification and the `vault_integrity_check` command.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "core/sqlite/connection.h"
#include "vault/vault_error.h"

namespace quillon::vault {

// Only `full` ("PRAGMA integrity_check") is run; the others name the reports of other checks.
enum class IntegrityKind { quick, full, foreign_key };

// "quick", "full", "foreign_key": the JSON names.
std::span<const std::string_view> enum_names(IntegrityKind);

struct IntegrityReport {
  IntegrityKind kind = IntegrityKind::full;
  bool ok = true;
  std::vector<std::string> errors;  // every row other than "ok", in row order
  std::uint64_t duration_ms = 0;    // from before the statement was prepared to after its last row

  static const json::RecordTable& json_table();
};

// "Full: ok (3 ms)" or "Full: 2 issue(s) (3 ms) — first: <first error>".
std::string display_text(const IntegrityReport& report);

// Runs `pragma` and keeps every first-column text that is not exactly "ok". A statement that
// expects parameters, or a database that cannot be read, fails as Sqlite.
std::expected<IntegrityReport, VaultError> run_integrity_pragma(sqlite::Connection& connection, std::string_view pragma,
                                                                IntegrityKind kind);

std::expected<IntegrityReport, VaultError> run_integrity_check(sqlite::Connection& connection);

}  // namespace quillon::vault
