#pragma once
// "Any JSON value": the one place where the reader builds a tree. Objects keep one entry per key (a
// later duplicate replaces the earlier one) in ascending byte order of their keys, so the same value
// is always written as the same text; numbers keep their kind.
//
// Reading, writing, comparing and destroying a value walk it with stacks of their own, never the
// call stack, so that a value kept from under an undeclared key may nest as deep as its input.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace quillon::json {

struct Value {
  using Array = std::vector<Value>;
  using Object = std::map<std::string, Value>;
  // Integers are held as std::int64_t when they fit, as std::uint64_t only above its range.
  using Data =
      std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, std::string, Array, Object>;

  Data data;

  Value() = default;
  Value(const Value& other);
  Value(Value&&) noexcept = default;
  Value& operator=(const Value& other);
  Value& operator=(Value&&) noexcept = default;
  ~Value();
  Value(std::nullptr_t) {}
  Value(bool value) : data(value) {}
  Value(int value) : data(std::int64_t{value}) {}
  Value(std::int64_t value) : data(value) {}
  Value(std::uint64_t value);
  Value(double value) : data(value) {}
  Value(const char* text) : data(std::string(text)) {}
  Value(std::string text) : data(std::move(text)) {}
  Value(Array array) : data(std::move(array)) {}
  Value(Object object) : data(std::move(object)) {}

  bool is_null() const { return std::holds_alternative<std::nullptr_t>(data); }
  template <class T>
  const T* get_if() const { return std::get_if<T>(&data); }
  template <class T>
  T* get_if() { return std::get_if<T>(&data); }

  bool operator==(const Value& other) const;
};

}  // namespace quillon::json
