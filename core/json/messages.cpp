/*
 * Builds the texts of read failures. A syntax fault maps to a fixed text, while a mismatch is
 * composed in two steps: one function describes the value that was found, and invalid_type or
 * invalid_value joins that phrase to what was expected. The expectation is either a caller's own
 * words or one of the struct phrases built here. The functions share no state, so they can be
 * called in any order.
 */
#include "core/json/messages.h"

#include <fmt/format.h>

#include "core/json/float_format.h"
#include "core/text/debug_quote.h"

namespace quillon::json {
// The view refers to a string literal and stays valid for the whole run.
std::string_view syntax_message(Syntax fault) {
  switch (fault) {
    case Syntax::eof_in_list: return "EOF while parsing a list";
    case Syntax::eof_in_object: return "EOF while parsing an object";
    case Syntax::eof_in_string: return "EOF while parsing a string";
    case Syntax::eof_in_value: return "EOF while parsing a value";
    case Syntax::expected_colon: return "expected `:`";
    case Syntax::expected_list_comma_or_end: return "expected `,` or `]`";
    case Syntax::expected_object_comma_or_end: return "expected `,` or `}`";
    case Syntax::expected_ident: return "expected ident";
    case Syntax::expected_value: return "expected value";
    case Syntax::invalid_escape: return "invalid escape";
    case Syntax::invalid_number: return "invalid number";
    case Syntax::number_out_of_range: return "number out of range";
    case Syntax::invalid_unicode_code_point: return "invalid unicode code point";
    case Syntax::control_character_in_string:
      // The doubled backslashes put the escapes into the message as visible text.
      return "control character (\\u0000-\\u001F) found while parsing a string";
    case Syntax::key_must_be_a_string: return "key must be a string";
    case Syntax::lone_leading_surrogate: return "lone leading surrogate in hex escape";
    case Syntax::trailing_comma: return "trailing comma";
    case Syntax::trailing_characters: return "trailing characters";
    case Syntax::unexpected_end_of_hex_escape: return "unexpected end of hex escape";
    case Syntax::recursion_limit_exceeded: return "recursion limit exceeded";
  }
  // Reached only by a value that matches no case above.
  return "invalid JSON";
}

std::string found_null() { return "null"; }
std::string found_boolean(bool value) { return fmt::format("boolean `{}`", value); }
std::string found_integer(std::int64_t value) { return fmt::format("integer `{}`", value); }
// The unsigned overload keeps magnitudes above the signed range exact, such as
// 18446744073709551615.
std::string found_integer(std::uint64_t value) { return fmt::format("integer `{}`", value); }
// format_float keeps the fraction of a whole value, so 5.0 appears as `5.0` and cannot be mistaken
// for an integer.
std::string found_float(double value) { return fmt::format("floating point `{}`", format_float(value)); }
std::string found_string(std::string_view value) { return "string " + text::debug_quoted(value); }
std::string found_sequence() { return "sequence"; }
std::string found_map() { return "map"; }

std::string missing_field(std::string_view key) { return fmt::format("missing field `{}`", key); }
std::string duplicate_field(std::string_view key) { return fmt::format("duplicate field `{}`", key); }

std::string invalid_type(std::string_view found, std::string_view expected) {
  // With found_integer(5) and "a map" this gives: invalid type: integer `5`, expected a map.
  return fmt::format("invalid type: {}, expected {}", found, expected);
}

std::string invalid_value(std::string_view found, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", found, expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", length, expected);
}

std::string unknown_variant(std::string_view name, std::span<const std::string_view> names) {
  // Handled apart because the general form would end in "one of " with nothing after it.
  if (names.empty()) return fmt::format("unknown variant `{}`, there are no variants", name);
  std::string expected;
  if (names.size() == 1) {
    expected = fmt::format("`{}`", names[0]);
  } else if (names.size() == 2) {
    expected = fmt::format("`{}` or `{}`", names[0], names[1]);
  } else {
    // From three names on they become a list: a, b and c give "one of `a`, `b`, `c`", where two
    // would give "`a` or `b`".
    expected = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i > 0) expected += ", ";
      expected += fmt::format("`{}`", names[i]);
    }
  }
  return fmt::format("unknown variant `{}`, expected {}", name, expected);
}

std::string struct_expectation(std::string_view record_name) {
  return fmt::format("struct {}", record_name);
}

std::string struct_length_expectation(std::string_view record_name, std::size_t field_count) {
  // Only a count of 1 takes the singular; 0 gives "0 elements".
  return fmt::format("struct {} with {} element{}", record_name, field_count,
                     field_count == 1 ? "" : "s");
}

}  // namespace quillon::json
