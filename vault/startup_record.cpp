/*
 * Collects the steps of one start in a recorder and closes it into a log entry, and defines how
 * both entry and step look as JSON. The entry is described by a plain field table; a step has its
 * own codec, because its free-form details sit beside its fixed keys in the same object. A
 * recorder is started first, filled with steps, then moved into one of the two finishing
 * functions, which measure the total time from the recorder's start.
 */
#include "vault/startup_record.h"

#include <array>
#include <utility>

#include "core/json/json.h"
#include "core/json/messages.h"
#include "core/json/reader.h"
#include "core/json/record.h"
#include "core/json/writer.h"

namespace quillon::vault {

// The argument only selects the overload. Names stand at the position of their enumerator (ok 0,
// failed 1, skipped 2), so a change to the enum needs the same change here. The array is static
// because the returned span only points at it.
std::span<const std::string_view> enum_names(StepResult) {
  static constexpr std::array<std::string_view, 3> names = {"ok", "failed", "skipped"};
  return names;
}

std::span<const std::string_view> enum_names(StartupResult) {
  static constexpr std::array<std::string_view, 2> names = {"ok", "failed"};
  return names;
}

namespace {

// The fixed keys of a step; every other key of a step object is a detail.
const json::RecordTable& step_fixed_fields() {
  using namespace json::fields;
  static const json::RecordTable table{"StartupStep", {
      field<&StartupStep::step>("step"),
      field<&StartupStep::duration_ms>("duration_ms"),
      field<&StartupStep::result>("result"),
      field<&StartupStep::message>("message", optional, when_present),
  }};
  return table;
}

// Uses the field table for the fixed keys and handles the remaining keys itself, so a new fixed
// field of a step needs an entry in that table or it would be read as a detail.
class StartupStepCodec final : public json::Codec {
 public:
  json::Kind kind() const override { return json::Kind::record; }

  bool read(json::Reader& reader, void* value) const override {
    const json::RecordTable& table = step_fixed_fields();
    if (reader.peek() != '{') return reader.fail_invalid_type(json::struct_expectation(table.name()));
    if (!reader.enter()) return false;
    reader.advance();
    if (!read_members(reader, table, *static_cast<StartupStep*>(value))) return false;
    reader.leave();
    return true;
  }

  // Details are written unfiltered after the fixed fields. A detail key must therefore differ from
  // the fixed keys: a second "result", say, would make read refuse the step as having a duplicate
  // field.
  bool write(json::Writer& writer, const void* value) const override {
    const auto& step = *static_cast<const StartupStep*>(value);
    writer.begin_object();
    if (!step_fixed_fields().write_fields(writer, &step)) return false;
    for (const auto& [key, detail] : step.details) {
      writer.key(key);
      if (!json::write_value(writer, detail)) return false;
    }
    writer.end_object();
    return true;
  }

 private:
  // From after the opening brace to after the closing one.
  static bool read_members(json::Reader& reader, const json::RecordTable& table, StartupStep& step) {
    // One flag per table entry, at the same index, serves both the duplicate check in the loop and
    // the check for missing fields after it.
    const auto fields = table.fields();
    std::vector<bool> seen(fields.size(), false);
    bool first = true;
    while (true) {
      bool more;
      std::string_view key;
      if (!reader.next_key(first, more, key)) return false;
      if (!more) break;
      std::size_t index = 0;
      while (index < fields.size() && fields[index].key != key) ++index;
      // The search stops at the table's size when no key matches, and that marks the member as a
      // detail.
      const bool fixed = index < fields.size();
      // Only fixed keys are checked for repeats; a repeated detail key is read into the same map
      // entry.
      if (fixed && seen[index]) return reader.fail(json::duplicate_field(key));
      if (fixed) seen[index] = true;
      std::string detail_key{fixed ? std::string_view{} : key};  // the key's view ends with the next read
      if (!reader.expect_colon()) return false;
      // Only the chosen branch runs, so a fixed key leaves no stray entry in the details map.
      const bool read = fixed ? fields[index].codec().read(reader, fields[index].member(&step))
                              : json::codec_of<json::Value>().read(reader, &step.details[detail_key]);
      if (!read) return false;
    }
    // Checked once all members are in, since keys may come in any order. A missing "message"
    // passes, being optional; a missing "step", "duration_ms" or "result" fails the read.
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].presence == json::Presence::required && !seen[i]) {
        return reader.fail(json::missing_field(fields[i].key));
      }
    }
    return reader.end_object();
  }
};

}  // namespace

const json::RecordTable& StartupLogEntry::json_table() {
  using namespace json::fields;
  // Keys marked optional may be missing, as in the entry of a normal start, which has no
  // failed_step, error or recovery_offered. migrations_applied is defaulted instead, so a line
  // without it still reads.
  static const json::RecordTable table{"StartupLogEntry", {
      field<&StartupLogEntry::ts>("ts"),
      field<&StartupLogEntry::app_version>("app_version"),
      field<&StartupLogEntry::vault_id>("vault_id", optional, when_present),
      field<&StartupLogEntry::startup_result>("startup_result"),
      field<&StartupLogEntry::steps>("steps"),
      field<&StartupLogEntry::migrations_applied>("migrations_applied", defaulted),
      field<&StartupLogEntry::total_duration_ms>("total_duration_ms"),
      field<&StartupLogEntry::failed_step>("failed_step", optional, when_present),
      field<&StartupLogEntry::error>("error", optional, when_present),
      field<&StartupLogEntry::recovery_offered>("recovery_offered", optional, when_present),
  }};
  return table;
}

// The pointer is never used; its type alone picks this overload. One static codec serves every
// call, which works because it holds no state.
const json::Codec& scalar_codec(const StartupStep*) {
  static const StartupStepCodec codec;
  return codec;
}

// 1,999,999 ns gives 1 and 999,999 ns gives 0. A negative duration also gives 0 instead of
// wrapping round to a huge unsigned number.
std::uint64_t whole_milliseconds(std::chrono::nanoseconds duration) {
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
  return milliseconds > 0 ? static_cast<std::uint64_t>(milliseconds) : 0;
}

StartupRecorder start_startup_record(std::string app_version) {
  return StartupRecorder{
      .app_version = std::move(app_version),
      .steps = {},
      .migrations_applied = {},
      .vault_id = std::nullopt,
      .started_at = time::active_clock().monotonic_now(),
  };
}

void record_step(StartupRecorder& recorder, StartupStep step) { recorder.steps.push_back(std::move(step)); }

// Takes the step by value and hands it back, so calls can be nested or chained; the result must be
// used, as the caller's own copy is not changed.
StartupStep with_detail(StartupStep step, std::string key, json::Value value) {
  step.details.insert_or_assign(std::move(key), std::move(value));
  return step;
}

void set_migrations_applied(StartupRecorder& recorder, std::vector<std::uint32_t> versions) {
  recorder.migrations_applied = std::move(versions);
}

// Uses two clocks: wall time for the timestamp, monotonic time for the duration, so setting the
// system clock during a start does not distort the total.
StartupLogEntry finish_startup_record(StartupRecorder recorder) {
  time::Clock& clock = time::active_clock();
  return StartupLogEntry{
      .ts = clock.now().utc,
      .app_version = std::move(recorder.app_version),
      .vault_id = std::move(recorder.vault_id),
      .startup_result = StartupResult::ok,
      .steps = std::move(recorder.steps),
      .migrations_applied = std::move(recorder.migrations_applied),
      .total_duration_ms = whole_milliseconds(clock.monotonic_now() - recorder.started_at),
      .failed_step = std::nullopt,
      .error = std::nullopt,
      .recovery_offered = std::nullopt,
  };
}

// Closes the record as a normal one first, so steps, migrations and total time are filled in the
// same way, then overwrites the result and sets the three failure fields. failed_step is not
// compared with the recorded steps.
StartupLogEntry finish_startup_record_failed(StartupRecorder recorder, std::string failed_step, std::string error,
                                             bool recovery_offered) {
  StartupLogEntry entry = finish_startup_record(std::move(recorder));
  entry.startup_result = StartupResult::failed;
  entry.failed_step = std::move(failed_step);
  entry.error = std::move(error);
  entry.recovery_offered = recovery_offered;
  return entry;
}

}  // namespace quillon::vault
