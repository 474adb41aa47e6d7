#pragma once
// Tallies keyed by SKU, warehouse or route whose rows keep the order in which their key was first
// seen, so that the stable sorts of the reports order ties the same way every run.

#include <cstddef>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quillon::logistics {

template <class Key, class Entry, class Hash = std::hash<Key>>
class FirstSeen {
 public:
  // The entry of `key`, made by `make` when the key is new.
  template <class Make>
  Entry& at(const Key& key, Make&& make) {
    const auto [found, added] = index_.try_emplace(key, entries_.size());
    if (added) entries_.push_back(make());
    return entries_[found->second];
  }
  std::vector<Entry>& entries() { return entries_; }

 private:
  std::unordered_map<Key, std::size_t, Hash> index_;
  std::vector<Entry> entries_;
};

// A pair of district codes (or other texts) as a key.
using TextPair = std::pair<std::string_view, std::string_view>;

struct TextPairHash {
  std::size_t operator()(const TextPair& pair) const {
    return std::hash<std::string_view>{}(pair.first) * 31 + std::hash<std::string_view>{}(pair.second);
  }
};

}  // namespace quillon::logistics
