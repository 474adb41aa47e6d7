/*
 * Checks how an application start is recorded and how the records are kept in a log of one JSON
 * object per line. A recorder is started, given steps and optional fields, then finished into an
 * entry, which is either turned into JSON directly or appended to the log file. Reading goes the
 * other way, from hand-written lines back to entries. The fake clock moves only when a test
 * advances it, so timestamps and durations can be compared exactly.
 */
#include "vault/startup_log.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/json/json.h"
#include "vault/vault_layout.h"
#include "tests/vault/vault_test_support.h"

namespace quillon::vault {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::read_text;
using testing::write_text;

// The number goes into app_version, which lets a test tell which lines survived. Doubled braces
// are fmt's escape for literal ones.
std::string entry_line(int n) {
  return fmt::format(R"({{"ts":"2025-01-10T08:00:00Z","app_version":"{}","startup_result":"ok","steps":[],)"
                     R"("migrations_applied":[],"total_duration_ms":0}})",
                     n);
}

// Both ends are included and each line gets its line end: lines_of(2, 100) is 99 lines.
std::string lines_of(int first, int last) {
  std::string text;
  for (int n = first; n <= last; ++n) text += entry_line(n) + "\n";
  return text;
}

// The fixture only names the paths. Tests that need an existing log call put_log, and the others
// start without its folder, which the append has to create.
class StartupLog : public VaultFilesTest {
 protected:
  fs::path vault() const { return home() / "vault"; }
  fs::path log() const { return startup_log_path(vault()); }

  void put_log(std::string_view text) {
    fs::create_directories(log().parent_path());
    write_text(log(), text);
  }

  // As long as the clock is not advanced, every call gives an equal entry. The tests rely on this
  // when they compare an appended entry with the text from a separate some_line() call.
  StartupLogEntry some_entry() {
    StartupRecorder recorder = start_startup_record("0.1.0");
    return finish_startup_record(std::move(recorder));
  }

  std::string some_line() { return *json::write(some_entry()); }
};

TEST_F(StartupLog, FirstAppendCreatesTheFileWithOneLine) {
  StartupRecorder recorder = start_startup_record("0.1.0");
  recorder.vault_id = "vid";
  // The details are added as "source" and then "copied" but written in key order. A detail set to
  // null is written as null, while an unset message is left out entirely.
  record_step(recorder, with_detail(with_detail({.step = "legacy_copy"}, "source", nullptr), "copied", false));
  ASSERT_TRUE(append_startup_log(log(), finish_startup_record(std::move(recorder))).has_value());
  EXPECT_EQ(read_text(log()),
            R"({"ts":"2025-01-10T08:00:00Z","app_version":"0.1.0","vault_id":"vid","startup_result":"ok",)"
            R"("steps":[{"step":"legacy_copy","duration_ms":0,"result":"ok","copied":false,"source":null}],)"
            R"("migrations_applied":[],"total_duration_ms":0})"
            "\n");
  // The append writes through a temporary file beside the log, which must not remain afterwards.
  EXPECT_FALSE(fs::exists(log().string() + ".tmp"));
}

TEST_F(StartupLog, FailedStartCarriesItsStepAndError) {
  StartupRecorder recorder = start_startup_record("0.1.0");
  set_migrations_applied(recorder, {2, 3});
  // One microsecond short of two seconds: the total is cut to 1999 ms, not rounded to 2000. The
  // entry's ts shows the advanced time, so it is taken after the recorder was started.
  clock_.advance(1999999us);
  record_step(recorder, {.step = "recovery_triggered", .duration_ms = 0, .result = StepResult::failed,
                         .message = "DbOpenFailed { message: \"m\" }"});
  const std::string line = *json::write(
      finish_startup_record_failed(std::move(recorder), "db_open", "DbOpenFailed { message: \"m\" }", true));
  // The failure fields stand after the duration, in a fixed order. Entries of successful starts do
  // not have them.
  EXPECT_EQ(line,
            R"({"ts":"2025-01-10T08:00:01.999999Z","app_version":"0.1.0","startup_result":"failed","steps":[)"
            R"({"step":"recovery_triggered","duration_ms":0,"result":"failed","message":"DbOpenFailed { message: \"m\" }"}],)"
            R"("migrations_applied":[2,3],"total_duration_ms":1999,"failed_step":"db_open",)"
            R"("error":"DbOpenFailed { message: \"m\" }","recovery_offered":true})");
}

TEST_F(StartupLog, DetailsFollowTheFixedKeysInKeyOrderAndReadBack) {
  StartupStep step{.step = "safe_migrate_pre", .duration_ms = 12};
  step = with_detail(std::move(step), "was_empty", true);
  step = with_detail(std::move(step), "applied", json::Value::Array{2, 3});
  // Setting a key again overwrites its value, so "was_empty" appears once, as false.
  step = with_detail(std::move(step), "was_empty", false);  // replaces
  StartupRecorder recorder = start_startup_record("0.1.0");
  record_step(recorder, step);
  const std::string line = *json::write(finish_startup_record(std::move(recorder)));
  EXPECT_NE(line.find(R"({"step":"safe_migrate_pre","duration_ms":12,"result":"ok","applied":[2,3],"was_empty":false})"),
            std::string::npos)
      << line;
  auto read = json::read<StartupLogEntry>(line, json::Use::stored_data);
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->steps.size(), 1u);
  // Keys a step does not know are collected as details on reading, so the values must survive the
  // round trip, and writing the entry again must give the same text.
  EXPECT_EQ(read->steps[0].details, step.details);
  EXPECT_EQ(*json::write(*read), line);
}

TEST_F(StartupLog, AppendKeepsTheNewest100Lines) {
  put_log(lines_of(1, 100));
  ASSERT_TRUE(append_startup_log(log(), some_entry()).has_value());
  EXPECT_EQ(read_text(log()), lines_of(2, 100) + some_line() + "\n");

  put_log(lines_of(1, 150));
  ASSERT_TRUE(append_startup_log(log(), some_entry()).has_value());
  EXPECT_EQ(read_text(log()), lines_of(52, 150) + some_line() + "\n");
}

TEST_F(StartupLog, AppendNormalisesLineEndsAndKeepsLinesThatAreNoEntry) {
  // CRLF becomes LF and empty lines disappear, but a line of spaces stays. A lone CR inside a line
  // is no line end, the invalid UTF-8 byte is kept as it is, and "last" gets the line end it
  // lacked, so the new entry does not run into it.
  put_log("a\r\n\n\n   \nnot json\r\nb\xFF\n\r\nx\ry\nlast");
  ASSERT_TRUE(append_startup_log(log(), some_entry()).has_value());
  EXPECT_EQ(read_text(log()), "a\n   \nnot json\nb\xFF\nx\ry\nlast\n" + some_line() + "\n");
}

TEST_F(StartupLog, FailedAppendChangesNothing) {
  fs::create_directories(vault());
  // A plain file stands where the log folder is needed, so the append fails before there is a log,
  // and the error names that path.
  write_text(vault() / "logs", "a file");
  auto appended = append_startup_log(log(), some_entry());
  ASSERT_FALSE(appended);
  EXPECT_TRUE(appended.error().message().starts_with("IO error at " + (vault() / "logs").string() + ": "));
  EXPECT_EQ(read_text(vault() / "logs"), "a file");

  fs::remove(vault() / "logs");
  put_log(lines_of(1, 2));
  fs::create_directory(log().string() + ".tmp");  // the temporary file cannot be written
  appended = append_startup_log(log(), some_entry());
  ASSERT_FALSE(appended);
  EXPECT_TRUE(appended.error().message().starts_with("IO error at " + log().string() + ".tmp: "));
  // The new content goes to the temporary file first, so a failure there leaves the old log whole.
  EXPECT_EQ(read_text(log()), lines_of(1, 2));
}

TEST_F(StartupLog, TailTakesTheLastLinesAndSkipsThoseThatAreNoEntry) {
  put_log(lines_of(1, 22) + "{\n[1]\n\xFF\n");
  auto tail = read_startup_log_tail(log(), 20);
  ASSERT_TRUE(tail.has_value());
  // The log has 22 entries and 3 unreadable lines. The last 20 of these 25 lines are numbers 6 to
  // 25, and dropping the unreadable ones leaves entries 6 to 22, which is 17. The limit counts
  // lines before filtering, so a tail can hold fewer entries than asked for.
  ASSERT_EQ(tail->size(), 17u);
  EXPECT_EQ(tail->front().app_version, "6");
  EXPECT_EQ(tail->back().app_version, "22");

  EXPECT_TRUE(read_startup_log_tail(log(), 0)->empty());
  EXPECT_EQ(read_startup_log_tail(log(), 1000)->size(), 22u);
  fs::remove(log());
  auto missing = read_startup_log_tail(log(), 20);
  // A log that does not exist yet is an empty history, not an error.
  ASSERT_TRUE(missing.has_value());
  EXPECT_TRUE(missing->empty());
}

TEST_F(StartupLog, TailFailsOnlyWhenTheFileCannotBeRead) {
  // A folder at the log's path exists but cannot be read as a file, which sets it apart from a
  // missing log.
  fs::create_directories(log());
  auto tail = read_startup_log_tail(log(), 20);
  ASSERT_FALSE(tail);
  EXPECT_TRUE(tail.error().message().starts_with("IO error at " + log().string() + ": "));
}

TEST_F(StartupLog, EntriesAreReadStrictly) {
  const std::string ok_step = R"({"step":"s","duration_ms":1,"result":"ok"})";
  // Builds an otherwise valid line without "migrations_applied", so each case below differs from a
  // readable entry in just the part it passes in.
  auto line = [](std::string_view steps, std::string_view extra = "") {
    return fmt::format(R"({{"ts":"2025-01-10T08:00:00Z","app_version":"v","startup_result":"ok","steps":[{}],)"
                       R"("total_duration_ms":0{}}})",
                       steps, extra);
  };
  // Covered are a missing "steps" or step name, unknown results, a negative duration, repeated
  // keys at both levels, and text after the object. 4294967296 is 2^32, one more than a 32-bit
  // unsigned version can hold.
  const std::string unreadable[] = {
      R"({"ts":"2025-01-10T08:00:00Z","app_version":"v","startup_result":"ok","total_duration_ms":0})",
      line(R"({"step":"s","duration_ms":1,"result":"done"})"),
      line(R"({"step":"s","duration_ms":-1,"result":"ok"})"),
      line(R"({"step":"s","step":"t","duration_ms":1,"result":"ok"})"),
      line(R"({"duration_ms":1,"result":"ok"})"),
      line(ok_step, R"(,"ts":"2025-01-10T08:00:00Z")"),
      line(ok_step, R"(,"startup_result":"fine")"),
      line(ok_step, R"(,"migrations_applied":[4294967296])"),
      line(ok_step) + " x",
  };
  for (const std::string& text : unreadable) {
    EXPECT_FALSE(json::read<StartupLogEntry>(text, json::Use::stored_data).has_value()) << text;
  }
  const std::vector<std::string> lines{unreadable[0], line(ok_step), unreadable[1]};
  // The one entry collected is line(ok_step). This also proves that the template itself is
  // readable, so the rejections above come from the changed parts.
  EXPECT_EQ(collect_startup_entries(lines).size(), 1u);
}

TEST_F(StartupLog, LenientPartsOfAnEntryAreRead) {
  const std::string text =
      R"({"ts":"2025-01-10T11:00:00+03:00","app_version":"v","vault_id":null,"startup_result":"failed","future":1,)"
      R"("steps":[{"step":"s","duration_ms":1,"result":"skipped","message":null,"copied":true,"source":"/a"}],)"
      R"("total_duration_ms":5,"error":"e"})";
  auto entry = json::read<StartupLogEntry>(text, json::Use::stored_data);
  ASSERT_TRUE(entry.has_value()) << entry.error().text();
  // The offset is resolved on reading: 11:00+03:00 is the instant 08:00Z.
  EXPECT_EQ(entry->ts, instant("2025-01-10T08:00:00Z"));
  EXPECT_EQ(entry->vault_id, std::nullopt);
  EXPECT_TRUE(entry->migrations_applied.empty());
  EXPECT_EQ(entry->error, "e");
  EXPECT_EQ(entry->recovery_offered, std::nullopt);
  ASSERT_EQ(entry->steps.size(), 1u);
  EXPECT_EQ(entry->steps[0].result, StepResult::skipped);
  EXPECT_EQ(entry->steps[0].message, std::nullopt);
  // The unknown key "future" of the entry is ignored, but unknown keys of a step become its
  // details. "message" is a known key, so its null means absent and does not turn up here.
  const std::map<std::string, json::Value> details{{"copied", true}, {"source", "/a"}};
  EXPECT_EQ(entry->steps[0].details, details);
}

TEST_F(StartupLog, DurationsAreWholeMillisecondsOfTheMonotonicClock) {
  StartupRecorder recorder = start_startup_record("0.1.0");
  clock_.advance(2500us);
  // 2500 microseconds are two whole milliseconds; the remaining half is cut off.
  EXPECT_EQ(finish_startup_record(std::move(recorder)).total_duration_ms, 2u);
  EXPECT_EQ(whole_milliseconds(999999ns), 0u);
  // 3000 + 7 ms, with the 999 microseconds dropped.
  EXPECT_EQ(whole_milliseconds(3s + 7ms + 999us), 3007u);
}

}  // namespace
}  // namespace quillon::vault
