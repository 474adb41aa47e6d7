#pragma once
// An array read one element at a time, where one element that does not read costs that element
// alone: it is left out and noted, and the elements after it are read. Only an element whose own
// text is well-formed JSON is left out; a text cut short or broken fails the array as before, with
// the element's own failure. The lists of marketplace answers are read so (record_list.h), and so
// are the readers that walk an answer's array themselves.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/read_error.h"
#include "core/json/reader.h"

namespace quillon::json {

struct LeftOutElement {
  std::size_t index = 0;            // its place in the array, from 0
  std::optional<std::string> key;  // the value under the record's key as written (text or number), when it reads
  ReadError error;                  // why, with the path inside the element and no position
};

namespace detail {

// At an array: enters it; fails as not a sequence on any other value.
bool open_array(Reader& reader);
// After an element that failed from `start`: an element that is well-formed JSON is noted in
// `left_out` and the reader stands past it; otherwise false, with the element's own failure.
// `key_path` names the key that names the element: "id", or "product.nmId" inside an object.
bool leave_out(Reader& reader, Reader::Mark start, std::size_t index, std::string_view key_path,
               std::vector<LeftOutElement>& left_out);

}  // namespace detail

// Reads the array at the reader's position, `read_element(reader)` reading each element; the
// elements it refuses are left out into `left_out` (see above).
template <class ReadElement>
bool read_each_element(Reader& reader, std::string_view key_path, std::vector<LeftOutElement>& left_out,
                       ReadElement read_element) {
  if (!detail::open_array(reader)) return false;
  Steps steps(reader);
  for (std::size_t index = 0; steps.next(); ++index) {
    const Reader::Mark start = reader.mark();
    if (!read_element(reader) && !detail::leave_out(reader, start, index, key_path, left_out)) return false;
  }
  reader.leave();
  return !steps.failed() && reader.end_array();
}

}  // namespace quillon::json
