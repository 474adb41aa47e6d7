/*
 * Answers a fixed set of commands by name, most of them on the calling thread, the slow ones and
 * the folder picker in tasks given to the spawner. Slow tasks wait on named gates kept in a State
 * that the handler, its tasks and the TestCommands object share, so counters and gates outlive
 * whichever goes first. A gate is made by whoever asks first, so a release may come before or
 * after the slow command it frees.
 */
#include "tests/platform/support/test_commands.h"

#include "core/time/clock.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace quillon::testing {

namespace {

// Long enough for any test to finish first, short enough that nothing waits forever.
constexpr auto kLongWait = std::chrono::minutes(10);

// Both values are read as strings: `payload` is itself JSON text and is passed on without being
// parsed. A missing key makes at() throw.
void emit(webview::Call& call) {
  const auto arguments = nlohmann::json::parse(call.payload.content());
  auto emitted = call.app.events->emit(arguments.at("event").get<std::string>(), arguments.at("payload").get<std::string>());
  if (emitted) {
    call.reply.success("null");
  } else {
    call.reply.error(emitted.error());
  }
}

void pick_folder(webview::Call& call) {
  auto chosen = call.app.folder_picker->pick_folder({"Выберите папку для Vault", "/tmp"});
  if (!chosen) {
    call.reply.error(chosen.error());
  } else {
    // A success without a folder answers null; a chosen one goes through the JSON library so that
    // quotes and backslashes in it are escaped.
    call.reply.success(*chosen ? nlohmann::json(**chosen).dump() : "null");
  }
}

// Gives an object in every case it returns, because value() throws on other JSON types. A bytes
// payload or a JSON array therefore reads as having no arguments, while malformed JSON still
// throws.
nlohmann::json arguments_of(const webview::Call& call) {
  if (call.payload.is_bytes()) return nlohmann::json::object();
  auto arguments = nlohmann::json::parse(call.payload.content());
  return arguments.is_object() ? arguments : nlohmann::json::object();
}

std::string gate_name(const webview::Call& call) { return arguments_of(call).value("gate", ""); }

// What test_slow answers.
std::string slow_value(const webview::Call& call) {
  const auto bytes = arguments_of(call).value("bytes", std::size_t{0});
  return bytes == 0 ? R"({"slow":true})" : "\"" + std::string(bytes, 'x') + "\"";
}

}  // namespace

std::shared_ptr<time::CancelFlag> TestCommands::State::gate(const std::string& name) {
  std::lock_guard lock(mutex);
  auto& flag = gates[name];
  if (!flag) flag = std::make_shared<time::CancelFlag>();
  // A gate made after release() is opened here, so a slow command that arrives late does not wait.
  if (all_released) flag->set();
  return flag;
}

void TestCommands::release() {
  // Flag and loop share the lock with gate(), so a gate is either in the map and set here, or made
  // later and set there.
  std::lock_guard lock(state_->mutex);
  state_->all_released = true;
  for (auto& [name, flag] : state_->gates) flag->set();
}

TestCommands::TestCommands(runtime::Spawner spawner) : spawner_(std::move(spawner)) {}

webview::InvokeHandler TestCommands::handler() {
  return [spawner = spawner_, state = state_](webview::Call call) {
    const std::string& name = call.command;
    if (name == "get_status") return call.reply.success(test_status_json);
    if (name == "test_count") return call.reply.success(std::to_string(++state->runs));
    if (name == "test_runs") return call.reply.success(std::to_string(state->runs.load()));
    if (name == "test_fail") return call.reply.error("test failure");
    if (name == "test_release") {
      state->gate(gate_name(call))->set();
      return call.reply.success("null");
    }
    if (name == "test_echo") {
      if (!call.payload.is_bytes()) return call.reply.success(call.payload.content());
      // The parts are joined as raw JSON text: three bytes without arguments answer {"bytes":3},
      // and arguments() and bytes_at() go in without added quotes.
      std::string echo = R"({"bytes":)" + std::to_string(call.payload.content().size());
      if (!call.payload.arguments().empty()) {
        echo += R"(,"arguments":)" + call.payload.arguments() + R"(,"at":)" + call.payload.bytes_at();
      }
      return call.reply.success(echo + "}");
    }
    if (name == "test_emit") {
      emit(call);
      return true;
    }
    if (name == "test_slow" || name == "test_slow_fail") {
      // The gate lookup reads the arguments of `call`, so it must stay ahead of the move. `name`
      // refers into `call` too, which is why the task compares call.command instead.
      spawner([state, gate = state->gate(gate_name(call)), call = std::move(call)]() mutable {
        time::active_clock().pause(kLongWait, *gate);
        if (call.command == "test_slow") {
          call.reply.success(slow_value(call));
        } else {
          call.reply.error("slow failure");
        }
        // Counted after the reply call has returned, so a test that sees the new count knows the
        // answer was already handed over.
        ++state->slow_answers;
      });
      return true;
    }
    if (name == "test_pick_folder") {
      spawner([call = std::move(call)]() mutable { pick_folder(call); });
      return true;
    }
    return false;
  };
}

}  // namespace quillon::testing
