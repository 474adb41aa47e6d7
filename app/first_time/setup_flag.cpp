#include "app/first_time/setup_flag.h"

#include <optional>

#include "vault/meta.h"

namespace quillon::app {
namespace {

constexpr std::string_view setup_flag_key = "first_time_completed";

// Runs a `_meta` operation under the database lock; the lock's refusal and the vault error both
// become their texts.
template <class Operation>
auto with_meta(db::Database& database, Operation operation)
    -> std::expected<typename std::invoke_result_t<Operation&, sqlite::Connection&>::value_type, std::string> {
  using Result = std::invoke_result_t<Operation&, sqlite::Connection&>;
  std::optional<Result> result;
  auto locked = database.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    result.emplace(operation(connection));
    return {};
  });
  if (!locked) return std::unexpected(locked.error().message);
  if (!*result) return std::unexpected(result->error().message());
  if constexpr (std::is_void_v<typename Result::value_type>) {
    return {};
  } else {
    return std::move(**result);
  }
}

}  // namespace

std::expected<bool, std::string> setup_is_pending(db::Database& database) {
  auto stored = with_meta(database, [](sqlite::Connection& connection) {
    return vault::meta_get(connection, setup_flag_key);
  });
  if (!stored) return std::unexpected(std::move(stored.error()));
  return *stored != "true";
}

std::expected<void, std::string> mark_setup_done(db::Database& database) {
  return with_meta(database, write_setup_done);
}

std::expected<void, vault::VaultError> write_setup_done(sqlite::Connection& connection) {
  return vault::meta_set(connection, setup_flag_key, "true");
}

}  // namespace quillon::app
