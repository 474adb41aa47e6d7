/*
 * Answers a text column with the pool's copy, looking up the raw bytes before the checked read
 * that a new text needs.
 */
#include "core/sqlite/kept_text.h"

#include <utility>

namespace quillon::sqlite {

std::expected<std::string_view, Error> kept_text(const Row& row, int index, text::TextPool& pool) {
  // A column that is no text skips the lookup, and the checked read below makes its error.
  if (const auto bytes = row.text_bytes(index)) {
    if (const auto kept = pool.found(*bytes)) return *kept;
  }
  auto text = row.get<std::string_view>(index);
  if (!text) return std::unexpected(std::move(text.error()));
  return pool.kept(*text);
}

std::expected<std::optional<std::string_view>, Error> kept_optional_text(const Row& row, int index,
                                                                         text::TextPool& pool) {
  // Tested first, as kept_text fails on NULL.
  if (row.storage_class(index) == StorageClass::null) return std::nullopt;
  auto text = kept_text(row, index, pool);
  if (!text) return std::unexpected(std::move(text.error()));
  return *text;
}

}  // namespace quillon::sqlite
