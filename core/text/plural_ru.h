#pragma once
// The Russian forms of a noun that meets a count, for the native texts and log lines: «1 товар»,
// «2 товара», «5 товаров». The interface has the same rule (ui/src/shared/plural.ts).

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillon::text {

// A noun's three forms by count, as the texts declare them: {"товар", "товара", "товаров"}.
struct RuNoun {
  std::string_view one;
  std::string_view few;
  std::string_view many;
};

// `one` for 1, 21, 101…; `few` for 2–4, 22…; `many` for 0, 5–20, 111…; the sign does not count.
std::string_view plural_ru(std::int64_t n, std::string_view one, std::string_view few, std::string_view many);

// The count in decimal, a blank and its noun's form: "5 товаров".
std::string count_ru(std::int64_t n, std::string_view one, std::string_view few, std::string_view many);
// Any whole count (a size, an unsigned total) with a declared noun.
template <std::integral Count>
std::string count_ru(Count n, const RuNoun& noun) {
  return count_ru(static_cast<std::int64_t>(n), noun.one, noun.few, noun.many);
}

}  // namespace quillon::text
