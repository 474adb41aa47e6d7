#pragma once
// The strict pull reader: one pass over the input bytes, token by token. Codecs drive it to read
// values straight into their C++ objects; only "any JSON value" fields build a tree.
//
// Every reading function returns false on failure, after recording the message and the offset at
// which reading stopped; the first failure ends the read, unless the codec that sees it sets it
// aside (take_failure) to go on past the value it came from: a list read element by element leaves
// the element out, a record of an answer waits for a later value of the same key. While a failure
// unwinds, the codecs that pass it on name the key or element it came from (note_failure_at), which
// gives the field path.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json/messages.h"
#include "core/json/read_error.h"

namespace quillon::json {

// A number as the JSON grammar gives it: an integer when written without fraction or exponent and
// inside the 64-bit ranges, else a float (also for -0).
struct Number {
  enum class Kind { unsigned_integer, signed_integer, floating };
  Kind kind = Kind::unsigned_integer;
  std::uint64_t unsigned_value = 0;
  std::int64_t signed_value = 0;
  double float_value = 0;
  std::string_view literal;  // the number's text in the input

  double as_double() const;
  std::string found() const;  // as messages name it
  // The same number as an integer, when it is one: an integer as read, or a float whose value is a
  // whole number inside the 64-bit ranges however it was written (-0, 5.0, 1e3), taken exactly from
  // its text. None for any other float.
  std::optional<Number> as_integer() const;
};

class Reader {
 public:
  static constexpr int end_of_input = -1;
  static constexpr int nesting_limit = 128;
  static constexpr int unbounded_depth = std::numeric_limits<int>::max();

  // A marketplace answer may open with a UTF-8 byte-order mark, which is skipped (RFC 8259 lets a
  // reader do so); offsets and positions still count it.
  Reader(std::string_view input, Use use);

  Use use() const { return use_; }
  // Whether the input is a marketplace answer, which may spell one value in several ways: an integer
  // as -0, 5.0 or 1e3, a key given twice (the last one holds), a lone surrogate escape (read as
  // U+FFFD). Stored data (written by the application itself) and command arguments are read strictly.
  bool takes_every_spelling() const { return use_ == Use::answer_text; }

  // The next byte after white space (space, tab, line feed, carriage return), not consumed.
  int peek() {
    while (cursor_ < end_) {
      const char c = *cursor_;
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return static_cast<unsigned char>(c);
      ++cursor_;
    }
    return end_of_input;
  }
  // Consumes the byte that peek() returned.
  void advance() { ++cursor_; }

  // A string, at its opening quote. The text is decoded; it stays valid until the next string is
  // read. Outside answer text it must be valid UTF-8.
  bool read_string(std::string_view& text);
  // A number, at its minus sign or first digit.
  bool read_number(Number& number);
  // The rest of `null`, `true` or `false` after its first letter was consumed.
  bool read_literal_rest(std::string_view rest);
  // `null`, at its first letter.
  bool read_null();
  // Any well-formed value, discarded. Iterative: no nesting limit and no recursion.
  bool skip_value();

  // Arrays and objects count against the nesting limit: call before consuming the bracket.
  bool enter();
  void leave() { ++remaining_depth_; }
  // While one lives, nesting has no limit: a value kept from under a key its record does not
  // declare nests as deep as the input does. Only readers that use no call stack per level may
  // read under it.
  class Unbounded {
   public:
    explicit Unbounded(Reader& reader) : reader_(reader), kept_(reader.remaining_depth_) {
      reader.remaining_depth_ = unbounded_depth;
    }
    ~Unbounded() { reader_.remaining_depth_ = kept_; }
    Unbounded(const Unbounded&) = delete;
    Unbounded& operator=(const Unbounded&) = delete;

   private:
    Reader& reader_;
    int kept_;
  };

  // Iteration over an array after its '[' was consumed: `true` with `more` set while a value
  // follows, `more` false at the closing bracket (not yet consumed).
  bool next_element(bool& first, bool& more);
  // After the last element read: consumes ']' or fails on what follows instead.
  bool end_array();
  // The same for an array that maps onto `count` places (a record's fields, a pair): in argument
  // use, more values fail with the array's whole length, "expected fewer elements in array".
  bool end_fixed_array(std::size_t count);
  // Iteration over an object after its '{' was consumed: reads the next key; `more` false at '}'.
  bool next_key(bool& first, bool& more, std::string_view& key);
  bool expect_colon();
  bool end_object();
  // After the outermost value: only white space may follow.
  bool expect_end();

  // Failures. `fail` stops at the current offset; `fail_peeked` includes the next byte.
  bool fail(Syntax fault);
  bool fail_peeked(Syntax fault);
  bool fail(std::string message);
  // Reads whatever value comes next to name it in "invalid type: <found>, expected <expected>";
  // arrays and objects are named without being consumed.
  bool fail_invalid_type(std::string_view expected);
  // Refusals of a value already read, or of a record's keys: the message of messages.h, kept with
  // its kind (Refusal).
  bool fail_invalid_type(std::string_view found, std::string_view expected);
  bool fail_invalid_value(std::string_view found, std::string_view expected);
  bool fail_missing_field(std::string_view key);
  bool fail_duplicate_field(std::string_view key);
  bool fail_invalid_length(std::size_t length, std::string_view expected);
  bool fail_unknown_variant(std::string_view name, std::span<const std::string_view> names);

  // A failure passing out of the value under `key`, or out of element `index` of a list: called
  // once per level on the way out, innermost first.
  void note_failure_at(std::string_view key) { failure_.path.emplace_back(std::string(key)); }
  void note_failure_at(std::size_t index) { failure_.path.emplace_back(index); }

  // Where reading stands, to come back to (a tagged enumeration looks ahead for its tag).
  std::size_t offset() const { return static_cast<std::size_t>(cursor_ - begin_); }
  void rewind(std::size_t offset) { cursor_ = begin_ + offset; }
  // Where reading stands and how deep, to come back to from a value that failed part-way (whose
  // codecs need not have left the levels they entered).
  struct Mark {
    std::size_t offset = 0;
    int remaining_depth = 0;
  };
  Mark mark() const { return {offset(), remaining_depth_}; }
  void return_to(Mark mark) {
    rewind(mark.offset);
    remaining_depth_ = mark.remaining_depth;
  }

  // A failure set aside while reading goes on, as recorded: its message, offset, refusal and the
  // path noted so far.
  struct Failure {
    std::string message;
    std::size_t offset = 0;
    Refusal refusal = Refusal::none;
    std::string expected;
    std::vector<std::variant<std::string, std::size_t>> path;  // innermost first
  };
  // The failure as it stands; the reader stands clear of it.
  Failure take_failure();
  // Makes a failure set aside the reader's again; false, as every failing function.
  bool fail_again(Failure failure);
  std::string_view input() const { return {begin_, static_cast<std::size_t>(end_ - begin_)}; }

  ReadError error() const;
  // A failure set aside, without a position: its path is that below where it was taken.
  static ReadError error_of(const Failure& failure);

 private:
  bool keeps_valid_utf8() const { return use_ != Use::answer_text; }
  bool read_escaped_string(const char* start, std::string_view& text);
  bool read_escape();
  bool read_unicode_escape();
  bool read_hex4(std::uint16_t& value);
  // Whether a low surrogate's u-escape follows, which it then consumes into `low`.
  bool take_low_surrogate(std::uint16_t& low);
  bool skip_string();
  // The grammar of a number, from the cursor; `is_float` when it must be read as a double.
  bool scan_number(bool& negative, std::uint64_t& magnitude, bool& is_float);
  bool convert_float(const char* start, Number& number);
  bool refuse(Refusal refusal, std::string message, std::string_view expected = {});

  const char* begin_;
  const char* cursor_;
  const char* end_;
  Use use_;
  int remaining_depth_ = nesting_limit;
  std::string scratch_;
  std::vector<char> skip_frames_;
  Failure failure_;
};

// Steps through the values of an array, or the keys of an object, whose bracket was consumed:
//   Steps steps(reader);
//   while (steps.next()) { ...read one value... }      // next(key) for an object's keys; the
//   if (steps.failed()) return false;                  // colon is then the caller's to read
// After the loop without failure the reader stands at the closing bracket.
class Steps {
 public:
  explicit Steps(Reader& reader) : reader_(reader) {}
  bool next() { return step(reader_.next_element(first_, more_)); }
  bool next(std::string_view& key) { return step(reader_.next_key(first_, more_, key)); }
  bool failed() const { return !ok_; }

 private:
  bool step(bool ok) {
    ok_ = ok;
    return ok && more_;
  }

  Reader& reader_;
  bool first_ = true;
  bool more_ = false;
  bool ok_ = true;
};

}  // namespace quillon::json
