#pragma once
// A command's JSON payload split into its top-level members, so that a wrapper can read each
// argument by its key with json::read<T>(text, Use::arguments). A later duplicate key replaces the
// earlier one; a payload that is not an object has no members.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/read_error.h"

namespace quillon::json {

class Arguments {
 public:
  // Fails only when the payload is not well-formed JSON.
  static std::expected<Arguments, ReadError> parse(std::string_view payload);

  // The text of the value under `key` (a view into the payload), or none.
  std::optional<std::string_view> find(std::string_view key) const;

 private:
  std::vector<std::pair<std::string, std::string_view>> members_;
};

}  // namespace quillon::json
