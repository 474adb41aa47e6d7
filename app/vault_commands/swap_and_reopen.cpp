/*
 * Lets an operation replace the vault's database file while the shared connection to it is closed.
 * Under the Database lock an in-memory placeholder takes the connection's place, the operation
 * runs, and the file is opened again. The result leaves the locked callback through `answer`,
 * because the callback's own return type carries only a sqlite error. If the reopening fails, the
 * placeholder stays as the shared connection.
 */
#include "app/vault_commands/swap_and_reopen.h"

#include <optional>
#include <utility>

#include "app/db/open.h"
#include "app/db/report_sales_days.h"
#include "vault/vault_layout.h"

namespace quillon::app {

namespace {

std::string reopen_failure(FileReplacement replacement, const sqlite::Error& reopen_error,
                           const std::expected<void, std::string>& outcome) {
  const bool restore = replacement == FileReplacement::restore;
  std::string text = std::string(restore ? "restore completed" : "import finished") +
                     " but reopen failed: " + reopen_error.message;
  // An import failing with "A" and a reopening failing with "B" give "import finished but reopen
  // failed: B (import error: A)".
  if (!outcome) text += std::string(restore ? " (restore error: " : " (import error: ") + outcome.error() + ")";
  return text;
}

}  // namespace

std::expected<sqlite::Connection, sqlite::Error> reopen_vault_db(const std::filesystem::path& root) {
  // The path's own bytes: the vault folder that start-up opened, whatever its name holds.
  auto connection = db::open_connection(vault::vault_db_path(root).native(), db::file_pragmas);
  if (!connection) return connection;
  // The writes of the report go on marking the days of its kept sales.
  if (auto watched = db::watch_report_sales(*connection); !watched) return std::unexpected(std::move(watched.error()));
  return connection;
}

std::expected<void, std::string> swap_and_reopen(db::Database& database, const std::filesystem::path& root,
                                                 FileReplacement replacement, const FileOperation& operation,
                                                 const Reopen& reopen) {
  std::optional<std::expected<void, std::string>> answer;
  auto held = database.with_connection([&](sqlite::Connection& live) -> std::expected<void, sqlite::Error> {
    auto placeholder = db::open_connection(":memory:", {});
    // Nothing has been touched at this point: the live connection stays and the operation does not
    // run.
    if (!placeholder) {
      answer.emplace(std::unexpected(placeholder.error().message));
      return {};
    }
    live = std::move(*placeholder);  // closes the live connection
    // A failure here does not return at once, since the file has to be reopened either way; the
    // outcome is kept and reported afterwards.
    std::expected<void, std::string> outcome = operation();
    auto reopened = reopen(root);
    if (!reopened) {
      answer.emplace(std::unexpected(reopen_failure(replacement, reopened.error(), outcome)));
      return {};
    }
    live = std::move(*reopened);  // closes the placeholder
    answer.emplace(std::move(outcome));
    return {};
  });
  if (!held) return std::unexpected(std::move(held.error().message));
  // Each path through the callback fills `answer`, so it holds a value once the callback has run.
  return std::move(*answer);
}

}  // namespace quillon::app
