#pragma once
// Declaring one command of the command table: its name, whether it runs on the calling thread or
// as a detached task, its arguments (C++ types and keys, in declaration order), whether it takes
// the state, and its body. The wrapper made from the declaration runs the same steps for every
// command:
//   1. read the arguments in declaration order (argument_reader.h); the first failure is the answer
//      and nothing further happens;
//   2. look up AppState, unless the command is declared `no_state`; a missing state is the answer;
//   3. call the body with the arguments, then AppState& (unless `no_state`), then the call's
//      application handle when the body takes one (for events, tasks and dialogs);
//   4. answer the body's error text, or its result written as JSON (a json::Written result as it
//      stands); a body returning void or std::expected<void, std::string> answers `null`, and a
//      result that cannot be written answers the writer's error text.
// A body returns its result, or std::expected<result, std::string> when it can fail.
//
// Example:
//
//   std::expected<std::vector<NotificationRow>, std::string> notifications_list(
//       bool unread_only, std::optional<std::int64_t> limit, std::optional<std::int64_t> offset,
//       AppState& state);
//
//   command("notifications_list", Run::sync,
//           arguments<bool, std::optional<std::int64_t>, std::optional<std::int64_t>>(
//               "unreadOnly", "limit", "offset"),
//           notifications_list)
//
//   command("first_time_validate_path", Run::sync, arguments<std::string>("path"), no_state,
//           first_time_validate_path)  // PathValidationResult first_time_validate_path(std::string)

#include <array>
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "app/dispatch/argument_reader.h"
#include "app/dispatch/state_lookup.h"
#include "app/state/app_state.h"
#include "core/json/json.h"
#include "platform/webview/call.h"

namespace quillon::app {

enum class Run { sync, async };

struct CommandEntry {
  std::string_view name;
  Run run;
  // Answers the call exactly once; an exception leaving it is answered by the dispatcher.
  std::function<void(webview::Call&)> wrapper;
};

template <class... Ts>
struct ArgumentList {
  std::array<std::string_view, sizeof...(Ts)> keys;
};

template <class... Ts, class... Keys>
constexpr ArgumentList<Ts...> arguments(Keys... keys) {
  static_assert(sizeof...(Ts) == sizeof...(Keys), "one key per argument type");
  return {{std::string_view(keys)...}};
}

inline constexpr ArgumentList<> no_arguments{};

// Marks a command that never looks the state up.
struct NoState {};
inline constexpr NoState no_state{};

// The answer of a result already written as JSON text, or of a write that failed.
void answer_written(webview::Reply& reply, std::expected<std::string, json::WriteError> written);

namespace detail {

template <class R>
struct BodyResult {
  static constexpr bool fallible = false;
};
template <class V, class E>
struct BodyResult<std::expected<V, E>> {
  static_assert(std::is_same_v<E, std::string>, "a body fails with one error text");
  static constexpr bool fallible = true;
};

template <class V>
void answer_value(webview::Reply& reply, V&& value) {
  if constexpr (std::is_same_v<std::remove_cvref_t<V>, json::Written>) {
    reply.success(std::move(value.text));
  } else {
    answer_written(reply, json::write(value));
  }
}

template <class Invoke>
void answer_body(webview::Reply& reply, Invoke&& invoke) {
  using R = std::invoke_result_t<Invoke&>;
  if constexpr (std::is_void_v<R>) {
    invoke();
    reply.success("null");
  } else if constexpr (BodyResult<R>::fallible) {
    R result = invoke();
    if (!result) {
      reply.error(std::move(result.error()));
    } else if constexpr (std::is_void_v<typename R::value_type>) {
      reply.success("null");
    } else {
      answer_value(reply, *result);
    }
  } else {
    answer_value(reply, invoke());
  }
}

// Calls the body with the arguments, the state (when taken) and the handle (when the body takes it).
template <bool takes_state, class Body, class... Ts>
decltype(auto) call_body(const Body& body, std::tuple<Ts...>& values, AppState* state, const webview::AppHandle& app) {
  return std::apply(
      [&](Ts&... args) -> decltype(auto) {
        if constexpr (takes_state) {
          if constexpr (std::is_invocable_v<const Body&, Ts..., AppState&, const webview::AppHandle&>) {
            return std::invoke(body, std::move(args)..., *state, app);
          } else {
            static_assert(std::is_invocable_v<const Body&, Ts..., AppState&>,
                          "the body takes the arguments, then AppState&, then optionally the handle");
            return std::invoke(body, std::move(args)..., *state);
          }
        } else {
          if constexpr (std::is_invocable_v<const Body&, Ts..., const webview::AppHandle&>) {
            return std::invoke(body, std::move(args)..., app);
          } else {
            static_assert(std::is_invocable_v<const Body&, Ts...>,
                          "the body takes the arguments, then optionally the handle");
            return std::invoke(body, std::move(args)...);
          }
        }
      },
      values);
}

template <bool takes_state, class Body, class... Ts>
CommandEntry make_entry(std::string_view name, Run run, ArgumentList<Ts...> list, Body body) {
  auto wrapper = [name, list, body = std::move(body)](webview::Call& call) {
    std::tuple<Ts...> values;
    std::string failure;
    ArgumentReader reader(name, call.payload);
    const bool read = [&]<std::size_t... I>(std::index_sequence<I...>) {
      return (reader.read(list.keys[I], std::get<I>(values), failure) && ...);
    }(std::index_sequence_for<Ts...>{});
    if (!read) {
      call.reply.error(std::move(failure));
      return;
    }
    std::shared_ptr<AppState> state;
    if constexpr (takes_state) {
      auto found = lookup_app_state(call.app, name);
      if (!found) {
        call.reply.error(std::move(found.error()));
        return;
      }
      state = std::move(*found);
    }
    answer_body(call.reply, [&]() -> decltype(auto) { return call_body<takes_state>(body, values, state.get(), call.app); });
  };
  return CommandEntry{name, run, std::move(wrapper)};
}

}  // namespace detail

template <class Body, class... Ts>
CommandEntry command(std::string_view name, Run run, ArgumentList<Ts...> list, Body body) {
  return detail::make_entry<true>(name, run, list, std::move(body));
}

template <class Body, class... Ts>
CommandEntry command(std::string_view name, Run run, ArgumentList<Ts...> list, NoState, Body body) {
  return detail::make_entry<false>(name, run, list, std::move(body));
}

}  // namespace quillon::app
