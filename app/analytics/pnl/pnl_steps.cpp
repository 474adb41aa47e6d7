#include "app/analytics/pnl/pnl_steps.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "app/analytics/pnl/pnl_metrics.h"
#include "app/analytics/pnl/pnl_tax.h"
#include "app/analytics/store/metric_sums/rows_change.h"
#include "app/analytics/store/normalized_metrics.h"
#include "app/analytics/store/savepoint.h"
#include "app/db/wal_checkpoint.h"
#include "core/console.h"

namespace quillon::analytics {
namespace {

constexpr std::size_t rows_per_record = 30;

// While it lives, the connection's commits to the write-ahead log do not wait for the disk and,
// when the run checkpoints the log itself, do not copy it into the file either but count its
// frames; then it sets back what was there. A step's rows are derived from the stored lines, and a
// recompute cut short by a crash is asked for again at the next start; a commit that waited for
// the disk, or checkpointed while others wait for the lock, would make a step last longer than its
// own work.
class StepCommits {
 public:
  // `wal_frames` null: the automatic checkpoint stays.
  StepCommits(sqlite::Connection& connection, int* wal_frames)
      : connection_(connection),
        synchronous_(setting(connection, "synchronous", 2)),
        checkpoint_at_(wal_frames ? setting(connection, "wal_autocheckpoint", 1000) : -1) {
    (void)connection_.execute("PRAGMA synchronous = NORMAL");
    if (wal_frames) connection_.count_wal_frames(*wal_frames);
  }
  StepCommits(const StepCommits&) = delete;
  StepCommits& operator=(const StepCommits&) = delete;
  ~StepCommits() {
    (void)connection_.execute(fmt::format("PRAGMA synchronous = {}", synchronous_));
    if (checkpoint_at_ >= 0) (void)connection_.execute(fmt::format("PRAGMA wal_autocheckpoint = {}", checkpoint_at_));
  }

  // The log's size, in frames, at which the connection checkpoints it by itself.
  std::int64_t checkpoint_at() const { return checkpoint_at_; }

 private:
  static std::int64_t setting(sqlite::Connection& connection, std::string_view pragma, std::int64_t otherwise) {
    return connection.query_one(fmt::format("PRAGMA {}", pragma), {}, sqlite::first_column<std::int64_t>)
        .value_or(otherwise);
  }

  sqlite::Connection& connection_;
  std::int64_t synchronous_;
  std::int64_t checkpoint_at_;  // -1 when the automatic checkpoint stays
};

// A day to read and the products that may be written on it, ascending.
struct DayWork {
  std::string day;
  std::vector<std::int64_t> products;
};

class StepRun {
 public:
  StepRun(db::Database& database, const CostPriceReach& reach, const PnlStepLimits& limits,
          const PnlLastStepWrite& with_last)
      : database_(database), reach_(reach), limits_(limits), with_last_(with_last) {}

  std::expected<PnlStepsWritten, sqlite::Error> run() {
    if (auto planned = plan(); !planned) return std::unexpected(planned.error());
    if (work_.empty() && with_last_) {
      auto written = database_.with_connection(
          [&](sqlite::Connection& connection) { return all_or_nothing(connection, with_last_); });
      if (!written) return std::unexpected(written.error());
    }
    while (next_ < work_.size()) {
      std::int64_t checkpoint_at = -1;
      auto stepped = database_.with_connection([&](sqlite::Connection& connection) {
        const StepCommits commits(connection, checkpointer_ ? &wal_frames_ : nullptr);
        checkpoint_at = commits.checkpoint_at();
        return all_or_nothing(connection, [&](sqlite::Connection& inside) -> std::expected<void, sqlite::Error> {
          if (auto stepped = step(inside); !stepped) return stepped;
          if (next_ < work_.size() || !with_last_) return {};
          return with_last_(inside);
        });
      });
      if (!stepped) return std::unexpected(stepped.error());
      checkpoint(checkpoint_at);
    }
    return written_;
  }

  // What the steps wrote into the write-ahead log is copied into the file while the next steps
  // run, as often as the connection would have checkpointed by itself; what is left below that
  // size at the end, the connection's own checkpoint takes with a later commit, as it would have.
  // After a checkpoint that failed, the later steps leave it to the connection again.
  void checkpoint(std::int64_t checkpoint_at) {
    if (!checkpointer_) return;
    if (const auto failed = checkpointer_->failure()) {
      console::err_line("[FinAgg] " + failed->message);
      checkpointer_.reset();
      return;
    }
    if (checkpoint_at > 0 && wal_frames_ >= checkpoint_at) {
      checkpointer_->ask();
    }
  }

  // The first hold: the tax settings, the cost history and, when every day is read, the days.
  std::expected<void, sqlite::Error> plan() {
    bool every_day = false;
    auto planned = database_.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
      if (std::string file = connection.file_name(); !file.empty()) checkpointer_.emplace(std::move(file));
      const TaxSettings settings = read_tax_settings(connection);
      if (auto read = read_cost_history(connection, lookups_); !read) return read;
      every_day = reach_.every_product || settings.mode == TaxMode::threshold;
      std::string first_day;
      if (every_day) {
        auto days = read_report_days(connection, "", std::nullopt);
        if (!days) return std::unexpected(days.error());
        std::vector<std::int64_t> products;
        for (const auto& entry : reach_.products) products.push_back(entry.first);
        for (std::string& day : *days) work_.push_back({std::move(day), products});
        if (!work_.empty()) first_day = work_.front().day;
      }
      // The days before the first stored one hold no record, so the year's revenue before it is
      // what the rebuild from its first day starts from.
      tax_.emplace(settings, connection, first_day);
      return {};
    });
    if (!planned || every_day) return planned;
    return plan_product_days();
  }

  // The days each product reached has records on, as many products a hold as a step writes.
  std::expected<void, sqlite::Error> plan_product_days() {
    std::map<std::string, std::vector<std::int64_t>> by_day;
    auto product = reach_.products.begin();
    while (product != reach_.products.end()) {
      auto read = database_.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
        const std::size_t products = std::max<std::size_t>(limits_.budget / rows_per_record, 1);
        for (std::size_t n = 0; n < products && product != reach_.products.end(); ++n, ++product) {
          auto days = read_product_days(connection, product->first, product->second);
          if (!days) return std::unexpected(days.error());
          for (const std::string& day : *days) by_day[day].push_back(product->first);
        }
        return {};
      });
      if (!read) return read;
    }
    for (auto& [day, products] : by_day) work_.push_back({day, std::move(products)});
    return {};
  }

  // The products of the day's records that the run writes, ascending as the records come.
  std::vector<std::int64_t> written_products(const std::vector<PnlSourceRow>& records, const DayWork& work) const {
    std::vector<std::int64_t> products;
    for (const PnlSourceRow& record : records) {
      if (reach_.every_product || std::ranges::binary_search(work.products, record.nm_id)) {
        products.push_back(record.nm_id);
      }
    }
    return products;
  }

  // Days in order while the budget lasts, each day's products written as far as it reaches; a day
  // left part-written goes on in the next step. At least one product a step.
  std::expected<void, sqlite::Error> step(sqlite::Connection& connection) {
    std::size_t spent = 0;
    while (next_ < work_.size() && (spent == 0 || spent + rows_per_record <= limits_.budget)) {
      const DayWork& work = work_[next_];
      auto built = build_pnl_day(connection, work.day, lookups_, *tax_);
      if (!built) return std::unexpected(built.error());
      spent += built->records.size();
      const std::vector<std::int64_t> products = written_products(built->records, work);
      const std::size_t first = std::min(batch_start_, products.size());
      const std::size_t room = spent < limits_.budget ? (limits_.budget - spent) / rows_per_record : 0;
      const std::span<const std::int64_t> batch =
          std::span(products).subspan(first, std::min(std::max<std::size_t>(room, 1), products.size() - first));
      if (!batch.empty()) {
        if (auto replaced = replace_rows(connection, work.day, batch, first == 0, built->rows); !replaced) {
          return replaced;
        }
        spent += batch.size() * rows_per_record;
      }
      batch_start_ = first + batch.size();
      if (batch_start_ < products.size()) return {};
      batch_start_ = 0;
      ++next_;
    }
    return {};
  }

  // The rows of the batch's products, and with the day's first batch its account-level rows, in
  // place of what they had.
  std::expected<void, sqlite::Error> replace_rows(sqlite::Connection& connection, const std::string& day,
                                                  std::span<const std::int64_t> batch, bool with_account,
                                                  const std::vector<NormalizedMetricRow>& rows) {
    const auto written = [&](std::int64_t product) {
      return product == 0 ? with_account : std::ranges::binary_search(batch, product);
    };
    std::vector<std::int64_t> replaced(batch.begin(), batch.end());
    if (with_account) replaced.push_back(0);
    auto change = MetricRowsChange::begin(connection);
    if (!change) return std::unexpected(change.error());
    for (const std::int64_t product : replaced) {
      auto deleted = change->erase({.date_from = day, .date_to = day, .product = product, .source = "fin_report"});
      if (!deleted) return std::unexpected(deleted.error());
    }
    std::vector<NormalizedMetricRow> kept;
    for (const NormalizedMetricRow& row : rows) {
      if (written(row.product_id)) kept.push_back(row);
    }
    if (auto inserted = change->upsert(kept); !inserted) return inserted;
    if (auto committed = change->commit(); !committed) return committed;
    written_.rows += kept.size();
    if (!written_.days) written_.days = PnlDaySpan{day, day};
    written_.days->second = day;
    return {};
  }

  db::Database& database_;
  const CostPriceReach& reach_;
  const PnlStepLimits& limits_;
  const PnlLastStepWrite& with_last_;
  PnlLookups lookups_;
  std::optional<PnlTax> tax_;
  std::vector<DayWork> work_;
  std::size_t next_ = 0;         // the day in work_ that the next step begins with
  std::size_t batch_start_ = 0;  // of that day's written products
  PnlStepsWritten written_;
  std::optional<db::WalCheckpointer> checkpointer_;  // none when the connection checkpoints by itself
  int wal_frames_ = 0;                               // in the write-ahead log after the last step's commit
};

}  // namespace

std::expected<PnlStepsWritten, sqlite::Error> recompute_pnl_in_steps(db::Database& database,
                                                                     const CostPriceReach& reach,
                                                                     const PnlStepLimits& limits,
                                                                     const PnlLastStepWrite& with_last) {
  return StepRun(database, reach, limits, with_last).run();
}

}  // namespace quillon::analytics
