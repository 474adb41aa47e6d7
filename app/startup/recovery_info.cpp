#include "app/startup/recovery_info.h"

#include <fmt/format.h>

#include "core/json/record.h"

namespace quillon::vault {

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

RecoveryReason to_recovery_reason(const VaultError& error) {
  if (const auto* failed = error.as<VaultError::IntegrityCheckFailed>()) return IntegrityFailed{failed->detail};
  if (const auto* failed = error.as<VaultError::MigrationStepFailed>()) {
    return MigrationFailed{failed->version, failed->detail};
  }
  if (const auto* failed = error.as<VaultError::DryRunFailed>()) {
    return SafeMigrateFailed{"dry-run failed: " + failed->detail};
  }
  return SafeMigrateFailed{error.message()};
}

namespace {

// The length of the UTF-8 sequence starting with `lead`; 1 for a byte that starts none.
std::size_t sequence_length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// C1 controls (U+0080 to U+009F) arrive as C2 80 … C2 9F.
bool is_c1_control(const std::string& text, std::size_t at) {
  return static_cast<unsigned char>(text[at]) == 0xC2 && at + 1 < text.size() &&
         static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

}  // namespace

std::string debug_quoted(const std::string& text) {
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          out += fmt::format("\\u{{{:x}}}", byte);
        } else if (is_c1_control(text, at)) {
          out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(text[at + 1]));
          ++at;
        } else {
          const std::size_t length = std::min(sequence_length(byte), text.size() - at);
          out.append(text, at, length);
          at += length;
          continue;
        }
    }
    ++at;
  }
  return out + "\"";
}

std::string debug_text(const RecoveryReason& reason) {
  return std::visit(
      [](const auto& variant) -> std::string {
        using T = std::decay_t<decltype(variant)>;
        const std::string message = debug_quoted(variant.message);
        if constexpr (std::is_same_v<T, MigrationFailed>) {
          const std::string version = variant.version ? fmt::format("Some({})", *variant.version) : "None";
          return fmt::format("MigrationFailed {{ version: {}, message: {} }}", version, message);
        } else {
          return fmt::format("{} {{ message: {} }}", T::json_table().name(), message);
        }
      },
      reason);
}

}  // namespace quillon::vault
