/*
 * Picks a Russian noun form from the last digits of a count, and joins count and noun.
 */
#include "core/text/plural_ru.h"

namespace quillon::text {

std::string_view plural_ru(std::int64_t n, std::string_view one, std::string_view few, std::string_view many) {
  // Negated as unsigned, because the smallest int64 has no positive counterpart.
  const std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  const std::uint64_t last_two = magnitude % 100;
  // Must come before the last digit is tested: 112 ends in 2 but takes `many`.
  if (last_two >= 11 && last_two <= 19) return many;
  const std::uint64_t last = magnitude % 10;
  if (last == 1) return one;
  if (last >= 2 && last <= 4) return few;
  return many;
}

std::string count_ru(std::int64_t n, std::string_view one, std::string_view few, std::string_view many) {
  std::string counted = std::to_string(n);
  counted += ' ';
  counted += plural_ru(n, one, few, many);
  return counted;
}

}  // namespace quillon::text
