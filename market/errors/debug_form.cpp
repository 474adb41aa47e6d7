/*
 * Renders values as diagnostic text, with quoting done in one place so that lists, tuples and
 * records show texts alike. A record grows by chained calls, in the order the fields are given,
 * and is read out at the end.
 */
#include "market/errors/debug_form.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/json/writer.h"

namespace quillon::market {

std::string debug_quoted(std::string_view text) {
  std::string quoted;
  json::append_quoted(quoted, text);
  return quoted;
}

std::string debug_tuple(std::string_view name, std::string_view text) {
  return fmt::format("{}({})", name, debug_quoted(text));
}

std::string debug_optional(std::optional<std::string_view> text) {
  return text ? debug_tuple("Some", *text) : std::string{"None"};
}

std::string debug_list(std::span<const std::int64_t> numbers) {
  return fmt::format("[{}]", fmt::join(numbers, ", "));
}

std::string debug_quoted_list(std::span<const std::string> texts) {
  std::string list = "[";
  for (const std::string& text : texts) {
    // A size above 1 means an item follows the bracket; even an empty text counts, since it adds
    // two quotes.
    if (list.size() > 1) list += ", ";
    list += debug_quoted(text);
  }
  return list + "]";
}

DebugRecord::DebugRecord(std::string_view name) : form_(name) {}

// Takes the value as already rendered; text() quotes before it calls this. The first field opens
// the brace and later ones add a comma: " { status: 500", then ", body: "x"".
DebugRecord& DebugRecord::raw(std::string_view field, std::string_view value) {
  form_ += has_fields_ ? ", " : " { ";
  form_ += field;
  form_ += ": ";
  form_ += value;
  has_fields_ = true;
  return *this;
}

DebugRecord& DebugRecord::text(std::string_view field, std::string_view value) {
  return raw(field, debug_quoted(value));
}

DebugRecord& DebugRecord::number(std::string_view field, std::uint64_t value) {
  return raw(field, std::to_string(value));
}

DebugRecord& DebugRecord::optional_number(std::string_view field, std::optional<std::uint64_t> value) {
  return raw(field, value ? fmt::format("Some({})", *value) : std::string{"None"});
}

// The closing brace is added to a copy, and only if a field opened one.
std::string DebugRecord::finish() const { return has_fields_ ? form_ + " }" : form_; }

}  // namespace quillon::market
