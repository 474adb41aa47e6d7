#pragma once
// The texts of a large read whose rows name few distinct texts, each kept once in the read's pool
// (core/text/text_pool.h): a column's bytes that the pool keeps already are its copy, and only bytes
// the pool meets for the first time are checked as Row::get checks a text, with its errors. The
// pool's texts count as checked, so a pool for these reads keeps nothing else.

#include <expected>
#include <optional>
#include <string_view>

#include "core/sqlite/error.h"
#include "core/sqlite/row.h"
#include "core/text/text_pool.h"

namespace quillon::sqlite {

std::expected<std::string_view, Error> kept_text(const Row& row, int index, text::TextPool& pool);
// None for NULL.
std::expected<std::optional<std::string_view>, Error> kept_optional_text(const Row& row, int index,
                                                                         text::TextPool& pool);

}  // namespace quillon::sqlite
