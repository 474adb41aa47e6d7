// The wrapper steps with bodies made here: what reaches the body, and how its outcome is answered.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/dispatch/command.h"
#include "tests/app/support/invoke_harness.h"

namespace quillon::app {
namespace {

using testing::InvokeHarness;
using testing::TaskRunner;

// Builds small commands on the spot with command() and runs them through the harness, so the
// wrapper's behaviour shows without a real command's work behind it. The wrapper gathers the
// declared arguments and the state first, then calls the body, and turns its result, error or
// exception into the reply. When the gathering fails, the call is answered with an error and the
// body stays uncalled.
TEST(CommandWrapper, HandsTheBodyItsArgumentsInOrderThenTheStateAndTheHandle) {
  InvokeHarness harness;
  harness.state().vault_id = "vault-1";
  const auto entry = command(
      "probe", Run::sync, arguments<std::string, std::optional<std::int64_t>, std::vector<std::string>>("a", "b", "c"),
      [](std::string a, std::optional<std::int64_t> b, const std::vector<std::string>& c, AppState& state,
         const webview::AppHandle& app) {
        EXPECT_NE(app.events, nullptr);
        return a + "|" + (b ? std::to_string(*b) : "none") + "|" + std::to_string(c.size()) + "|" + state.vault_id;
      });
  // Arguments are matched by key, not by position: "c" comes first in the JSON and still arrives
  // third. The missing "b" becomes nullopt, hence "none".
  EXPECT_EQ(harness.invoke_entry(entry, R"({"c":["x","y"],"a":"ё"})").body, R"("ё|none|2|vault-1")");
  EXPECT_EQ(harness.invoke_entry(entry, R"({"a":"","b":-7,"c":[]})").body, R"("|-7|0|vault-1")");
}

TEST(CommandWrapper, CallsNoBodyAfterAFailedArgumentOrAMissingState) {
  std::atomic<int> calls = 0;
  const auto entry = command("probe", Run::sync, arguments<bool>("flag"), [&](bool, AppState&) { ++calls; });
  InvokeHarness harness;
  // The number 1 is not taken as a bool, so the call fails before the body.
  EXPECT_FALSE(harness.invoke_entry(entry, R"({"flag":1})").ok);
  // The argument is valid this time, which leaves the null state as the only reason to fail.
  InvokeHarness stateless(nullptr);
  EXPECT_FALSE(stateless.invoke_entry(entry, R"({"flag":true})").ok);
  EXPECT_EQ(calls, 0);
  // The good call comes last, to show that the same entry does reach its body; a void body is
  // answered with null.
  EXPECT_EQ(harness.invoke_entry(entry, R"({"flag":true})").body, "null");
  EXPECT_EQ(calls, 1);
}

TEST(CommandWrapper, AnswersEachKindOfOutcomeOnce) {
  InvokeHarness harness;
  const auto nothing = command("nothing", Run::sync, no_arguments,
                               [](AppState&) -> std::expected<void, std::string> { return {}; });
  // The error text goes out as it stands, without the quotes of a JSON string.
  const auto failure = command("failure", Run::sync, no_arguments,
                               [](AppState&) -> std::expected<int, std::string> { return std::unexpected("Ошибка: x"); });
  const auto count = command("count", Run::sync, no_arguments,
                             [](AppState&) -> std::expected<std::uint64_t, std::string> { return 42; });
  const auto absent = command("absent", Run::sync, no_arguments, no_state, [] { return std::optional<double>(); });
  // The byte 0xff cannot occur in UTF-8, so the body succeeds but its result cannot be written as
  // JSON, and the call is answered as failed.
  const auto unwritable = command("unwritable", Run::sync, no_arguments, no_state,
                                  [] { return std::filesystem::path("bad\xff"); });
  const auto throwing = command("throwing", Run::sync, no_arguments,
                                [](AppState&) -> int { throw std::runtime_error("сбой"); });
  // An int is no std::exception and has no what(), so the answer falls back to a fixed text.
  const auto throwing_other = command("throwing_other", Run::async, no_arguments, no_state, []() -> int { throw 5; });

  struct Case {
    // A reference, so the entries above must outlive the vector of cases.
    const CommandEntry& entry;
    bool ok;
    std::string body;
  };
  for (const auto& [entry, ok, body] : std::vector<Case>{
           {nothing, true, "null"},
           {failure, false, "Ошибка: x"},
           {count, true, "42"},
           {absent, true, "null"},
           {unwritable, false, "path contains invalid UTF-8 characters"},
           {throwing, false, "сбой"},
           {throwing_other, false, "unknown exception"},
       }) {
    const auto answer = harness.invoke_entry(entry);
    EXPECT_EQ(answer.ok, ok) << entry.name;
    EXPECT_EQ(answer.body, body) << entry.name;
  }
}

TEST(CommandWrapper, AnAsyncBodyThatThrowsIsAnsweredFromItsTask) {
  // The manual runner holds the task until run_held_tasks, which separates starting the call from
  // running its body.
  InvokeHarness harness(InvokeHarness::start_state(), TaskRunner::manual);
  const auto entry = command("throwing", Run::async, no_arguments,
                             [](AppState&) -> int { throw std::runtime_error("task failed"); });
  const auto call = harness.start_entry(entry);
  EXPECT_EQ(call->reply_count(), 0u);
  harness.run_held_tasks();
  // Must stop on failure, since answer() is dereferenced next.
  ASSERT_EQ(call->reply_count(), 1u);
  EXPECT_EQ(call->answer()->body, "task failed");
}

}  // namespace
}  // namespace quillon::app
