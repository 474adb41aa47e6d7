#pragma once
// Values bound to a statement's positional parameters ?1, ?2, ... in order.

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace quillon::sqlite {

// Bytes bound as a BLOB; SQLite copies them when bound, as it does a text.
struct Blob {
  std::string_view bytes;
};

class Param {
 public:
  using Value = std::variant<std::monostate, std::int64_t, double, std::string_view, Blob>;

  Param(std::nullptr_t) {}
  template <std::integral T>
  Param(T value) : value_(static_cast<std::int64_t>(value)) {}
  template <std::floating_point T>
  Param(T value) : value_(static_cast<double>(value)) {}
  // Texts are copied by SQLite when bound, so a temporary is safe for the call it is passed to.
  Param(std::string_view text) : value_(text) {}
  Param(const char* text) : value_(std::string_view(text)) {}
  Param(const std::string& text) : value_(std::string_view(text)) {}
  Param(Blob blob) : value_(blob) {}
  template <class T>
  Param(const std::optional<T>& value) : Param(value ? Param(*value) : Param(nullptr)) {}

  const Value& value() const { return value_; }

 private:
  Value value_;
};

// A list of parameters: a braced list at the call ({1, "x"}) or a span built at run time.
class Params {
 public:
  Params() = default;
  Params(std::initializer_list<Param> list) : items_(list.begin(), list.size()) {}
  Params(std::span<const Param> items) : items_(items) {}

  std::span<const Param> items() const { return items_; }

 private:
  std::span<const Param> items_;
};

}  // namespace quillon::sqlite
