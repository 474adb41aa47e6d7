#pragma once
// The `_meta` marks of the start-up steps that run once per vault: a key holding "true" once the
// vault is done with its step. A step reads and sets its mark on the connection of its own
// transaction, so that the mark commits with the step's changes or not at all.

#include <expected>
#include <string_view>

#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::app {

std::expected<bool, sqlite::Error> is_marked_done(sqlite::Connection& connection, std::string_view key);

std::expected<void, sqlite::Error> mark_done(sqlite::Connection& connection, std::string_view key);

}  // namespace quillon::app
