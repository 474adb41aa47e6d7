/*
 * Ties an SQL function's registration to the life of a C++ object. Creation claims the connection
 * and name in a process-wide set, then registers a pointer to the heap-held state; each call goes
 * from SQLite through that pointer to the visit. Destruction gives the name up, unregisters the
 * function and frees the state unless SQLite refuses.
 */
#include "core/sqlite/noting_function.h"

#include <sqlite3.h>

#include <array>
#include <mutex>
#include <set>
#include <utility>

namespace quillon::sqlite {
namespace {

// The functions that live, by connection and name.
class LiveFunctions {
 public:
  bool add(sqlite3* db, const std::string& name) {
    const std::lock_guard lock(mutex_);
    return live_.emplace(db, name).second;
  }
  void remove(sqlite3* db, const std::string& name) {
    const std::lock_guard lock(mutex_);
    live_.erase({db, name});
  }

 private:
  std::mutex mutex_;
  std::set<std::pair<sqlite3*, std::string>> live_;
};

LiveFunctions& live_functions() {
  static LiveFunctions live;
  return live;
}

}  // namespace

void NotingFunction::call(sqlite3_context* context, int count, sqlite3_value** values) {
  const auto& state = *static_cast<const State*>(sqlite3_user_data(context));
  // Large enough, since create admits at most most_arguments and SQLite calls with exactly the
  // registered count.
  std::array<ValueView, most_arguments> arguments;
  for (int at = 0; at < count; ++at) arguments[at] = view_of(values[at]);
  const std::size_t answered =
      state.visit(std::span<const ValueView>(arguments.data(), static_cast<std::size_t>(count)));
  // The visit must answer a position below count, as it indexes values directly.
  sqlite3_result_value(context, values[answered]);
}

std::expected<NotingFunction, Error> NotingFunction::create(Connection& connection, std::string name, int arguments,
                                                            Visit visit) {
  if (arguments < 1 || arguments > most_arguments) {
    return std::unexpected(Error{ErrorKind::sqlite, SQLITE_MISUSE, "a noting function takes 1 to 8 arguments"});
  }
  // On the heap, so the address SQLite holds stays good when the NotingFunction is moved.
  auto state = std::make_unique<State>(State{connection.db_, std::move(name), arguments, std::move(visit)});
  // Claimed before registering, because SQLite would silently replace a function of the same name
  // and argument count. The claim ignores the count: a name living with 1 argument is refused with
  // 2 as well.
  if (!live_functions().add(state->db, state->name)) {
    return std::unexpected(
        Error{ErrorKind::sqlite, SQLITE_MISUSE, "the connection's function " + state->name + " lives already"});
  }
  const int created = sqlite3_create_function_v2(state->db, state->name.c_str(), arguments, SQLITE_UTF8, state.get(),
                                                 &NotingFunction::call, nullptr, nullptr, nullptr);
  if (created != SQLITE_OK) {
    live_functions().remove(state->db, state->name);
    return std::unexpected(Error{ErrorKind::sqlite, created, sqlite3_errmsg(state->db)});
  }
  return NotingFunction(std::move(state));
}

NotingFunction::~NotingFunction() {
  if (!state_) return;
  live_functions().remove(state_->db, state_->name);
  // Null callbacks delete the function, matched by the name, argument count and encoding it was
  // registered with.
  const int removed = sqlite3_create_function_v2(state_->db, state_->name.c_str(), state_->arguments, SQLITE_UTF8,
                                                 nullptr, nullptr, nullptr, nullptr, nullptr);
  // Refused while a statement runs: the function stays, and so must what it points at.
  if (removed != SQLITE_OK) (void)state_.release();
}

}  // namespace quillon::sqlite
