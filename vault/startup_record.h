#pragma once
// The start-up record: built step by step while the vault starts (StartupRecorder), closed into one
// StartupLogEntry, the line that start leaves in logs/startup.jsonl.
//
// Its JSON form leaves absent optional keys out (also where entries reach the interface), and a
// step's details follow its fixed keys as further keys of the step itself, in key order; reading
// puts every key other than the fixed ones back into `details`.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/codec.h"
#include "core/json/fwd.h"
#include "core/json/value.h"
#include "core/time/clock.h"
#include "core/time/instant.h"

namespace quillon::vault {

enum class StepResult { ok, failed, skipped };
enum class StartupResult { ok, failed };

std::span<const std::string_view> enum_names(StepResult);
std::span<const std::string_view> enum_names(StartupResult);

struct StartupStep {
  std::string step;
  std::uint64_t duration_ms = 0;
  StepResult result = StepResult::ok;
  std::optional<std::string> message;
  std::map<std::string, json::Value> details;
};

struct StartupLogEntry {
  time::UtcInstant ts;
  std::string app_version;
  std::optional<std::string> vault_id;
  StartupResult startup_result = StartupResult::ok;
  std::vector<StartupStep> steps;
  std::vector<std::uint32_t> migrations_applied;
  std::uint64_t total_duration_ms = 0;
  std::optional<std::string> failed_step;
  std::optional<std::string> error;
  std::optional<bool> recovery_offered;

  static const json::RecordTable& json_table();
};

// The codec of a step, whose details no field table can describe; codec_of<StartupStep> finds it by
// argument-dependent lookup, so steps read and write like any other record.
const json::Codec& scalar_codec(const StartupStep*);

struct StartupRecorder {
  std::string app_version;
  std::vector<StartupStep> steps;
  std::vector<std::uint32_t> migrations_applied;
  std::optional<std::string> vault_id;
  time::MonotonicInstant started_at;
};

// Whole milliseconds, truncated: the unit of every duration in the record.
std::uint64_t whole_milliseconds(std::chrono::nanoseconds duration);

// Starts the record now, on the monotonic clock of core/time.
StartupRecorder start_startup_record(std::string app_version);
void record_step(StartupRecorder& recorder, StartupStep step);
// Sets (or replaces) one detail, so that details can be chained onto a step before it is recorded.
StartupStep with_detail(StartupStep step, std::string key, json::Value value);
void set_migrations_applied(StartupRecorder& recorder, std::vector<std::uint32_t> versions);

// Closes the record of a normal start: now, the total time, result "ok".
StartupLogEntry finish_startup_record(StartupRecorder recorder);
// Closes the record of a start that failed at `failed_step`.
StartupLogEntry finish_startup_record_failed(StartupRecorder recorder, std::string failed_step, std::string error,
                                             bool recovery_offered);

}  // namespace quillon::vault
