#pragma once
// Reading one command's arguments from its payload, one key at a time in declaration order:
// - a raw-bytes payload has no values: every argument, optional ones too, fails;
// - raw bytes sent beside JSON arguments are read from that JSON, the bytes' own place (its []
//   there) then filled with them: the argument itself when it is a byte array, or the field a
//   record names as `raw_bytes` (with its `raw_bytes_key`); any other place fails the argument. A
//   field that holds its bytes in a std::string takes over the payload's own (an archive of
//   hundreds of megabytes is not held twice), so the payload's bytes can be read once;
// - an absent key fails a required argument and leaves an optional one (a std::optional) empty;
// - a present value is read strictly as the argument's type (null is none for an optional one),
//   the JSON core's message being the reason when it does not fit;
// - a failure reads "invalid args `<key>` for command `<command>`: <reason>".
// Keys the command does not read are ignored; a payload that is not an object has no keys; of a
// key given twice the later value counts.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/json/arguments.h"
#include "core/json/json.h"
#include "platform/webview/call.h"

namespace quillon::app {

namespace detail {
template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;
}  // namespace detail

class ArgumentReader {
 public:
  ArgumentReader(std::string_view command, webview::Payload& payload)
      : command_(command), payload_(payload) {}

  // Reads the value under `key` into `value`; false, with the whole error text in `failure`,
  // when it cannot.
  template <class T>
  bool read(std::string_view key, T& value, std::string& failure) {
    auto text = value_text(key, detail::is_optional<T>);
    if (!text) {
      failure = text.error();
      return false;
    }
    if (!*text) return true;  // an optional argument left out
    auto read = json::read<T>(**text, json::Use::arguments);
    if (!read) {
      failure = argument_error(key, read.error().text());
      return false;
    }
    value = std::move(*read);
    return place_bytes(key, value, failure);
  }

 private:
  using Bytes = std::vector<std::uint8_t>;

  template <class T>
  bool place_bytes(std::string_view key, T& value, std::string& failure) {
    if (bytes_at_.empty() || bytes_at_.front() != key) return true;
    if constexpr (std::is_same_v<T, Bytes>) {
      if (bytes_at_.size() == 1) return fill(value), true;
    } else if constexpr (requires { T::raw_bytes_key; T::raw_bytes; }) {
      if (bytes_at_.size() == 2 && bytes_at_[1] == T::raw_bytes_key) return fill(value.*T::raw_bytes), true;
    }
    failure = argument_error(key, "the bytes of the call have no place there");
    return false;
  }
  void fill(Bytes& bytes) const;
  void fill(std::string& bytes);

  // The value's text, none for an absent optional argument, or the error text.
  std::expected<std::optional<std::string_view>, std::string> value_text(std::string_view key, bool optional);
  std::string argument_error(std::string_view key, std::string_view reason) const;

  std::string_view command_;
  webview::Payload& payload_;
  // Split on the first read, so that a command without arguments never looks at the payload.
  bool split_ = false;
  json::Arguments members_;
  std::vector<std::string> bytes_at_;  // the raw bytes' place among the arguments; empty for none
};

}  // namespace quillon::app
