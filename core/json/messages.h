#pragma once
// The reader's message table. Syntax faults have fixed texts; data faults are composed from what was
// found and what the field expected ("invalid type: string \"5\", expected i64").

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quillon::json {

enum class Syntax {
  eof_in_list,
  eof_in_object,
  eof_in_string,
  eof_in_value,
  expected_colon,
  expected_list_comma_or_end,
  expected_object_comma_or_end,
  expected_ident,
  expected_value,
  invalid_escape,
  invalid_number,
  number_out_of_range,
  invalid_unicode_code_point,
  control_character_in_string,
  key_must_be_a_string,
  lone_leading_surrogate,
  trailing_comma,
  trailing_characters,
  unexpected_end_of_hex_escape,
  recursion_limit_exceeded,
};

std::string_view syntax_message(Syntax fault);

// What was found, as messages name it.
std::string found_null();
std::string found_boolean(bool value);
std::string found_integer(std::int64_t value);
std::string found_integer(std::uint64_t value);
std::string found_float(double value);
std::string found_string(std::string_view value);
std::string found_sequence();
std::string found_map();

std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
std::string invalid_type(std::string_view found, std::string_view expected);
std::string invalid_value(std::string_view found, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string unknown_variant(std::string_view name, std::span<const std::string_view> names);

// "struct R" and "struct R with M elements" ("element" when M is 1).
std::string struct_expectation(std::string_view record_name);
std::string struct_length_expectation(std::string_view record_name, std::size_t field_count);

inline constexpr std::string_view fewer_elements_expectation = "fewer elements in array";
inline constexpr std::string_view path_not_utf8_message = "path contains invalid UTF-8 characters";

}  // namespace quillon::json
