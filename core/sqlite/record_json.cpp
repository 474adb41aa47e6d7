#include "core/sqlite/record_json.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include <fmt/format.h>

#include "core/json/codec_of.h"
#include "core/json/float_format.h"
#include "core/json/writer.h"
#include "core/sqlite/record_row.h"
#include "core/text/utf8.h"

namespace quillon::sqlite {
namespace {

template <class T>
bool has_codec_of(const json::Field& field) {
  return field.codec == &json::codec_of<T> || field.codec == &json::codec_of<std::optional<T>>;
}

Error unwritable_field(const json::RecordTable& table, std::string_view key) {
  return Error{ErrorKind::invalid_column_type, 0,
               fmt::format("field `{}` of struct {} is not written straight from a row", key, table.name())};
}

// The stored bytes as they are, checked as a text field's read checks them.
std::expected<void, Error> append_text(std::string& out, const Row& row, int index, StorageClass storage) {
  if (storage == StorageClass::text) {
    const std::string_view text = row.column_bytes(index);
    if (text::is_valid_utf8(text)) {
      json::append_quoted_utf8(out, text);
      return {};
    }
  }
  return std::unexpected(row.get<std::string>(index).error());
}

std::expected<void, Error> append_integer(std::string& out, const Row& row, int index) {
  auto value = row.get<std::int64_t>(index);
  if (!value) return std::unexpected(std::move(value.error()));
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, *value).ptr);
  return {};
}

std::expected<void, Error> append_real(std::string& out, const Row& row, int index) {
  auto value = row.get<double>(index);
  if (!value) return std::unexpected(std::move(value.error()));
  json::append_float(out, *value);
  return {};
}

// A list's text grows by doubling from this size, keeping at least `row_room` free before each row.
// Once `sampled_rows` are written it takes room for every row it may still get at half as much again
// as their mean length: the pages of memory first touched, and those of every copy on growing, cost
// more than the query on a list of tens of megabytes, while room never written costs nothing.
constexpr std::size_t first_capacity = 64 * 1024;
constexpr std::size_t row_room = 16 * 1024;
constexpr std::size_t sampled_rows = 256;
// From this size on the text asks for huge pages, far fewer to fault in.
constexpr std::size_t huge_page_capacity = 4 * 1024 * 1024;

void advise_huge_pages(std::string& out) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(out.data()) + page - 1) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(out.data()) + out.capacity()) / page * page;
  // Only advice: a kernel without huge pages leaves the text in small ones.
  if (end > begin) (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void reserve(std::string& out, std::size_t capacity) {
  if (capacity <= out.capacity()) return;
  out.reserve(capacity);
  if (out.capacity() >= huge_page_capacity) advise_huge_pages(out);
}

void make_room(std::string& out, std::size_t rows_written, std::size_t most_rows) {
  if (rows_written == sampled_rows && most_rows > rows_written) {
    reserve(out, out.size() + (most_rows - rows_written) * (out.size() / rows_written) * 3 / 2 + row_room);
  }
  if (out.capacity() - out.size() < row_room) reserve(out, std::max(out.capacity() * 2, first_capacity));
}

}  // namespace

RecordJson::RecordJson(const json::RecordTable& table) : table_(table) {
  for (const json::Field& field : table.fields()) {
    Scalar scalar = Scalar::unsupported;
    if (has_codec_of<std::string>(field)) scalar = Scalar::text;
    if (has_codec_of<std::int64_t>(field)) scalar = Scalar::integer;
    if (has_codec_of<double>(field)) scalar = Scalar::real;
    if (field.writing != json::Writing::written) scalar = Scalar::unsupported;
    std::string opening(columns_.empty() ? "{" : ",");
    json::append_quoted(opening, field.key);
    opening += ':';
    columns_.push_back({field.key, std::move(opening), scalar, field.codec().kind() == json::Kind::optional});
  }
}

std::expected<void, Error> RecordJson::append(std::string& out, const Row& row) const {
  if (auto counted = check_column_count(row, table_); !counted) return counted;
  for (int index = 0; index < static_cast<int>(columns_.size()); ++index) {
    const Column& column = columns_[index];
    out += column.opening;
    std::expected<void, Error> appended;
    const StorageClass storage = row.storage_class(index);
    if (column.nullable && storage == StorageClass::null) {
      out += "null";
    } else if (column.scalar == Scalar::text) {
      appended = append_text(out, row, index, storage);
    } else if (column.scalar == Scalar::integer) {
      appended = append_integer(out, row, index);
    } else if (column.scalar == Scalar::real) {
      appended = append_real(out, row, index);
    } else {
      appended = std::unexpected(unwritable_field(table_, column.key));
    }
    if (!appended) return appended;
  }
  out += columns_.empty() ? "{}" : "}";
  return {};
}

std::expected<std::string, Error> RecordJson::list(Statement& statement, std::size_t most_rows) const {
  std::string out = "[";
  for (std::size_t rows = 0;; ++rows) {
    auto stepped = statement.step();
    if (!stepped) return std::unexpected(stepped.error());
    if (!*stepped) break;
    make_room(out, rows, most_rows);
    if (rows > 0) out += ',';
    if (auto appended = append(out, statement.row()); !appended) return std::unexpected(std::move(appended.error()));
  }
  out += ']';
  if (out.capacity() > 2 * out.size() + first_capacity) out.shrink_to_fit();  // far fewer rows than the count
  return out;
}

}  // namespace quillon::sqlite
