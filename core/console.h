#pragma once
// The one way native code writes console lines: progress to standard output, failures and waits to
// standard error. Each line is written whole, so two threads never interleave inside one, and tests
// capture the lines instead (console::Capture).

#include <string>
#include <string_view>
#include <vector>

namespace quillon::console {

enum class Stream { out, err };

// Writes `text` followed by a line feed as one piece.
void write_line(Stream stream, std::string_view text);
inline void out_line(std::string_view text) { write_line(Stream::out, text); }
inline void err_line(std::string_view text) { write_line(Stream::err, text); }

// While it lives, lines are kept here instead of being written (the latest capture wins).
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  // The lines written to `stream` so far, in order, without their line feeds.
  std::vector<std::string> lines(Stream stream) const;

 private:
  friend void write_line(Stream, std::string_view);
  Capture* previous_;
  std::vector<std::string> out_;
  std::vector<std::string> err_;
};

}  // namespace quillon::console
