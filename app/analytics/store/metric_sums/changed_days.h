#pragma once
// What a change of metric rows did to each product-day (metric_sums/rows_change.h).
//
// Each row has a value before the change and one now. The statement that replaced or deleted the
// row tells the value before: an upsert through sqlite/noting_function.h, a deletion through
// sqlite/row_changes.h. The upsert that wrote the row tells the value now, since its rows are what
// it stores. A statement's rows count only once it has succeeded.
//
// A weighted mean pairs two metrics. Where one metric of a pair changed, the other is read from the
// table before the days are folded into the cells. The change did not touch it, so it reads as it
// was. It is not read on a day where neither the kept cells nor the change count a row of it, nor
// for a product that has no month cell of it, kept or gathered.
//
// The reads and the fold run on the change's connection, between statements. The caller holds the
// connection's lock.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/analytics/store/metric_sums/sum_deltas.h"
#include "app/analytics/store/metric_sums/weighted_pairs.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"
#include "core/sqlite/row_changes.h"
#include "core/sqlite/value_view.h"

namespace quillon::analytics {

class ChangedDays {
 public:
  // The positions of the columns a deletion reads in `normalized_metrics`.
  struct Columns {
    int date = 0;
    int product = 0;
    int metric = 0;
    int value = 0;
  };
  static std::expected<Columns, sqlite::Error> columns_of(sqlite::Connection& connection);

  explicit ChangedDays(Columns columns);

  // The row the next statement upserts on its key: the row it replaces, if any, is of that key.
  void upserting(std::string_view date, std::int64_t product, std::string_view metric);
  // The value the upserted row had before the statement replaced it.
  void replaced(const sqlite::ValueView& value);
  // The upserted row was written with `value`.
  void came(double value);
  // The rows the next statement deletes are all of `date`.
  void deleting(std::string_view date);
  // A row the running deletion is about to take.
  void told(const sqlite::RowChange& change);
  // Counts what the statement told, or forgets it when the statement failed.
  void statement_ended(bool succeeded);

  // The product-days followed.
  std::size_t size() const { return days_.size(); }
  // Whether every row told could be read; a row of another shape (a value that is no number) leaves
  // the change unable to say what the sums become.
  bool readable() const { return readable_; }

  // Reads the pairs' other metrics the days need, hands what changed to `deltas` and forgets the
  // days.
  std::expected<void, sqlite::Error> fold_into(sqlite::Connection& connection, SumDeltas& deltas);

 private:
  // A metric of a product-day, by its number among the metrics the change met: before the change
  // and now, none where there is no row. A metric is known once it is in a day's values.
  struct MetricValue {
    std::uint32_t metric = 0;
    std::optional<double> before;
    std::optional<double> now;
  };
  using DayValues = std::vector<MetricValue>;
  using DayKey = std::pair<std::uint32_t, std::int64_t>;  // date's number, product
  struct Told {
    DayKey day;
    std::uint32_t metric = 0;
    double value = 0;
    bool came = false;  // the row as it becomes, else as it was
  };
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  using Numbers = std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>>;
  // What a day must read: the metrics asked for, per product.
  using Wanted = std::map<std::int64_t, std::vector<std::uint32_t>>;

  static std::uint32_t number_of(std::string_view text, Numbers& numbers, std::vector<std::string>& texts);
  // A change's rows mostly come a day, and a product-day, at a time: the last one is tried first.
  std::uint32_t date_number(std::string_view date);
  // A day's rows mostly come a product at a time, its metrics in the same order for each: the
  // metric that came after the last one before is tried first.
  std::uint32_t metric_number(std::string_view metric);
  DayValues& values_of(const DayKey& day);
  static MetricValue* find(DayValues& values, std::uint32_t metric);
  void apply(const Told& told);
  std::expected<void, sqlite::Error> read_wanted(sqlite::Connection& connection, std::uint32_t date,
                                                 const Wanted& wanted, const SumDeltas& deltas);
  void fold(SumDeltas& deltas);

  bool readable_ = true;
  Columns columns_;
  std::vector<std::string> metric_names_;
  Numbers metric_numbers_;
  std::vector<std::string> dates_;
  Numbers date_numbers_;
  // The weight's and the value's number of each of weighted_pairs, the first numbers, below
  // pair_metric_count_.
  std::array<std::pair<std::uint32_t, std::uint32_t>, weighted_pairs.size()> pair_metrics_{};
  std::uint32_t pair_metric_count_ = 0;
  std::vector<Told> pending_;
  // The row the running statement upserts.
  std::optional<Told> upserted_;
  // The date of every row the running statement deletes, where it is known.
  std::optional<std::uint32_t> deleted_date_;
  std::map<DayKey, DayValues> days_;
  std::optional<std::uint32_t> last_date_;
  std::optional<std::uint32_t> last_metric_;
  std::vector<std::uint32_t> next_metric_;  // by number, the metric that came after it last, if any
  DayKey last_day_{};
  DayValues* last_values_ = nullptr;  // of last_day_ in days_, none once the days are forgotten
};

}  // namespace quillon::analytics
