#pragma once
// The SQL function folded_contains(text, needle) of a connection, for as long as it is open: 1 when
// the text, lower-cased as core/text/unicode_case.h does it (the whole of Unicode, not SQLite's
// ASCII lower()), holds the needle, which the caller lower-cases the same way; 0 otherwise, and for
// a NULL text. Numbers are searched as SQLite's text of them. Deterministic, so that SQLite may
// evaluate it once per row and value.

#include <expected>

#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::sqlite {

std::expected<void, Error> add_folded_contains(Connection& connection);

}  // namespace quillon::sqlite
