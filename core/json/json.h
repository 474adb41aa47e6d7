#pragma once
// Reading and writing any declared type (see record.h for declaring records and codec_of.h for the
// types fields may have):
//
//   std::expected<T, ReadError> json::read<T>(text, use)
//   std::expected<std::string, WriteError> json::write(value, layout)
//
// A read gives the whole value or one failure, never a partial record or list; only a
// json::RecordList (record_list.h) leaves out, and notes, the elements that do not read. Any number
// of threads may read and write at once: nothing is shared.

#include <expected>
#include <string>
#include <string_view>

#include "core/json/codec_of.h"
#include "core/json/read_error.h"
#include "core/json/writer.h"

namespace quillon::json {

// Reads one value of the codec's type from the whole of `input` into `value` (which holds the
// type's default); white space may surround it, nothing else.
std::expected<void, ReadError> read_into(std::string_view input, Use use, const Codec& codec, void* value);

template <class T>
std::expected<T, ReadError> read(std::string_view input, Use use) {
  T value{};
  if (auto done = read_into(input, use, codec_of<T>(), &value); !done) {
    return std::unexpected(std::move(done.error()));
  }
  return value;
}

// Writes `value` at the writer's position, for writers composed by hand.
template <class T>
bool write_value(Writer& writer, const T& value) {
  return codec_of<T>().write(writer, &value);
}

template <class T>
std::expected<std::string, WriteError> write(const T& value, Layout layout = Layout::compact) {
  Writer writer(layout);
  write_value(writer, value);  // a failure is kept by the writer and returned by finish
  return std::move(writer).finish();
}

// The text as a JSON string literal, written as every string is (append_quoted).
std::string json_string_literal(std::string_view text);

}  // namespace quillon::json
