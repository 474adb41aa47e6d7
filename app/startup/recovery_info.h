#pragma once
// Why start-up fell back to recovery mode: the failed database stage and its reason. The interface
// reads it (recovery_get_state) to show only its recovery page; the console line and the start-up
// log carry the reason's debug text.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/json/fwd.h"
#include "vault/vault_error.h"

namespace quillon::app {

struct IntegrityFailed {
  std::string message;
  static const json::RecordTable& json_table();
};

struct MigrationFailed {
  std::optional<std::uint32_t> version;
  std::string message;
  static const json::RecordTable& json_table();
};

struct DbOpenFailed {
  std::string message;
  static const json::RecordTable& json_table();
};

struct SafeMigrateFailed {
  std::string message;
  static const json::RecordTable& json_table();
};

// Written {"kind":"<variant>", ...its fields}.
using RecoveryReason = std::variant<IntegrityFailed, MigrationFailed, DbOpenFailed, SafeMigrateFailed>;

struct RecoveryInfo {
  RecoveryReason reason;
  std::string failed_step;  // safe_migrate_pre, db_open or safe_migrate_post

  static const json::RecordTable& json_table();
};

// The reason a failed safe migration gives: the payload of an integrity, step or dry-run failure,
// the display text of any other error.
RecoveryReason to_recovery_reason(const vault::VaultError& error);

// `MigrationFailed { version: Some(7), message: "…" }`: the form of the console line and the log.
std::string debug_text(const RecoveryReason& reason);

}  // namespace quillon::app
