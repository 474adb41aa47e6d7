#pragma once
// The debug form of an error value, for diagnostics: `Timeout`, `Parse("...")`,
// `Http { status: 500, body: "x" }`. Texts are quoted as JSON strings (`"`, `\`, line feed, carriage
// return and tab as `\"`, `\\`, `\n`, `\r`, `\t`).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillon::market {

std::string debug_quoted(std::string_view text);

// `Name("text")`.
std::string debug_tuple(std::string_view name, std::string_view text);

// `Some("text")` or `None`.
std::string debug_optional(std::optional<std::string_view> text);

// `[1, 2, 3]`; `[]` when empty.
std::string debug_list(std::span<const std::int64_t> numbers);

// `["a", "b"]`: each text quoted as above.
std::string debug_quoted_list(std::span<const std::string> texts);

// `Name { field: value, ... }`, built field by field; a form without fields is the bare name.
class DebugRecord {
 public:
  explicit DebugRecord(std::string_view name);
  DebugRecord& text(std::string_view field, std::string_view value);
  DebugRecord& number(std::string_view field, std::uint64_t value);
  // `Some(n)` or `None`.
  DebugRecord& optional_number(std::string_view field, std::optional<std::uint64_t> value);
  std::string finish() const;

 private:
  DebugRecord& raw(std::string_view field, std::string_view value);
  std::string form_;
  bool has_fields_ = false;
};

}  // namespace quillon::market
