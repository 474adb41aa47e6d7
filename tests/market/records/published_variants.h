#pragma once
// Answers the marketplace's published schemas allow although its examples do not show them: an
// example fixture with one field null, left out, given a fraction or the largest integer a double
// holds exactly. Readers' table tests take each such answer and check what the record holds.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/json/value.h"

namespace quillon::market::testing {

enum class Variant {
  null,           // the field's value is null
  absent,         // the key is left out
  fractional,     // the field's number plus one half: 3 becomes 3.5
  largest_exact,  // 2^53 - 1, above every 32-bit bound
};

inline constexpr std::int64_t largest_exact_integer = (std::int64_t{1} << 53) - 1;

// The fixture's JSON with the field at `path` changed; the path names object keys and, by number,
// array elements ("adverts.0.count", "0.palletCount"). A path that names nothing fails the test.
std::string with_variant(const json::Value& fixture, std::string_view path, Variant variant);
std::string with_variant(const std::string& fixture_text, std::string_view path, Variant variant);

// "adverts.0.count null", for a test's trace.
std::string variant_name(std::string_view path, Variant variant);

}  // namespace quillon::market::testing
