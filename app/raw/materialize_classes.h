#pragma once
// What each table class rebuilds from: the raw kinds it lists, the order its answers are taken in,
// the column that dates its rows, and its collector, which decodes the stored answers one by one
// into the class's rows and writes them as it goes. Decoding is pure (no lock, no database);
// writing runs on the connection of a caller that holds the Database lock and has opened the
// class's transaction, so a failing statement leaves the caller to roll everything back.
//
// A rebuild replaces only what its answers bring (day_replacement.h): a day of the class's table is
// emptied of the seller's rows before the first row an answer has for it is written, and every
// other day keeps its rows, whichever run wrote them. The supplies are never deleted: their upsert
// renews the supplies the answers hold and keeps the details and notes the list answers do not
// carry. The days a stored answer that did not read asked for are left as they were, whatever other
// answer has them: the collector is given them as kept days, and its writers write no row of them.
// The answers of the classes dated by their "date" parameter are taken day by day, and a day with an
// answer that did not read is not written.
//
// A record without the key its row is stored under gives no row, as in the synchronisations
// (raw_to_db_mapper.h), and is counted. A report line or an order without one still brings its day:
// the day is emptied all the same, so that rows an earlier version stored under an invented key go.
//
// Stored answers of one kind can overlap (two runs over the same days, a page fetched twice): each
// row then comes once, from the most recently fetched answer that has it. Where the writer replaces
// a stored row of the same key the answers go oldest first, so that the newest is written last;
// where it keeps the first one (the insert-only compliance tables) they go newest first; and where
// the rows wait for the last answer ("financial_reports" by `rrd_id`, "orders_geo" by srid,
// "supplies" by supply id) they go newest first and a row already taken is skipped.

#include <cstdint>
#include <expected>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/raw/day_replacement.h"
#include "app/raw/table_class.h"
#include "core/json/read_error.h"
#include "core/sqlite/connection.h"
#include "vault/raw_store/raw_index_entry.h"

namespace quillon::raw {

// One stored answer as a collector sees it.
struct StoredAnswer {
  const vault::RawIndexEntry& entry;
  std::string_view body;
  std::string_view day;  // the "date" parameter; empty for the kinds that take none
  std::int64_t seller = 1;
};

// A failed write: the step that failed, the day of a failed orders day of "financial_reports", and
// the database's message.
struct ClassWriteError {
  enum class Step : std::uint8_t { upsert, empty_day, orders_day };
  Step step = Step::upsert;
  std::string day;
  std::string message;
};

// After one answer; after the answers of a day (the classes taken day by day), which writes all the
// day's rows; after the last answer, which writes everything still kept.
enum class WriteMoment : std::uint8_t { after_answer, after_day, after_last_answer };

// The rows a class keeps before it writes them, where they need no later answer.
inline constexpr std::size_t batch_rows = 20'000;

class ClassCollector {
 public:
  virtual ~ClassCollector() = default;
  // Decodes the body as the kind's record array and keeps its rows; the reader's error otherwise,
  // keeping nothing of this answer.
  virtual std::expected<void, json::ReadError> collect(const StoredAnswer& answer) = 0;
  // Writes the rows kept once they make a full batch after an answer, all of them after a day,
  // and after the last answer everything still kept, with what waited for all answers (the orders
  // of the report's order days, rewritten from the stored report). Each day is emptied before its
  // first row is written. Written rows are let go of. Answers the number of rows to report, or the
  // first failure.
  virtual std::expected<std::uint64_t, ClassWriteError> write(sqlite::Connection& connection, std::int64_t seller,
                                                              WriteMoment moment) = 0;
  // Lets go of the rows kept since the last write: an answer of their day did not read.
  virtual void drop_kept() = 0;
  // The days whose rows of the seller were replaced so far.
  virtual const std::set<std::string>& replaced_days() const = 0;
  // The records of the answers written so far that lack the key their row is stored under, and so
  // gave no row.
  virtual std::uint64_t rows_without_key() const = 0;
};

// The order a class takes the answers of one kind in.
enum class AnswerOrder : std::uint8_t { newest_first, oldest_first };

struct ClassPlan {
  std::span<const std::string_view> kinds;  // listed in this order
  AnswerOrder order = AnswerOrder::oldest_first;
  // Its answers are unusable without a "date" parameter, which dates their rows; they are taken
  // day by day.
  bool needs_day = false;
  DayColumn days;  // what dates the class's rows
  // A collector that replaces the class's days through `days`, made of `days` above.
  std::unique_ptr<ClassCollector> (*make_collector)(DayReplacement days);
};

const ClassPlan& class_plan(TableClass table_class);

}  // namespace quillon::raw
