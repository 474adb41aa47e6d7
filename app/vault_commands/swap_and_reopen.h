#pragma once
// Replacing the vault's database file under the running application (snapshot restore, archive
// import). Under the Database lock the live connection is swapped for an in-memory placeholder
// without tables, so that nothing of the application holds `data/primary.db` open; the file
// operation runs; then the file is reopened with the three pragmas but without the schema set-up.
// When the reopen fails the placeholder stays until a later successful reopen or the next start,
// and every storage operation meanwhile fails for want of tables.

#include <expected>
#include <filesystem>
#include <functional>
#include <string>

#include "app/db/database.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::app {

// Opens `data/primary.db` (created when missing), runs the file pragmas and sets up the marks of the
// report's kept sales (app/db/report_sales_days.h); the schema set-up is not run.
std::expected<sqlite::Connection, sqlite::Error> reopen_vault_db(const std::filesystem::path& root);

// Names the operation in the answer of a failed reopen.
enum class FileReplacement { restore, import };

using FileOperation = std::function<std::expected<void, std::string>()>;
using Reopen = std::function<std::expected<sqlite::Connection, sqlite::Error>(const std::filesystem::path& root)>;

// Answers the operation's own outcome; or "db mutex poisoned" (nothing runs); or the placeholder's
// open error (the live connection stays); or, when the reopen fails,
// "restore completed but reopen failed: <error>" (" (restore error: <text>)" added when the
// operation failed too), with "import finished" and "import error" for an import.
std::expected<void, std::string> swap_and_reopen(db::Database& database, const std::filesystem::path& root,
                                                 FileReplacement replacement, const FileOperation& operation,
                                                 const Reopen& reopen = reopen_vault_db);

}  // namespace quillon::app
