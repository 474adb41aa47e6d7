#pragma once
// What each table class rebuilds from: the raw kinds it lists, its delete statements, and its
// collector, which decodes the stored answers one by one into the class's rows and writes them all
// at the end. Collecting is pure (no lock, no database); writing runs on the connection of a caller
// that holds the Database lock and has opened the class's transaction, so a failing statement
// leaves the caller to roll everything back.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/raw/table_class.h"
#include "core/json/read_error.h"
#include "core/sqlite/connection.h"
#include "vault/raw_store/raw_index_entry.h"

namespace quillon::app {

// One stored answer as a collector sees it.
struct StoredAnswer {
  const vault::RawIndexEntry& entry;
  std::string_view body;
  std::string_view day;  // the "date" parameter; empty for the kinds that take none
  std::int64_t seller = 1;
};

// A failed write: the day of a failed orders day of "financial_reports", else none; and the
// database's message.
struct ClassWriteError {
  std::optional<std::string> day;
  std::string message;
};

class ClassCollector {
 public:
  virtual ~ClassCollector() = default;
  // Decodes the body as the kind's record array and keeps its rows; the reader's error otherwise,
  // keeping nothing of this answer.
  virtual std::expected<void, json::ReadError> collect(const StoredAnswer& answer) = 0;
  // Writes every row collected, in one call per writer and in the order collected; nothing when
  // none was collected. Answers the number of rows to report, or the first failure.
  virtual std::expected<std::uint64_t, ClassWriteError> write(sqlite::Connection& connection,
                                                              std::int64_t seller) = 0;
};

struct ClassPlan {
  std::span<const std::string_view> kinds;  // listed in this order; the answers of one kind newest first
  bool needs_day = false;                   // its answers are unusable without a "date" parameter
  // Run with the seller bound to ?1, before the write and in its transaction.
  std::span<const std::string_view> delete_statements;
  std::unique_ptr<ClassCollector> (*make_collector)();
};

const ClassPlan& class_plan(TableClass table_class);

}  // namespace quillon::app
