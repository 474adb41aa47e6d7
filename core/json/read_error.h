#pragma once
// How a JSON read fails: the message and, apart from command arguments, where reading stopped; for
// marketplace answers also where in the value it stopped (the field path) and whether the input was
// well-formed JSON that is simply not the value asked for.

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

// What a value refused, for callers that word the failure themselves; `none` for a fault of the
// text itself (its syntax, its nesting, its code points) and for a codec's own failure.
enum class Refusal {
  none,
  missing_field,
  duplicate_field,
  invalid_type,  // `expected` names what the field takes
  invalid_value,  // a number outside its field's range
  invalid_length,
  unknown_variant,
};

struct ReadError {
  std::string message;
  std::optional<Position> position;
  // The keys and element indexes from the outermost value down to the one that failed,
  // "adverts[3].count" ("[2].nmId" inside an outermost list); empty when the outermost value
  // itself failed. A missing or repeated field ends with its key.
  std::string path;
  Refusal refusal = Refusal::none;
  std::string expected;  // of an invalid type: "i64", "a sequence", "struct X"
  // The whole input is well-formed JSON, so the same input always fails the same way; false for a
  // text cut short or broken. Set for Use::answer_text alone, false for the other uses.
  bool well_formed = false;

  // The message, then " at line L column C" when there is a position.
  std::string text() const;
};

}  // namespace quillon::json
