/*
 * Packs copies of texts end to end into blocks that are never resized, so the views handed out
 * stay put as more are added.
 */
#include "core/text/text_pool.h"

#include <algorithm>
#include <cstring>

namespace quillon::text {

std::string_view TextPool::copied(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() > left_) {
    // A text longer than a block gets a block of its own size.
    const std::size_t size = std::max(block_size, text.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    free_ = blocks_.back().get();
    left_ = size;
  }
  std::memcpy(free_, text.data(), text.size());
  const std::string_view copy(free_, text.size());
  free_ += text.size();
  left_ -= text.size();
  return copy;
}

std::string_view TextPool::kept(std::string_view text) {
  if (const auto found = kept_.find(text); found != kept_.end()) return *found;
  // The set must hold the pool's copy, since the caller's bytes may be gone by the next lookup.
  return *kept_.insert(copied(text)).first;
}

std::optional<std::string_view> TextPool::found(std::string_view text) const {
  if (const auto kept = kept_.find(text); kept != kept_.end()) return *kept;
  return std::nullopt;
}

}  // namespace quillon::text
