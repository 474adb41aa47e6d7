#pragma once
// The JSON writer: compact (no white space at all) or pretty (two-space indent, ": " after keys,
// "[]" and "{}" for empty containers, no final line break). Texts that hold invalid UTF-8 are
// written with U+FFFD in place of each maximal invalid subpart, so writing a text never fails; only
// a path that is not valid UTF-8 fails the whole write, with no partial output.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::json {

enum class Layout { compact, pretty };

struct WriteError {
  std::string message;
};

class Writer {
 public:
  explicit Writer(Layout layout = Layout::compact) : layout_(layout) {}

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // The key of the next value inside an object.
  void key(std::string_view name);

  void null();
  void boolean(bool value);
  void integer(std::int64_t value);
  void integer(std::uint64_t value);
  void number(double value);  // NaN and the infinities as null
  void string(std::string_view text);

  // Stops the write: `finish` then gives this message and no text. Returns false for convenience.
  bool fail(std::string message);
  bool failed() const { return failed_; }

  std::expected<std::string, WriteError> finish() &&;

 private:
  struct Level {
    bool is_object;
    bool has_values;
  };

  void before_value();
  void line_break();

  Layout layout_;
  std::string out_;
  std::vector<Level> levels_;
  bool after_key_ = false;
  bool failed_ = false;
  std::string error_;
};

// JSON text already written by its producer (a long list written straight from its rows), to be
// passed on as it is instead of being written again.
struct Written {
  std::string text;
};

// A text as a JSON string literal, appended to `out` (the writing rules of every string).
void append_quoted(std::string& out, std::string_view text);
// The same for a text already checked as valid UTF-8, whose characters are not checked again.
void append_quoted_utf8(std::string& out, std::string_view text);

}  // namespace quillon::json
