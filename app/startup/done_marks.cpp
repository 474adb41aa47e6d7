/*
 * Reads and writes the completion marks as metadata texts, turning vault errors into database
 * errors that carry only a message.
 */
#include "app/startup/done_marks.h"

#include <string>
#include <utility>

#include "app/vault_commands/vault_error_text.h"
#include "vault/meta.h"

namespace quillon::app {

std::expected<bool, sqlite::Error> is_marked_done(sqlite::Connection& connection, std::string_view key) {
  auto done = with_vault_error_text(vault::meta_get(connection, key));
  if (!done) return std::unexpected(sqlite::Error{.message = std::move(done.error())});
  // Only the exact text "true" counts; another value such as "1" reads as not done.
  return *done == "true";
}

std::expected<void, sqlite::Error> mark_done(sqlite::Connection& connection, std::string_view key) {
  auto marked = with_vault_error_text(vault::meta_set(connection, key, "true"));
  if (!marked) return std::unexpected(sqlite::Error{.message = std::move(marked.error())});
  return {};
}

}  // namespace quillon::app
