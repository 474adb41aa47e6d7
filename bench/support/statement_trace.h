#pragma once
// The statements the application runs, as SQLite traces them: once install() has run, every
// connection opened after it reports each statement it starts, and a recording keeps the text of
// each, its bound values written in, in the order they ran. A benchmark runs them again through the
// bare SQLite API as its baseline: the same rows, read by the same indexes, without the code around
// them. Statements run while no recording is under way are not kept.

#include <sqlite3.h>

#include <cstddef>
#include <string>
#include <vector>

namespace quillon::bench {

// Before the connections to be traced open; more calls change nothing.
void install_statement_trace();

class StatementRecording {
 public:
  // One recording at a time, of any thread's statements.
  StatementRecording();
  ~StatementRecording();
  StatementRecording(const StatementRecording&) = delete;
  StatementRecording& operator=(const StatementRecording&) = delete;

  // What was run so far; the recording goes on.
  std::vector<std::string> statements() const;
};

// The statements that only read (SELECT and WITH), each stepped to its end on `bare` with every
// column taken as bare_read takes it; answers the rows.
std::size_t run_reads_again(sqlite3* bare, const std::vector<std::string>& statements);

}  // namespace quillon::bench
