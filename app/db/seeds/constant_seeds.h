#pragma once
// The four planning constants, each inserted only where its key is missing: a value the user
// changed is kept, a key that was deleted comes back with its default.

#include <expected>

#include "core/sqlite/connection.h"

namespace quillon::db::seeds {

std::expected<void, sqlite::Error> seed_constants(sqlite::Connection& connection);

}  // namespace quillon::db::seeds
