#pragma once
// Small records that the JSON tests read and write.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/json/fwd.h"
#include "core/json/value.h"
#include "core/time/instant.h"

namespace quillon::json::test_records {

// Numbers, each defaulted to 0.
struct T {
  std::int64_t n = 0;
  std::int32_t m = 0;
  double x = 0;
  static const RecordTable& json_table();
};

// An optional field left out when it holds none.
struct Sparse {
  std::int64_t id = 0;
  std::optional<std::string> error;
  static const RecordTable& json_table();
};

// One field of each presence: required, defaulted, optional.
struct R {
  std::int64_t id = 0;
  std::string name;
  std::optional<std::string> note;
  static const RecordTable& json_table();
};

// Every key may be absent, and the array form may stop early.
struct Loose {
  std::optional<std::string> a;
  std::int32_t code = 0;
  std::optional<std::int64_t> b;
  static const RecordTable& json_table();
};

// An array form that must reach `name`; the id before it, optional as a key, needs its place.
struct Reaching {
  std::optional<std::int64_t> id;
  std::optional<std::string> parent;
  std::string name;
  std::optional<std::string> note;
  std::int64_t order = 0;
  static const RecordTable& json_table();
};

// Defaulted fields ahead of the required one, as stored rows with their id and seller first.
struct Owed {
  std::int64_t id = 0;
  std::int64_t seller = 1;
  std::string name;
  std::optional<std::string> note;
  std::string day;
  static const RecordTable& json_table();
};

// Lists left out when empty.
struct Filter {
  std::vector<std::string> days;
  std::vector<std::int32_t> codes;
  static const RecordTable& json_table();
};

// Two records sharing a run of fields through one base struct.
struct Figures {
  std::int64_t views = 0;
  double spend = 0;
};
struct Campaign : Figures {
  std::int64_t id = 0;
  static const RecordTable& json_table();
};
struct Product : Figures {
  std::string name;
  static const RecordTable& json_table();
};

struct One {
  std::int64_t only = 0;
  static const RecordTable& json_table();
};

struct TaskRef {
  std::string taskId;
  static const RecordTable& json_table();
};

struct Stamped {
  time::UtcInstant t;
  static const RecordTable& json_table();
};

enum class Severity { low, high, critical };
std::span<const std::string_view> enum_names(Severity);

enum class Side { left, right };
std::span<const std::string_view> enum_names(Side);

// An enumeration with data.
struct MigrationFailed {
  std::optional<std::int64_t> version;
  std::string message;
  static const RecordTable& json_table();
};
struct DbOpenFailed {
  std::string message;
  static const RecordTable& json_table();
};
struct IntegrityFailed {
  static const RecordTable& json_table();
};
using Reason = std::variant<DbOpenFailed, MigrationFailed, IntegrityFailed>;

// A field of every type, for the tables of malformed input.
struct Everything {
  std::string text;
  bool flag = false;
  std::int64_t i64 = 0;
  std::int32_t i32 = 0;
  std::int16_t i16 = 0;
  std::uint8_t u8 = 0;
  std::uint32_t u32 = 0;
  std::uint64_t u64 = 0;
  double f64 = 0;
  std::optional<time::UtcInstant> at;
  std::filesystem::path path;
  std::vector<R> list;
  std::optional<R> nested;
  std::map<std::string, std::string> labels;
  std::map<std::string, Value> extra;
  Value any;
  Severity severity = Severity::low;
  std::pair<std::string, std::string> period;
  std::optional<Reason> reason;
  std::string secret;  // read, never written
  static const RecordTable& json_table();
};

}  // namespace quillon::json::test_records
