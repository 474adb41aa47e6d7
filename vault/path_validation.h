#pragma once
// The check of a folder proposed for a vault: can it be written, is it managed by a cloud-sync
// client or a network share, does it already hold other files. It never fails: every problem
// becomes an error (unfit) or a warning (to confirm).

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "core/json/fwd.h"

namespace quillon::vault {

struct NotWritable {
  std::string path;  // the path as given, invalid UTF-8 replaced
  static const json::RecordTable& json_table();
};

struct CloudFolder {
  std::string provider;
  static const json::RecordTable& json_table();
};

struct NetworkDrive {
  static const json::RecordTable& json_table();
};

struct NonEmpty {
  static const json::RecordTable& json_table();
};

// Written as objects tagged by "kind".
using PathValidationError = std::variant<NotWritable, CloudFolder>;
using PathValidationWarning = std::variant<NetworkDrive, NonEmpty>;

struct PathValidationResult {
  std::vector<PathValidationError> errors;      // in the order found
  std::vector<PathValidationWarning> warnings;  // in the order found

  static const json::RecordTable& json_table();
};

// Uses the path as given (not made absolute, normalised or resolved). May create the parent chain
// of a folder that does not exist yet (not the folder itself) and writes and removes a probe file.
PathValidationResult validate_vault_path(const std::filesystem::path& path);

}  // namespace quillon::vault
