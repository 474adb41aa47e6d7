#pragma once
// The application's managed states, one object per type, which native commands find through their
// call's AppHandle. Filled while the shell is assembled, on one thread; read from any thread after.

#include <expected>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace quillon::webview {

// The application's managed state, one object per type. Filled while the shell is assembled and
// only read afterwards, so lookups need no lock.
class StateRegistry {
 public:
  // Refuses a second state of the same type.
  template <class T>
  std::expected<void, std::string> manage(std::shared_ptr<T> state) {
    if (find<T>()) return std::unexpected(std::string("a state of type ") + typeid(T).name() + " is managed already");
    entries_.emplace_back(std::type_index(typeid(T)), std::move(state));
    return {};
  }

  // The state of type T, or null when none was registered.
  template <class T>
  std::shared_ptr<T> find() const {
    for (const auto& [type, state] : entries_) {
      if (type == std::type_index(typeid(T))) return std::static_pointer_cast<T>(state);
    }
    return nullptr;
  }

 private:
  std::vector<std::pair<std::type_index, std::shared_ptr<void>>> entries_;
};

}  // namespace quillon::webview
