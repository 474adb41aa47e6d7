#pragma once
// How a JSON read fails: the message and, apart from command arguments, where reading stopped.

#include <cstddef>
#include <optional>
#include <string>

namespace quillon::json {

// The three kinds of input the reader serves.
enum class Use {
  // Marketplace answer bodies, already decoded to valid UTF-8 (text::decode_lossy).
  answer_text,
  // Raw-store bytes and files: every string kept or compared must be valid UTF-8.
  stored_data,
  // A command's argument values: like stored data, but failures name no position and an argument
  // array longer than its record fails with "expected fewer elements in array".
  arguments,
};

struct Position {
  std::size_t line;    // from 1
  std::size_t column;  // bytes of that line up to and including where reading stopped
};

struct ReadError {
  std::string message;
  std::optional<Position> position;

  // The message, then " at line L column C" when there is a position.
  std::string text() const;
};

}  // namespace quillon::json
