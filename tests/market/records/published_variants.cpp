/*
 * Makes a changed copy of a fixture's JSON for table tests. The text is parsed into a value tree,
 * the dotted path is cut into steps and followed to the field's parent, and the field is replaced
 * or its key erased before the tree is written back as text. A path that leads nowhere, or a
 * change that does not suit the field, adds a non-fatal failure, and the caller still gets JSON
 * text.
 */
#include "tests/market/records/published_variants.h"

#include <charconv>
#include <vector>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "core/json/value.h"

namespace quillon::market::testing {
namespace {

std::vector<std::string_view> steps_of(std::string_view path) {
  std::vector<std::string_view> steps;
  while (!path.empty()) {
    const std::size_t dot = path.find('.');
    // Without a dot, find gives npos and substr takes the whole rest: adverts.0.count becomes
    // adverts, 0 and count.
    steps.push_back(path.substr(0, dot));
    path = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
  }
  return steps;
}

// The value at `step` inside `parent`, or null when there is none.
json::Value* child(json::Value& parent, std::string_view step) {
  if (auto* object = parent.get_if<json::Value::Object>()) {
    const auto found = object->find(std::string{step});
    return found == object->end() ? nullptr : &found->second;
  }
  if (auto* array = parent.get_if<json::Value::Array>()) {
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(step.data(), step.data() + step.size(), index);
    // The whole step must be a number inside the array: 1x is refused, and so is 2 for two
    // elements.
    if (error != std::errc{} || end != step.data() + step.size() || index >= array->size()) return nullptr;
    return &(*array)[index];
  }
  return nullptr;
}

double plus_one_half(const json::Value& value) {
  if (const auto* integer = value.get_if<std::int64_t>()) return static_cast<double>(*integer) + 0.5;
  if (const auto* real = value.get_if<double>()) return *real + 0.5;
  ADD_FAILURE() << "no number to give a fraction: " << json::write(value).value_or("?");
  return 0.5;
}

std::string with_variant(const json::Value& fixture, std::string_view path, Variant variant) {
  json::Value changed = fixture;
  const auto steps = steps_of(path);
  json::Value* parent = &changed;
  // Stops one step short of the field, because leaving out a key needs the object that holds it.
  for (std::size_t i = 0; i + 1 < steps.size() && parent != nullptr; ++i) parent = child(*parent, steps[i]);
  json::Value* field = parent ? child(*parent, steps.back()) : nullptr;
  if (field == nullptr) {
    ADD_FAILURE() << "the fixture has no " << path;
    return json::write(changed).value();
  }
  switch (variant) {
    case Variant::null: *field = nullptr; break;
    case Variant::absent:
      if (auto* object = parent->get_if<json::Value::Object>()) {
        object->erase(std::string{steps.back()});
      } else {
        ADD_FAILURE() << path << " is an element, not a key to leave out";
      }
      break;
    case Variant::fractional: *field = plus_one_half(*field); break;
    case Variant::largest_exact: *field = largest_exact_integer; break;
  }
  return json::write(changed).value();
}

}  // namespace

std::string with_variant(const std::string& fixture_text, std::string_view path, Variant variant) {
  return with_variant(json::read<json::Value>(fixture_text, json::Use::answer_text).value(), path, variant);
}

std::string variant_name(std::string_view path, Variant variant) {
  // Indexed by the enum's value, so the order must follow Variant.
  constexpr std::string_view names[] = {"null", "absent", "fractional", "2^53-1"};
  return std::string{path} + " " + std::string{names[static_cast<int>(variant)]};
}

}  // namespace quillon::market::testing
