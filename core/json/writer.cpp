/*
 * Appends JSON text to one growing string, taking separators and indentation from a stack of open
 * containers. Value and key methods first call `before_value`, which writes the comma and line
 * break due at that point; `key` then sets a flag so that its value follows directly. Begin and
 * end calls must pair up, because the end calls read the top of the stack without checking that
 * there is one.
 */
#include "core/json/writer.h"

#include <array>
#include <charconv>

#include "core/json/float_format.h"
#include "core/text/utf8.h"

namespace quillon::json {
namespace {

// Bytes written as they are without a closer look: printable ASCII apart from the quote and the
// backslash.
constexpr std::array<bool, 256> plain_bytes = [] {
  std::array<bool, 256> plain{};
  // The range runs through 0x7F, so DEL is copied without an escape too.
  for (int c = 0x20; c < 0x80; ++c) plain[c] = true;
  plain['"'] = false;
  plain['\\'] = false;
  return plain;
}();

void append_escape(std::string& out, unsigned char c) {
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\f': out += "\\f"; return;
    case '\r': out += "\\r"; return;
    default: {
      constexpr char hex[] = "0123456789abcdef";
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 0xF];
    }
  }
}

// The bytes of a text known to be UTF-8 that need no escape: every one but the ASCII controls, the
// quote and the backslash.
constexpr std::array<bool, 256> plain_utf8_bytes = [] {
  std::array<bool, 256> plain = plain_bytes;
  for (int c = 0x80; c < 0x100; ++c) plain[c] = true;
  return plain;
}();

template <class Integer>
void append_integer(std::string& out, Integer value) {
  // The longest results, such as -9223372036854775808, take 20 characters, so the conversion
  // cannot run out of room.
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

}  // namespace

// Runs of bytes that need no escape, valid multi-byte characters included, are appended whole.
void append_quoted(std::string& out, std::string_view text) {
  out += '"';
  // `run` marks the first byte not yet appended. For a, line feed, b, the scan stops at 1, appends
  // "a" and the escape, sets `run` to 2, and the final append adds "b".
  std::size_t run = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (plain_bytes[byte]) {
      ++at;
      continue;
    }
    if (byte >= 0x80) {
      const std::size_t length = text::valid_utf8_length(text, at);
      if (length != 0) {
        // A valid character only extends the run; it is not copied on its own.
        at += length;
        continue;
      }
      out.append(text.substr(run, at - run));
      out += text::replacement_character;
      at += text::utf8_step(text, at).length;
    } else {
      out.append(text.substr(run, at - run));
      append_escape(out, byte);
      ++at;
    }
    // Reached only after a replacement or an escape, when everything before `at` has been dealt
    // with.
    run = at;
  }
  out.append(text.substr(run));
  out += '"';
}

void append_quoted_utf8(std::string& out, std::string_view text) {
  out += '"';
  std::size_t run = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (plain_utf8_bytes[byte]) continue;
    out.append(text.substr(run, at - run));
    append_escape(out, byte);
    run = at + 1;
  }
  out.append(text.substr(run));
  out += '"';
}

void Writer::line_break() {
  out_ += '\n';
  // The closing methods pop their level first, so a closing bracket lines up with the line that
  // opened it.
  out_.append(levels_.size() * 2, ' ');
}

void Writer::before_value() {
  // `key` has already written the comma and indentation for this pair.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  if (level.has_values) out_ += ',';
  level.has_values = true;
  if (layout_ == Layout::pretty) line_break();
}

void Writer::begin_object() {
  // Must come before the push, so that the comma and the mark for a value go to the enclosing
  // level.
  before_value();
  out_ += '{';
  levels_.push_back({true, false});
}

void Writer::begin_array() {
  before_value();
  out_ += '[';
  levels_.push_back({false, false});
}

void Writer::end_object() {
  const bool had_values = levels_.back().has_values;
  levels_.pop_back();
  if (had_values && layout_ == Layout::pretty) line_break();
  out_ += '}';
}

void Writer::end_array() {
  const bool had_values = levels_.back().has_values;
  levels_.pop_back();
  if (had_values && layout_ == Layout::pretty) line_break();
  out_ += ']';
}

void Writer::key(std::string_view name) {
  before_value();
  append_quoted(out_, name);
  out_ += layout_ == Layout::pretty ? ": " : ":";
  after_key_ = true;
}

void Writer::null() {
  before_value();
  out_ += "null";
}

void Writer::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
}

void Writer::integer(std::int64_t value) {
  before_value();
  append_integer(out_, value);
}

void Writer::integer(std::uint64_t value) {
  before_value();
  append_integer(out_, value);
}

void Writer::number(double value) {
  before_value();
  append_float(out_, value);
}

void Writer::string(std::string_view text) {
  before_value();
  append_quoted(out_, text);
}

bool Writer::fail(std::string message) {
  // The first message wins; later failures do not replace it.
  if (!failed_) {
    failed_ = true;
    error_ = std::move(message);
  }
  return false;
}

// Moves the text or the message out, so the writer is spent afterwards.
std::expected<std::string, WriteError> Writer::finish() && {
  if (failed_) return std::unexpected(WriteError{std::move(error_)});
  return std::move(out_);
}

}  // namespace quillon::json
