#include "core/json/each_element.h"

#include <utility>

namespace quillon::json {
namespace {

bool starts_number(int c) { return c == '-' || (c >= '0' && c <= '9'); }

// The value at the reader's position, read whole, as the text that names a record: a string as
// decoded, a number as written, none for any other value. False when it does not read.
bool read_scalar_text(Reader& reader, std::optional<std::string>& text) {
  const int c = reader.peek();
  if (c == '"') {
    std::string_view read;
    if (!reader.read_string(read)) return false;
    text = std::string(read);
    return true;
  }
  text.reset();
  if (!starts_number(c)) return reader.skip_value();
  Number number;
  if (!reader.read_number(number)) return false;
  text = std::string(number.literal);
  return true;
}

// The value under `key_path` of the object at the reader's position, which is read whole; none
// when it has none (of a key given twice the last holds). False when the value does not read.
bool read_key_value(Reader& reader, std::string_view key_path, std::optional<std::string>& found) {
  found.reset();
  if (reader.peek() != '{') return reader.skip_value();
  const std::size_t dot = key_path.find('.');
  const std::string_view name = key_path.substr(0, dot);
  const std::string_view rest = dot == std::string_view::npos ? std::string_view{} : key_path.substr(dot + 1);
  reader.advance();
  Steps steps(reader);
  std::string_view key;
  while (steps.next(key)) {
    const bool named = key == name;
    if (!reader.expect_colon()) return false;
    if (!named) {
      if (!reader.skip_value()) return false;
      continue;
    }
    if (!(rest.empty() ? read_scalar_text(reader, found) : read_key_value(reader, rest, found))) return false;
  }
  return !steps.failed() && reader.end_object();
}

}  // namespace

namespace detail {

bool open_array(Reader& reader) {
  if (reader.peek() != '[') return reader.fail_invalid_type("a sequence");
  if (!reader.enter()) return false;
  reader.advance();
  return true;
}

bool leave_out(Reader& reader, Reader::Mark start, std::size_t index, std::string_view key_path,
               std::vector<LeftOutElement>& left_out) {
  Reader::Failure failure = reader.take_failure();
  reader.return_to(start);
  if (!reader.skip_value()) return reader.fail_again(std::move(failure));
  const Reader::Mark end = reader.mark();
  reader.return_to(start);
  std::optional<std::string> key;
  if (!key_path.empty() && !read_key_value(reader, key_path, key)) key.reset();
  (void)reader.take_failure();
  reader.return_to(end);
  left_out.push_back({index, std::move(key), Reader::error_of(failure)});
  return true;
}

}  // namespace detail

}  // namespace quillon::json
