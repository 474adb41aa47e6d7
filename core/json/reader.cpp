/*
 * Reads JSON straight from the input bytes: callers peek at the next byte, pick the read function
 * that fits it, and step through arrays and objects with the next and end functions. A fault is a
 * false return, with its details in one failure record that error() later turns into a message,
 * path and position. The input's use decides how lenient the string escapes are, whether UTF-8 is
 * checked and what the error carries. Strings without escapes are views into the input, while
 * those with escapes share one scratch buffer that the next such string overwrites.
 */
#include "core/json/reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "core/json/decimal_literal.h"
#include "core/text/utf8.h"

namespace quillon::json {
namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Bytes that end the plain run of a string: the quote, the backslash and control characters.
constexpr std::array<bool, 256> string_stops = [] {
  // Bytes from 0x80 up stay false, so multi-byte UTF-8 passes through the plain run unexamined and
  // is validated afterwards where the use asks for it.
  std::array<bool, 256> stops{};
  for (int c = 0; c < 0x20; ++c) stops[c] = true;
  stops['"'] = true;
  stops['\\'] = true;
  return stops;
}();

// The value 0 to 15, or -1 for a byte that is no hex digit, which callers test before adding it
// in.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Encodes as UTF-8 without checking the range, so callers must have paired or replaced surrogates
// first. U+20AC takes the three-byte branch: 0xE0 | 2, 0x80 | 0x02 and 0x80 | 0x2C give E2 82 AC.
void append_code_point(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

// Integers beyond 2^53 may not fit a double exactly and are rounded by the cast.
double Number::as_double() const {
  switch (kind) {
    case Kind::unsigned_integer: return static_cast<double>(unsigned_value);
    case Kind::signed_integer: return static_cast<double>(signed_value);
    case Kind::floating: return float_value;
  }
  // Reached only if `kind` holds a value outside its enumeration.
  return float_value;
}

std::string Number::found() const {
  switch (kind) {
    case Kind::unsigned_integer: return found_integer(unsigned_value);
    case Kind::signed_integer: return found_integer(signed_value);
    case Kind::floating: return found_float(float_value);
  }
  return found_float(float_value);
}

// Works from the literal rather than from float_value, since the double may already have lost
// digits. The result keeps the literal, so it still refers to the input's bytes.
std::optional<Number> Number::as_integer() const {
  if (kind != Kind::floating) return *this;
  const std::optional<WholeNumber> whole = whole_number(literal);
  if (!whole) return std::nullopt;
  constexpr std::uint64_t most_negative = std::uint64_t{1} << 63;
  if (!whole->negative) return Number{Kind::unsigned_integer, whole->magnitude, 0, 0, literal};
  // A signed 64-bit value goes down to -2^63 and no further, so a larger negative magnitude has no
  // integer form.
  if (whole->magnitude > most_negative) return std::nullopt;
  // The subtraction is done unsigned, where wrapping is defined: a magnitude of 2^63 becomes the
  // lowest int64 without a signed overflow on the way.
  return Number{Kind::signed_integer, 0, static_cast<std::int64_t>(0 - whole->magnitude), 0, literal};
}

Reader::Reader(std::string_view input, Use use)
    : begin_(input.data()), cursor_(input.data()), end_(input.data() + input.size()), use_(use) {
  constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
  if (use == Use::answer_text && input.starts_with(byte_order_mark)) cursor_ += byte_order_mark.size();
}

bool Reader::fail(Syntax fault) { return fail(std::string(syntax_message(fault))); }

// For a byte that was looked at but not consumed: the offset counts it although the cursor stays
// put. In "[1 2]" the cursor stands at offset 3, before the 2, and 4 is recorded. At the end of
// input there is no such byte, so the offset is held to the input's size.
bool Reader::fail_peeked(Syntax fault) {
  fail(std::string(syntax_message(fault)));
  failure_.offset = std::min(offset() + 1, input().size());
  return false;
}

// Every new failure starts from a clean record; without the clearing, a refusal kind or path steps
// of an earlier failure would be reported with this one. The path is filled afterwards, as the
// failure travels outwards.
bool Reader::fail(std::string message) {
  failure_.message = std::move(message);
  failure_.offset = offset();
  failure_.refusal = Refusal::none;
  failure_.expected.clear();
  failure_.path.clear();
  return false;
}

bool Reader::refuse(Refusal refusal, std::string message, std::string_view expected) {
  // Must come first, because fail() resets the refusal and the expectation set below.
  fail(std::move(message));
  failure_.refusal = refusal;
  failure_.expected = expected;
  return false;
}

// Only the record is reset. The cursor and the nesting depth stay where the failed value left
// them, so a caller that reads on has to restore them, for which mark() and return_to() exist.
Reader::Failure Reader::take_failure() { return std::exchange(failure_, Failure{}); }

bool Reader::fail_again(Failure failure) {
  failure_ = std::move(failure);
  return false;
}

bool Reader::fail_invalid_type(std::string_view found, std::string_view expected) {
  // The expectation goes in twice, once inside the message and once by itself for callers that
  // word the failure themselves. The other refusals leave it empty.
  return refuse(Refusal::invalid_type, invalid_type(found, expected), expected);
}

bool Reader::fail_invalid_value(std::string_view found, std::string_view expected) {
  return refuse(Refusal::invalid_value, invalid_value(found, expected));
}

bool Reader::fail_missing_field(std::string_view key) {
  refuse(Refusal::missing_field, missing_field(key));
  // Comes after refuse(), which clears the path, so the key becomes the innermost step and outer
  // levels add theirs behind it.
  note_failure_at(key);
  return false;
}

bool Reader::fail_duplicate_field(std::string_view key) {
  refuse(Refusal::duplicate_field, duplicate_field(key));
  note_failure_at(key);
  return false;
}

bool Reader::fail_invalid_length(std::size_t length, std::string_view expected) {
  return refuse(Refusal::invalid_length, invalid_length(length, expected));
}

bool Reader::fail_unknown_variant(std::string_view name, std::span<const std::string_view> names) {
  return refuse(Refusal::unknown_variant, unknown_variant(name, names));
}

namespace {

// Whether the input is one well-formed JSON value: its grammar alone, no record's rules and no
// nesting limit.
bool is_well_formed(std::string_view input) {
  // A separate reader, so the failure and cursor being reported are not disturbed. Answer use
  // matters here for the byte-order mark, which would otherwise count as a syntax fault.
  Reader reader(input, Use::answer_text);
  return reader.skip_value() && reader.expect_end();
}

// Walks the steps backwards, since they were noted on the way out. The steps "count", 3, "adverts"
// give "adverts", then "adverts[3]", then "adverts[3].count"; a key gets its dot only when
// something stands before it.
std::string path_text(std::span<const std::variant<std::string, std::size_t>> innermost_first) {
  std::string path;
  for (auto step = innermost_first.rbegin(); step != innermost_first.rend(); ++step) {
    if (const auto* key = std::get_if<std::string>(&*step)) {
      if (!path.empty()) path += '.';
      path += *key;
    } else {
      path += '[' + std::to_string(std::get<std::size_t>(*step)) + ']';
    }
  }
  return path;
}

}  // namespace

ReadError Reader::error_of(const Failure& failure) {
  return ReadError{failure.message, std::nullopt, path_text(failure.path), failure.refusal, failure.expected};
}

ReadError Reader::error() const {
  ReadError error = error_of(failure_);
  if (use_ == Use::arguments) return error;
  // Only a marketplace answer is told apart by it; the other uses spare a second pass over the input.
  if (use_ == Use::answer_text) error.well_formed = is_well_formed(input());
  const std::string_view consumed = input().substr(0, failure_.offset);
  const std::size_t last_break = consumed.rfind('\n');
  const std::size_t line_start = last_break == std::string_view::npos ? 0 : last_break + 1;
  const auto lines = std::count(consumed.begin(), consumed.begin() + line_start, '\n');
  error.position = Position{static_cast<std::size_t>(lines) + 1, failure_.offset - line_start};
  return error;
}

// The count drops before the test, so from a limit of 128 the 127th open level still succeeds and
// the 128th fails. A failed call leaves the count lowered; return_to() restores it.
bool Reader::enter() {
  if (--remaining_depth_ == 0) return fail_peeked(Syntax::recursion_limit_exceeded);
  return true;
}

// Fast path: a string without escapes is returned as a view of the input, with nothing copied. The
// first backslash hands over to read_escaped_string, which starts again from `start`.
bool Reader::read_string(std::string_view& text) {
  ++cursor_;  // the opening quote
  const char* start = cursor_;
  unsigned char high_bits = 0;
  while (cursor_ < end_ && !string_stops[static_cast<unsigned char>(*cursor_)]) {
    // Gathers the bits of all bytes, so that one test of the top bit afterwards tells whether any
    // byte was non-ASCII. Pure ASCII text skips the UTF-8 check.
    high_bits |= static_cast<unsigned char>(*cursor_);
    ++cursor_;
  }
  if (cursor_ == end_) return fail(Syntax::eof_in_string);
  if (*cursor_ == '\\') return read_escaped_string(start, text);
  if (*cursor_ != '"') {
    // Steps over the control character so that the reported position takes it in.
    ++cursor_;
    return fail(Syntax::control_character_in_string);
  }
  text = std::string_view(start, static_cast<std::size_t>(cursor_ - start));
  ++cursor_;
  if ((high_bits & 0x80) && keeps_valid_utf8() && !text::is_valid_utf8(text)) {
    return fail(Syntax::invalid_unicode_code_point);
  }
  return true;
}

// Entered with the cursor on the first backslash. Copies the plain text before it, then alternates
// between plain runs and single escapes until the closing quote: for ab\ncd the buffer grows from
// "ab" to "ab" and a line feed, then takes "cd".
bool Reader::read_escaped_string(const char* start, std::string_view& text) {
  scratch_.assign(start, cursor_);
  while (true) {
    const char* run = cursor_;
    while (cursor_ < end_ && !string_stops[static_cast<unsigned char>(*cursor_)]) ++cursor_;
    scratch_.append(run, cursor_);
    if (cursor_ == end_) return fail(Syntax::eof_in_string);
    const char c = *cursor_++;
    if (c == '"') break;
    if (c != '\\') return fail(Syntax::control_character_in_string);
    if (!read_escape()) return false;
  }
  // Checked once over the whole decoded text, when the cursor is already past the closing quote,
  // so the failure offset lies behind the string.
  if (keeps_valid_utf8() && !text::is_valid_utf8(scratch_)) {
    return fail(Syntax::invalid_unicode_code_point);
  }
  text = scratch_;
  return true;
}

bool Reader::read_escape() {
  if (cursor_ == end_) return fail(Syntax::eof_in_string);
  // The byte is consumed before it is judged, so an invalid escape's offset includes the offending
  // letter.
  switch (*cursor_++) {
    case '"': scratch_ += '"'; return true;
    case '\\': scratch_ += '\\'; return true;
    case '/': scratch_ += '/'; return true;
    case 'b': scratch_ += '\b'; return true;
    case 'f': scratch_ += '\f'; return true;
    case 'n': scratch_ += '\n'; return true;
    case 'r': scratch_ += '\r'; return true;
    case 't': scratch_ += '\t'; return true;
    case 'u': return read_unicode_escape();
    default: return fail(Syntax::invalid_escape);
  }
}

// Reads exactly four digits, which cannot overflow 16 bits: 00e9 goes 0, 0, 14, 233. With fewer
// than four bytes left the input counts as ended inside the string, whatever those bytes are.
bool Reader::read_hex4(std::uint16_t& value) {
  if (end_ - cursor_ < 4) {
    cursor_ = end_;
    return fail(Syntax::eof_in_string);
  }
  value = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = hex_value(*cursor_++);
    if (digit < 0) return fail(Syntax::invalid_escape);
    value = static_cast<std::uint16_t>(value * 16 + digit);
  }
  return true;
}

// A u-escape after "\u": a surrogate pair gives one character. A surrogate alone (a text cut inside
// a character by a server that counts in UTF-16) becomes U+FFFD in the marketplace's texts, and
// fails elsewhere.
bool Reader::read_unicode_escape() {
  constexpr std::uint32_t replacement_character = 0xFFFD;
  std::uint16_t first;
  if (!read_hex4(first)) return false;
  // A low surrogate in first place has no high one before it, since a proper pair is consumed
  // whole further down.
  if (first >= 0xDC00 && first <= 0xDFFF) {
    if (!takes_every_spelling()) return fail(Syntax::lone_leading_surrogate);
    append_code_point(scratch_, replacement_character);
    return true;
  }
  if (first < 0xD800 || first > 0xDBFF) {
    append_code_point(scratch_, first);
    return true;
  }
  if (takes_every_spelling()) {
    std::uint16_t second;
    if (take_low_surrogate(second)) {
      append_code_point(scratch_, 0x10000 + ((std::uint32_t{first} - 0xD800) << 10) + (second - 0xDC00));
    } else {
      append_code_point(scratch_, replacement_character);
    }
    return true;
  }
  // Strict input must go on with a second u-escape at once; any other byte ends the read.
  for (const char expected : {'\\', 'u'}) {
    if (cursor_ == end_) return fail(Syntax::eof_in_string);
    if (*cursor_++ != expected) return fail(Syntax::unexpected_end_of_hex_escape);
  }
  std::uint16_t second;
  if (!read_hex4(second)) return false;
  if (second < 0xDC00 || second > 0xDFFF) return fail(Syntax::lone_leading_surrogate);
  append_code_point(scratch_, 0x10000 + ((std::uint32_t{first} - 0xD800) << 10) + (second - 0xDC00));
  return true;
}

bool Reader::take_low_surrogate(std::uint16_t& low) {
  // The length test comes first and keeps the indexes 0 to 5 inside the input. The cursor and
  // `low` change only once the whole escape has proved to be a low surrogate.
  if (end_ - cursor_ < 6 || cursor_[0] != '\\' || cursor_[1] != 'u') return false;
  std::uint16_t value = 0;
  for (int i = 2; i < 6; ++i) {
    const int digit = hex_value(cursor_[i]);
    if (digit < 0) return false;  // the escape then fails where it stands
    value = static_cast<std::uint16_t>(value * 16 + digit);
  }
  if (value < 0xDC00 || value > 0xDFFF) return false;
  cursor_ += 6;
  low = value;
  return true;
}

// Needs a byte at the cursor, which it reads without a bounds check. When `is_float` comes back
// true, `magnitude` is not the number's value and must be ignored; the caller converts the text
// instead.
bool Reader::scan_number(bool& negative, std::uint64_t& magnitude, bool& is_float) {
  negative = *cursor_ == '-';
  if (negative) ++cursor_;
  if (cursor_ == end_) return fail(Syntax::eof_in_value);
  const char lead = *cursor_++;
  magnitude = 0;
  is_float = false;
  if (lead == '0') {
    // A leading zero must stand alone before the fraction or exponent, so 01 is refused while 0,
    // 0.5 and 0e1 pass.
    if (cursor_ < end_ && is_digit(*cursor_)) return fail_peeked(Syntax::invalid_number);
  } else if (lead >= '1' && lead <= '9') {
    magnitude = static_cast<std::uint64_t>(lead - '0');
    while (cursor_ < end_ && is_digit(*cursor_)) {
      const auto digit = static_cast<std::uint64_t>(*cursor_ - '0');
      // Tests before multiplying whether the next digit still fits. After 1844674407370955161 a 5
      // gives the largest 64-bit value, but a 6 does not fit and turns the number into a float.
      // The flag is never taken back, so the wrapped magnitude goes unused.
      if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) is_float = true;
      magnitude = magnitude * 10 + digit;
      ++cursor_;
    }
  } else {
    return fail(Syntax::invalid_number);
  }
  if (cursor_ < end_ && *cursor_ == '.') {
    ++cursor_;
    if (cursor_ == end_) return fail_peeked(Syntax::eof_in_value);
    if (!is_digit(*cursor_)) return fail_peeked(Syntax::invalid_number);
    while (cursor_ < end_ && is_digit(*cursor_)) ++cursor_;
    is_float = true;
  }
  if (cursor_ < end_ && (*cursor_ == 'e' || *cursor_ == 'E')) {
    ++cursor_;
    if (cursor_ < end_ && (*cursor_ == '+' || *cursor_ == '-')) ++cursor_;
    if (cursor_ == end_) return fail(Syntax::eof_in_value);
    if (!is_digit(*cursor_++)) return fail(Syntax::invalid_number);
    while (cursor_ < end_ && is_digit(*cursor_)) ++cursor_;
    is_float = true;
  }
  return true;
}

bool Reader::read_number(Number& number) {
  const char* start = cursor_;
  bool negative;
  std::uint64_t magnitude;
  bool is_float;
  if (!scan_number(negative, magnitude, is_float)) return false;
  // A view into the input, usable only as long as the input's buffer lives.
  const std::string_view literal(start, static_cast<std::size_t>(cursor_ - start));
  if (!is_float) {
    constexpr std::uint64_t most_negative = std::uint64_t{1} << 63;
    if (!negative) {
      number = {Number::Kind::unsigned_integer, magnitude, 0, 0, literal};
      return true;
    }
    // Zero is left out because an integer cannot hold the sign of -0, and magnitudes above 2^63 do
    // not fit; both go on to the double conversion.
    if (magnitude != 0 && magnitude <= most_negative) {
      number = {Number::Kind::signed_integer, 0, static_cast<std::int64_t>(0 - magnitude), 0, literal};
      return true;
    }
  }
  return convert_float(start, number);
}

// The token from `start` to the cursor as the nearest double; beyond the double range it fails,
// below it it reads as zero.
bool Reader::convert_float(const char* start, Number& number) {
  const auto value = nearest_double(std::string_view(start, static_cast<std::size_t>(cursor_ - start)));
  // The cursor is already behind the number, so an out-of-range failure is placed at its last
  // character.
  if (!value) return fail(Syntax::number_out_of_range);
  number = {Number::Kind::floating, 0, 0, *value, std::string_view(start, static_cast<std::size_t>(cursor_ - start))};
  return true;
}

// Stops at the first byte that differs: "nul" at the end of input is an early end, "nulx" a wrong
// word. What follows a complete word is not looked at, so the x of "nullx" is left for the next
// structural check.
bool Reader::read_literal_rest(std::string_view rest) {
  for (const char expected : rest) {
    if (cursor_ == end_) return fail(Syntax::eof_in_value);
    if (*cursor_++ != expected) return fail(Syntax::expected_ident);
  }
  return true;
}

bool Reader::read_null() {
  ++cursor_;
  return read_literal_rest("ull");
}

// Checks the same quote, escape and control-character rules as read_string, but neither UTF-8 nor
// the pairing of surrogates. It leaves scratch_ alone, so a key read just before stays readable.
bool Reader::skip_string() {
  ++cursor_;  // the opening quote
  while (true) {
    while (cursor_ < end_ && !string_stops[static_cast<unsigned char>(*cursor_)]) ++cursor_;
    if (cursor_ == end_) return fail(Syntax::eof_in_string);
    const char c = *cursor_++;
    if (c == '"') return true;
    if (c != '\\') return fail(Syntax::control_character_in_string);
    if (cursor_ == end_) return fail(Syntax::eof_in_string);
    switch (*cursor_++) {
      case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': break;
      case 'u': {
        std::uint16_t ignored;
        if (!read_hex4(ignored)) return false;
        break;
      }
      default: return fail(Syntax::invalid_escape);
    }
  }
}

// Walks nested arrays and objects with an explicit stack of open brackets, so that hostile nesting
// costs memory, not the call stack.
bool Reader::skip_value() {
  // A skip that failed earlier may have left brackets on the stack, which is a member so that its
  // memory is reused.
  skip_frames_.clear();
  while (true) {
    // One value, or the opening of a container.
    const int c = peek();
    bool opened = false;
    switch (c) {
      case end_of_input: return fail_peeked(Syntax::eof_in_value);
      case 'n': ++cursor_; if (!read_literal_rest("ull")) return false; break;
      case 't': ++cursor_; if (!read_literal_rest("rue")) return false; break;
      case 'f': ++cursor_; if (!read_literal_rest("alse")) return false; break;
      case '"': if (!skip_string()) return false; break;
      case '[':
      case '{':
        skip_frames_.push_back(static_cast<char>(c));
        ++cursor_;
        opened = true;
        break;
      default: {
        if (c != '-' && !is_digit(c)) return fail_peeked(Syntax::expected_value);
        // Skipped numbers are checked for their grammar only, not converted.
        bool negative, is_float;
        std::uint64_t magnitude;
        if (!scan_number(negative, magnitude, is_float)) return false;
      }
    }
    // Close every container that ends here; stop at the start of the next value.
    bool accept_comma = !opened;
    while (true) {
      // With no bracket open the outermost value is complete; the text behind it stays unread.
      if (skip_frames_.empty()) return true;
      const char frame = skip_frames_.back();
      const int next = peek();
      if (next == ',' && accept_comma) {
        ++cursor_;
        break;
      }
      // Only the bracket that matches the innermost open one closes it; "[1}" ends as a missing
      // comma or list end. In "[1,{}]" the brace pops one frame, the loop goes round, and the
      // square bracket pops the last.
      if ((next == ']' && frame == '[') || (next == '}' && frame == '{')) {
        ++cursor_;
        skip_frames_.pop_back();
        accept_comma = true;
        continue;
      }
      if (next == end_of_input) {
        return fail_peeked(frame == '[' ? Syntax::eof_in_list : Syntax::eof_in_object);
      }
      if (accept_comma) {
        return fail_peeked(frame == '[' ? Syntax::expected_list_comma_or_end
                                        : Syntax::expected_object_comma_or_end);
      }
      break;
    }
    // Inside an object the key and colon are consumed here, so the outer loop starts at a value in
    // both kinds of container. The stack cannot be empty, because that case returned above.
    if (skip_frames_.back() == '{') {
      const int key = peek();
      if (key == end_of_input) return fail_peeked(Syntax::eof_in_object);
      if (key != '"') return fail_peeked(Syntax::key_must_be_a_string);
      if (!skip_string()) return false;
      if (!expect_colon()) return false;
    }
  }
}

bool Reader::next_element(bool& first, bool& more) {
  int c = peek();
  more = true;
  if (c == ']') {
    more = false;
    return true;
  }
  // A comma directly after the opening bracket is not taken here: it is reported as an element,
  // and the read of that element's value then fails on it.
  if (c == ',' && !first) {
    ++cursor_;
    c = peek();
    if (c == ']') return fail_peeked(Syntax::trailing_comma);
    if (c == end_of_input) return fail_peeked(Syntax::eof_in_value);
    return true;
  }
  if (c == end_of_input) return fail_peeked(Syntax::eof_in_list);
  if (!first) return fail_peeked(Syntax::expected_list_comma_or_end);
  first = false;
  return true;
}

bool Reader::end_array() {
  const int c = peek();
  if (c == ']') {
    ++cursor_;
    return true;
  }
  if (c == ',') {
    ++cursor_;
    // The comma is consumed first, so the failure points at what follows it. With two values read,
    // "[1,2,]" is a trailing comma and "[1,2,3]" trailing characters.
    return fail_peeked(peek() == ']' ? Syntax::trailing_comma : Syntax::trailing_characters);
  }
  if (c == end_of_input) return fail_peeked(Syntax::eof_in_list);
  return fail_peeked(Syntax::trailing_characters);
}

bool Reader::end_fixed_array(std::size_t count) {
  if (use_ != Use::arguments) return end_array();
  // With places already read, a comma must come before any further value; with none, the array is
  // still at its start.
  bool first = count == 0;
  std::size_t length = count;
  bool more = true;
  while (true) {
    if (!next_element(first, more)) return false;
    if (!more) break;
    // Surplus values are walked only to count them: four values for a pair give a length of 4. A
    // syntax fault among them is reported in place of the length.
    if (!skip_value()) return false;
    ++length;
  }
  if (length > count) return fail_invalid_length(length, fewer_elements_expectation);
  return end_array();
}

bool Reader::next_key(bool& first, bool& more, std::string_view& key) {
  int c = peek();
  more = true;
  if (c == '}') {
    more = false;
    return true;
  }
  if (c == ',' && !first) {
    ++cursor_;
    c = peek();
  } else if (c == end_of_input) {
    return fail_peeked(Syntax::eof_in_object);
  } else if (first) {
    first = false;
  } else {
    return fail_peeked(Syntax::expected_object_comma_or_end);
  }
  // A key with escapes lies in scratch_, so the caller must finish with it or copy it before
  // reading another string.
  if (c == '"') return read_string(key);
  // A closing brace or the end of input gets this far only behind a comma, since both were handled
  // above otherwise.
  if (c == '}') return fail_peeked(Syntax::trailing_comma);
  if (c == end_of_input) return fail_peeked(Syntax::eof_in_value);
  return fail_peeked(Syntax::key_must_be_a_string);
}

bool Reader::expect_colon() {
  const int c = peek();
  if (c == ':') {
    ++cursor_;
    return true;
  }
  return fail_peeked(c == end_of_input ? Syntax::eof_in_object : Syntax::expected_colon);
}

bool Reader::end_object() {
  const int c = peek();
  if (c == '}') {
    ++cursor_;
    return true;
  }
  // Unlike in end_array, the comma is not consumed, so the failure points at the comma itself.
  if (c == ',') return fail_peeked(Syntax::trailing_comma);
  if (c == end_of_input) return fail_peeked(Syntax::eof_in_object);
  return fail_peeked(Syntax::trailing_characters);
}

bool Reader::expect_end() {
  if (peek() == end_of_input) return true;
  return fail_peeked(Syntax::trailing_characters);
}

// Reads a scalar to its end before naming it, so a broken one is reported as the syntax fault it
// is: "tru" at the end of input gives an early end, not a wrong type. The result is false on every
// path.
bool Reader::fail_invalid_type(std::string_view expected) {
  const int c = peek();
  switch (c) {
    case end_of_input: return fail_peeked(Syntax::eof_in_value);
    case 'n':
      ++cursor_;
      if (!read_literal_rest("ull")) return false;
      return fail_invalid_type(found_null(), expected);
    case 't':
      ++cursor_;
      if (!read_literal_rest("rue")) return false;
      return fail_invalid_type(found_boolean(true), expected);
    case 'f':
      ++cursor_;
      if (!read_literal_rest("alse")) return false;
      return fail_invalid_type(found_boolean(false), expected);
    case '"': {
      std::string_view text;
      if (!read_string(text)) return false;
      return fail_invalid_type(found_string(text), expected);
    }
    // The bracket is left unread, so the offset lies just before it, while for scalars it lies
    // behind the value.
    case '[': return fail_invalid_type(found_sequence(), expected);
    case '{': return fail_invalid_type(found_map(), expected);
    default: {
      if (c != '-' && !is_digit(c)) return fail_peeked(Syntax::expected_value);
      Number number;
      if (!read_number(number)) return false;
      return fail_invalid_type(number.found(), expected);
    }
  }
}

}  // namespace quillon::json
