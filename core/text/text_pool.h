#pragma once
// The texts of one large read, kept in a few blocks of memory for rows that hold views of them: a
// period's orders and charges name few warehouses and districts, and a std::string each would cost
// an allocation per row and per text. A view stays valid as long as the pool, moves included; the
// pool is not shared between threads.

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quillon::text {

class TextPool {
 public:
  // A copy of `text` in the pool.
  std::string_view copied(std::string_view text);
  // The pool's one copy of `text`, made the first time it is asked for.
  std::string_view kept(std::string_view text);
  // The pool's copy of `text` when it keeps one already, none otherwise.
  std::optional<std::string_view> found(std::string_view text) const;

 private:
  static constexpr std::size_t block_size = 64 * 1024;

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;  // the unused end of the last block
  std::size_t left_ = 0;
  std::unordered_set<std::string_view> kept_;
};

}  // namespace quillon::text
