/*
 * Hooks every newly opened SQLite connection through an auto extension and copies the expanded
 * text of its statements into one list shared by the process. The mutex guards that list, while
 * the atomic flag lets the callback leave early when nothing records.
 */
#include "bench/support/statement_trace.h"

#include <atomic>
#include <cctype>
#include <mutex>
#include <string_view>

#include "bench/support/bare_read.h"

namespace quillon::bench {
namespace {

std::mutex recorded_mutex;
std::vector<std::string> recorded;  // under recorded_mutex
std::atomic<bool> recording{false};

int on_statement(unsigned kind, void*, void* statement, void* text) {
  if (kind != SQLITE_TRACE_STMT || !recording.load()) return 0;
  // A trigger's statements come as comments: they belong to the statement that fired them.
  if (std::string_view(static_cast<const char*>(text)).starts_with("--")) return 0;
  // SQLite allocates this text, so it is released with sqlite3_free; null means it could not be
  // made, and the statement is left out.
  char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
  if (expanded == nullptr) return 0;
  const std::lock_guard lock(recorded_mutex);
  recorded.emplace_back(expanded);
  sqlite3_free(expanded);
  return 0;
}

int trace_connection(sqlite3* connection, const char**, const sqlite3_api_routines*) {
  sqlite3_trace_v2(connection, SQLITE_TRACE_STMT, on_statement, nullptr);
  return SQLITE_OK;
}

bool only_reads(std::string_view statement) {
  while (!statement.empty() && std::isspace(static_cast<unsigned char>(statement.front()))) statement.remove_prefix(1);
  const auto begins = [&](std::string_view word) {
    if (statement.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (std::toupper(static_cast<unsigned char>(statement[i])) != word[i]) return false;
    }
    return true;
  };
  return begins("SELECT") || begins("WITH");
}

}  // namespace

void install_statement_trace() {
  // SQLite declares the entry point as taking no arguments but calls it with the three that
  // trace_connection has, hence the cast.
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(trace_connection));
}

StatementRecording::StatementRecording() {
  const std::lock_guard lock(recorded_mutex);
  // Emptied under the lock before the flag goes up, so a recording starts without the previous
  // one's statements.
  recorded.clear();
  recording = true;
}

StatementRecording::~StatementRecording() { recording = false; }

std::vector<std::string> StatementRecording::statements() const {
  const std::lock_guard lock(recorded_mutex);
  return recorded;
}

std::size_t run_reads_again(sqlite3* bare, const std::vector<std::string>& statements) {
  std::size_t rows = 0;
  for (const std::string& statement : statements) {
    // Writes are passed over, so running the list again does not repeat their changes.
    if (only_reads(statement)) rows += bare_read(bare, statement);
  }
  return rows;
}

}  // namespace quillon::bench
