/*
 * Gives the recovery reasons their JSON form and debug text, and turns a failed safe migration
 * into one of them. Each table is a function-local static, built at the first call and returned by
 * reference to all later ones. The debug text takes most type names from these tables, so a record
 * renamed there changes the console line too.
 */
#include "app/startup/recovery_info.h"

#include <fmt/format.h>

#include "core/json/record.h"
#include "core/text/debug_quote.h"

namespace quillon::app {

// The last argument of the table is the variant's kind, as in
// {"kind":"integrity_failed","message":"..."}; RecoveryInfo is no variant and has none.
const json::RecordTable& IntegrityFailed::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"IntegrityFailed", {field<&IntegrityFailed::message>("message")},
                                       "integrity_failed"};
  return table;
}

const json::RecordTable& MigrationFailed::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"MigrationFailed",
                                       {
                                           field<&MigrationFailed::version>("version", optional),
                                           field<&MigrationFailed::message>("message"),
                                       },
                                       "migration_failed"};
  return table;
}

const json::RecordTable& DbOpenFailed::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"DbOpenFailed", {field<&DbOpenFailed::message>("message")},
                                       "db_open_failed"};
  return table;
}

const json::RecordTable& SafeMigrateFailed::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"SafeMigrateFailed", {field<&SafeMigrateFailed::message>("message")},
                                       "safe_migrate_failed"};
  return table;
}

const json::RecordTable& RecoveryInfo::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"RecoveryInfo",
                                       {
                                           field<&RecoveryInfo::reason>("reason"),
                                           field<&RecoveryInfo::failed_step>("failed_step"),
                                       }};
  return table;
}

// DbOpenFailed does not come from here: start_vault makes it itself when the open fails.
RecoveryReason to_recovery_reason(const vault::VaultError& error) {
  if (const auto* failed = error.as<vault::VaultError::IntegrityCheckFailed>()) return IntegrityFailed{failed->detail};
  if (const auto* failed = error.as<vault::VaultError::MigrationStepFailed>()) {
    return MigrationFailed{failed->version, failed->detail};
  }
  if (const auto* failed = error.as<vault::VaultError::DryRunFailed>()) {
    return SafeMigrateFailed{"dry-run failed: " + failed->detail};
  }
  // Shares its kind with the dry-run failure above, so the "dry-run failed: " prefix is what tells
  // the two apart.
  return SafeMigrateFailed{error.message()};
}

std::string debug_text(const RecoveryReason& reason) {
  return std::visit(
      [](const auto& variant) -> std::string {
        using T = std::decay_t<decltype(variant)>;
        const std::string message = text::debug_quoted(variant.message);
        // Decided at compile time, because the other variants have no version member and would not
        // compile in this branch. A failure without a version prints as MigrationFailed { version:
        // None, message: "..." }; the doubled braces are fmt's escape for single ones.
        if constexpr (std::is_same_v<T, MigrationFailed>) {
          const std::string version = variant.version ? fmt::format("Some({})", *variant.version) : "None";
          return fmt::format("MigrationFailed {{ version: {}, message: {} }}", version, message);
        } else {
          return fmt::format("{} {{ message: {} }}", T::json_table().name(), message);
        }
      },
      reason);
}

}  // namespace quillon::app
