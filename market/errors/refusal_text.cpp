/*
 * Translates the JSON reader's refusals into short Russian phrases. refusal_text chooses by the
 * kind of refusal and, for a wrong type, hands the reader's expected text to wanted, which matches
 * it by its exact English words. left_out_text puts the record's name and field in front of the
 * same phrase.
 */
#include "market/errors/refusal_text.h"

#include <array>
#include <string_view>

namespace quillon::market {
namespace {

constexpr std::array<std::string_view, 7> number_types{"i64", "i32", "i16", "u8", "u32", "u64", "f64"};

// What an invalid type's field takes, by the reader's expected text.
std::string_view wanted(std::string_view expected) {
  // Whole names are compared, so a numeric type missing from the list above ends in the general
  // wording at the bottom.
  for (const std::string_view number : number_types) {
    if (expected == number) return "ожидалось число";
  }
  if (expected == "a string" || expected == "variant identifier") return "ожидался текст";
  if (expected == "a boolean") return "ожидалось true или false";
  // Prefixes are matched where the reader's text goes on with a varying part, such as a size or a
  // record's name.
  if (expected == "a sequence" || expected.starts_with("a tuple")) return "ожидался список";
  if (expected == "an RFC 3339 formatted date and time string") return "ожидались дата и время";
  if (expected == "a map" || expected.starts_with("struct ") || expected == "internally tagged enum") {
    return "ожидался объект";
  }
  return "значение другого типа";
}

}  // namespace

std::string refusal_text(const json::ReadError& error) {
  switch (error.refusal) {
    case json::Refusal::missing_field: return "поле отсутствует";
    case json::Refusal::duplicate_field: return "поле повторяется";
    case json::Refusal::invalid_type: return std::string{wanted(error.expected)};
    case json::Refusal::invalid_value: return "число вне допустимого диапазона";
    case json::Refusal::invalid_length: return "в массиве не хватает значений";
    case json::Refusal::unknown_variant: return "неизвестное значение";
    case json::Refusal::none: break;
  }
  return "значение не читается";
}

std::string left_out_text(std::string_view noun, const json::LeftOutElement& element) {
  std::string text{noun};
  // The index counts from 0 and the text from 1: index 3 without a key gives "№ 4".
  text += element.key ? " " + *element.key : " № " + std::to_string(element.index + 1);
  text += ": ";
  // An empty path means the element itself was refused, so there is no field to name.
  if (!element.error.path.empty()) text += "поле " + element.error.path + " — ";
  return text + refusal_text(element.error);
}

}  // namespace quillon::market
