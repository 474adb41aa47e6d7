#pragma once
// Answers the marketplace's published schemas allow although its examples do not show them: an
// example fixture with one field null, left out, given a fraction or the largest integer a double
// holds exactly. Readers' table tests take each such answer and check what the record holds.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace quillon::market::testing {

enum class Variant {
  null,           // the field's value is null
  absent,         // the key is left out
  fractional,     // the field's number plus one half: 3 becomes 3.5
  largest_exact,  // 2^53 - 1, above every 32-bit bound
};

inline constexpr std::int64_t largest_exact_integer = (std::int64_t{1} << 53) - 1;
inline const std::string largest_exact_text = std::to_string(largest_exact_integer);

// What a record holds in a table's words: the value, or "none".
inline std::string held_text(const std::optional<std::int64_t>& value) {
  return value ? std::to_string(*value) : std::string{"none"};
}

// The fixture's JSON with the field at `path` changed; the path names object keys and, by number,
// array elements ("adverts.0.count", "0.palletCount"). A path that names nothing fails the test.
std::string with_variant(const std::string& fixture_text, std::string_view path, Variant variant);

// "adverts.0.count null", for a test's trace.
std::string variant_name(std::string_view path, Variant variant);

// One row of a reader's table: the field changed, how, and what the record holds there afterwards
// (in the words of the test's `held_at`).
struct VariantCase {
  std::string path;
  Variant variant;
  std::string held;
};

// For each case, the fixture with that change reads (`read` gives an std::expected with a
// json::ReadError) and `held_at(record, path)` says `held`.
template <class Read, class HeldAt>
void expect_each_variant_reads(const std::string& fixture_text, std::span<const VariantCase> cases, Read read,
                               HeldAt held_at) {
  for (const VariantCase& c : cases) {
    SCOPED_TRACE(variant_name(c.path, c.variant));
    const auto record = read(with_variant(fixture_text, c.path, c.variant));
    ASSERT_TRUE(record.has_value()) << record.error().text();
    EXPECT_EQ(held_at(*record, c.path), c.held);
  }
}

}  // namespace quillon::market::testing
