// The dashboard's sums over a year of a seller with 1,000 products, its whole vault
// (bench/support/seller_vault.h: the one SELLER_VAULT_HOME names, else made once per run in a
// temporary folder; about 8.5 million metric rows, those of the synchronisations' stock reports,
// profit and loss, storage and advertising over its orders and sales):
// - the start's build of the kept sums, from none, as a vault of an earlier version has them
//   (`build_s`, and `build_cpu_s` of CPU; aim at most 60 s);
// - each read of a period that ends on the last stored day (a week, 30 days, 91 days, 365 days, and
//   one product's year) beside the bare GROUP BY of the rows through the bare SQLite API
//   (`bare_ms`, `bare_over_read`), with the size of its answer (`answer_kib`; of the dashboard's day
//   series, its JSON as the page receives it); the aim is at most 300 ms and 1 MB a read;
// - a one-day synchronisation's writes of the metric rows (the stock report's rows, then the day's
//   profit and loss in place of what it had) with the kept sums, as the writers write them now
//   (a day's profit and loss upserted where it stands, then what it did not write deleted), beside
//   the statements a synchronisation ran before the sums were kept (the day's profit and loss
//   deleted, then upserted) (`with_over_without` of the mean times, aim at most 1.1;
//   `median_with_over_without` of the medians and `cpu_with_over_without` of the process's CPU time
//   beside it), for a new day and for the last day written again with other values; each write
//   starts from an empty write-ahead log and its time holds the checkpoint of its own pages, and
//   runs 41 times beside the other, as one write's time varies by a tenth and more with the disk.
//   Each write leaves the vault as it found it.
// Run under `taskset -c 0,1`.

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app/analytics/reads/dashboard/day_series.h"
#include "app/analytics/store/metric_sums/rows_change.h"
#include "app/analytics/store/metric_sums/sums_reads.h"
#include "app/analytics/store/normalized_metrics.h"
#include "app/startup/metric_sums_start.h"
#include "bench/support/bare_read.h"
#include "bench/support/seller_vault.h"
#include "bench/support/timing.h"
#include "core/json/json.h"
#include "core/sqlite/record_params.h"
#include "core/sqlite/transaction.h"
#include "core/time/calendar_day.h"

namespace quillon::app {
namespace {

using market::NormalizedMetricRow;

struct SellerYear {
  std::optional<bench::SellerVault> seller;
  bench::GeneratedVault* vault = nullptr;
  std::string error;
  double build_seconds = 0;
  double build_cpu_seconds = 0;  // of the process, which builds alone then
  std::int64_t rows = 0;
  std::string last_day;
  std::vector<std::pair<std::int64_t, std::string>> products;  // the catalogue, by id
  std::int64_t product = 0;  // the one a product's year reads: the middle one of the catalogue
};

// The kept sums built anew from none, as the start of a vault of an earlier version builds them.
void build_sums_from_none(SellerYear& made) {
  db::Database& database = *made.vault->database();
  if (auto cleared = database.with_connection([](sqlite::Connection& connection) {
        return connection.execute_batch("DELETE FROM metric_sums_state;");
      });
      !cleared) {
    made.error = cleared.error().message;
    return;
  }
  MetricSumsStart built;
  const std::clock_t cpu_before = std::clock();
  made.build_seconds = bench::seconds_of([&] { built = keep_metric_sums_at_start(database); });
  made.build_cpu_seconds = static_cast<double>(std::clock() - cpu_before) / CLOCKS_PER_SEC;
  if (built.error) made.error = *built.error;
}

// The vault made (or found) and its sums built, once per run.
void make_seller_year(SellerYear& made) {
  made.seller.emplace();
  made.vault = &made.seller->vault();
  if (!made.vault->error().empty()) {
    made.error = made.vault->error();
    return;
  }
  build_sums_from_none(made);
  (void)made.vault->database()->with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    made.rows = connection.query_one("SELECT count(*) FROM normalized_metrics", {}, sqlite::first_column<std::int64_t>)
                    .value_or(0);
    made.last_day = connection.query_one("SELECT max(date) FROM normalized_metrics", {},
                                         sqlite::first_column<std::string>)
                        .value_or("");
    made.products = connection
                        .query_rows("SELECT nm_id, product_name FROM known_skus ORDER BY nm_id", {},
                                    [](const sqlite::Row& row) -> std::expected<std::pair<std::int64_t, std::string>, sqlite::Error> {
                                      auto id = row.get<std::int64_t>(0);
                                      auto name = row.get<std::string>(1);
                                      if (!id) return std::unexpected(id.error());
                                      if (!name) return std::unexpected(name.error());
                                      return std::pair{*id, std::move(*name)};
                                    })
                        .value_or(std::vector<std::pair<std::int64_t, std::string>>{});
    if (!made.products.empty()) made.product = made.products[made.products.size() / 2].first;
    return {};
  });
}

SellerYear& seller_year() {
  static SellerYear year;
  static const bool made = (make_seller_year(year), true);
  (void)made;
  return year;
}

std::string days_before(const std::string& day, int days) {
  return time::format_day(*time::parse_day(day) - std::chrono::days{days});
}

struct Period {
  const char* name;
  int days;
  bool one_product;
};
constexpr Period periods[] = {
    {"week", 7, false}, {"month", 30, false}, {"quarter", 91, false}, {"year", 365, false}, {"product_year", 365, true},
};

constexpr std::string_view bare_row_sums = "sum(value), sum(abs(value)), sum(value * value), count(*)";
constexpr std::string_view bare_parts =
    "WITH pairs(weight_metric, value_metric) AS (VALUES "
    "('выкупы_руб', 'маржинальность_валовая_(без рекламы)_pct'), "
    "('выкупы_руб', 'рентабельность_чистая_(чистая, с учетом рекламы)_pct'), "
    "('выкупы_руб', 'drr_к_заказам_pct'), ('выкупы_руб', 'drr_к_выкупам_pct'), ('заказы_руб', 'drr_к_заказам_pct')), "
    "parts AS (SELECT w.date, w.product_id, p.weight_metric, p.value_metric, w.value AS weight, x.value AS value "
    "FROM pairs p JOIN normalized_metrics w ON w.metric = p.weight_metric AND w.value > 0 "
    "JOIN normalized_metrics x ON x.date = w.date AND x.product_id = w.product_id AND x.metric = p.value_metric "
    "AND x.value <> 0 WHERE w.date >= ?1 AND w.date <= ?2{}) ";

// The bytes an answer holds: its elements and the texts that do not fit in them.
template <class Element>
std::size_t answer_bytes(const std::vector<Element>& answer, auto texts_of) {
  std::size_t bytes = answer.capacity() * sizeof(Element);
  for (const Element& element : answer) {
    for (const std::string* text : texts_of(element)) {
      if (text->capacity() > 15) bytes += text->capacity() + 1;
    }
  }
  return bytes;
}

struct Read {
  const char* name;
  bool takes_product;
  // Answers its size in bytes; 0 when it failed.
  std::size_t (*run)(sqlite::Connection&, const std::string&, const std::string&, std::optional<std::int64_t>);
  std::string (*bare_sql)(bool with_product);
};

template <class Answer, class Texts>
std::size_t size_of(std::expected<Answer, sqlite::Error> read, Texts texts) {
  if (!read) return 0;
  return answer_bytes(*read, texts);
}

const Read reads[] = {
    {"totals", true,
     [](sqlite::Connection& c, const std::string& from, const std::string& to, std::optional<std::int64_t> product) {
       return size_of(analytics::sum_metrics(c, from, to, product),
                      [](const auto& e) { return std::array{&e.metric}; });
     },
     [](bool product) {
       return fmt::format("SELECT metric, {} FROM normalized_metrics WHERE date >= ?1 AND date <= ?2{} GROUP BY metric",
                          bare_row_sums, product ? " AND product_id = ?3" : "");
     }},
    {"series", true,
     [](sqlite::Connection& c, const std::string& from, const std::string& to, std::optional<std::int64_t> product) {
       auto read = analytics::sum_metric_series(c, from, to, product);
       if (!read) return std::size_t{0};
       std::size_t bytes = answer_bytes(read->dates, [](const std::string& date) { return std::array{&date}; }) +
                           answer_bytes(read->metrics, [](const auto& metric) { return std::array{&metric.metric}; });
       for (const auto& metric : read->metrics) bytes += metric.days.capacity() * sizeof(analytics::Sums);
       return std::max<std::size_t>(bytes, 1);
     },
     [](bool product) {
       return fmt::format("SELECT date, metric, {} FROM normalized_metrics WHERE date >= ?1 AND date <= ?2{} "
                          "GROUP BY date, metric",
                          bare_row_sums, product ? " AND product_id = ?3" : "");
     }},
    {"dashboard_series", true,
     [](sqlite::Connection& c, const std::string& from, const std::string& to, std::optional<std::int64_t> product) {
       // As the dashboard's charts receive it: the JSON of the day series.
       auto read = analytics::read_day_series(c, from, to, product);
       if (!read) return std::size_t{0};
       auto answer = json::write(*read);
       return answer ? answer->size() : std::size_t{0};
     },
     [](bool product) {
       return fmt::format("SELECT date, metric, {} FROM normalized_metrics WHERE date >= ?1 AND date <= ?2{} "
                          "GROUP BY date, metric",
                          bare_row_sums, product ? " AND product_id = ?3" : "");
     }},
    {"products", false,
     [](sqlite::Connection& c, const std::string& from, const std::string& to, std::optional<std::int64_t>) {
       auto read = analytics::sum_metrics_by_product(c, from, to);
       if (!read) return std::size_t{0};
       return answer_bytes(read->cells, [](const auto&) { return std::array<const std::string*, 0>{}; }) +
              answer_bytes(read->metrics, [](const std::string& metric) { return std::array{&metric}; });
     },
     [](bool) {
       return std::string("SELECT product_id, metric, sum(value), count(*) FROM normalized_metrics "
                          "WHERE date >= ?1 AND date <= ?2 GROUP BY product_id, metric");
     }},
    {"weighted", true,
     [](sqlite::Connection& c, const std::string& from, const std::string& to, std::optional<std::int64_t> product) {
       return size_of(analytics::sum_weighted_pairs(c, from, to, product),
                      [](const auto& e) { return std::array{&e.weight_metric, &e.value_metric}; });
     },
     [](bool product) {
       return fmt::format(fmt::runtime(std::string(bare_parts) +
                                       "SELECT weight_metric, value_metric, sum(weight * value), sum(weight), count(*) "
                                       "FROM parts GROUP BY 1, 2"),
                          product ? " AND w.product_id = ?3" : "");
     }},
    {"weighted_days", true,
     [](sqlite::Connection& c, const std::string& from, const std::string& to, std::optional<std::int64_t> product) {
       return size_of(analytics::sum_weighted_pairs_by_day(c, from, to, product),
                      [](const auto& e) { return std::array{&e.date, &e.weight_metric, &e.value_metric}; });
     },
     [](bool product) {
       return fmt::format(fmt::runtime(std::string(bare_parts) +
                                       "SELECT date, weight_metric, value_metric, sum(weight * value), sum(weight), "
                                       "count(*) FROM parts GROUP BY 1, 2, 3"),
                          product ? " AND w.product_id = ?3" : "");
     }},
};

void BM_BuildAtStart(benchmark::State& state) {
  SellerYear& year = seller_year();
  if (!year.error.empty()) return state.SkipWithError(year.error.c_str());
  for (auto _ : state) state.SetIterationTime(year.build_seconds);
  state.counters["rows"] = static_cast<double>(year.rows);
  state.counters["build_s"] = year.build_seconds;
  state.counters["build_cpu_s"] = year.build_cpu_seconds;
  fmt::print("The start's build of the kept sums: {:.1f} s ({:.1f} s of CPU) for {} rows\n", year.build_seconds,
             year.build_cpu_seconds, year.rows);
}
BENCHMARK(BM_BuildAtStart)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// Arguments: the read, the period.
void BM_Read(benchmark::State& state) {
  SellerYear& year = seller_year();
  if (!year.error.empty()) return state.SkipWithError(year.error.c_str());
  const Read& read = reads[state.range(0)];
  const Period& period = periods[state.range(1)];
  if (period.one_product && !read.takes_product) return state.SkipWithError("no product form");
  const std::optional<std::int64_t> product = period.one_product ? std::optional(year.product) : std::nullopt;
  state.SetLabel(fmt::format("{} {}", read.name, period.name));
  const std::string from = days_before(year.last_day, period.days - 1);
  const std::string& to = year.last_day;
  std::vector<bench::BareParam> bare_params{from, to};
  if (product) bare_params.emplace_back(*product);
  const std::string bare_sql = read.bare_sql(product.has_value());
  std::size_t bytes = 0;
  double read_seconds = 0;
  double bare_seconds = 0;
  for (auto _ : state) {
    const double seconds = bench::seconds_of([&] {
      (void)year.vault->database()->with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
        bytes = read.run(connection, from, to, product);
        return {};
      });
    });
    if (bytes == 0) return state.SkipWithError("the read failed");
    read_seconds += seconds;
    state.SetIterationTime(seconds);
    bare_seconds += bench::seconds_of([&] { benchmark::DoNotOptimize(bench::bare_read(year.vault->bare(), bare_sql, bare_params)); });
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["read_ms"] = read_seconds / iterations * 1e3;
  state.counters["bare_ms"] = bare_seconds / iterations * 1e3;
  state.counters["bare_over_read"] = bare_seconds / read_seconds;
  state.counters["answer_kib"] = static_cast<double>(bytes) / 1024;
}
void read_arguments(benchmark::internal::Benchmark* benchmark) {
  for (std::int64_t read = 0; read < static_cast<std::int64_t>(std::size(reads)); ++read) {
    for (std::int64_t period = 0; period < static_cast<std::int64_t>(std::size(periods)); ++period) {
      if (periods[period].one_product && !reads[read].takes_product) continue;
      benchmark->Args({read, period});
    }
  }
}
BENCHMARK(BM_Read)->ArgNames({"read", "period"})->Apply(read_arguments)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A day's metric rows as a synchronisation writes them: the stock report's keys of every product of
// the catalogue (and the plan's of six in ten), the profit and loss's 30 keys of a quarter of them.
struct DayRows {
  std::vector<NormalizedMetricRow> stock;
  std::vector<NormalizedMetricRow> pnl;
};

DayRows new_day_rows(const std::string& day, const std::vector<std::pair<std::int64_t, std::string>>& products) {
  static constexpr const char* pnl_keys[] = {
      "выкупы_руб", "выкупы_шт", "к_оплате_руб", "возвраты_руб", "возвраты_шт", "логистика_прямая_руб",
      "логистика_обратная_руб", "логистика_общая_руб", "возмещение_логистики_руб", "комиссия_факт_руб", "спп_руб",
      "вознаграждение_вв_руб", "ндс_вв_руб", "эквайринг_руб", "возмещение_пвз_руб", "прочие_удержания_руб",
      "хранение_руб", "приёмка_руб", "штрафы_руб", "компенсации_руб", "удержания_руб", "себестоимость_товара_руб",
      "налог_руб", "затраты_рекламу_руб", "валовая_прибыль_руб", "чистая_прибыль_руб", "прибыль_на_единицу_руб",
      "маржинальность_валовая_(без рекламы)_pct", "рентабельность_чистая_(чистая, с учетом рекламы)_pct",
      "drr_к_заказам_pct"};
  DayRows rows;
  for (const auto& [product, name] : products) {
    const double value = static_cast<double>(product % 97) + 0.25;
    rows.stock.push_back({day, product, name, "заказы_шт", value, "шт", "api"});
    rows.stock.push_back({day, product, name, "заказы_руб", value * 310, "руб", "api"});
    rows.stock.push_back({day, product, name, "оборачиваемость_дн", value, "дн", "api"});
    if (product % 10 < 6) {
      rows.stock.push_back({day, product, name, "План заказов", value, "шт", "manual"});
      rows.stock.push_back({day, product, name, "отклонение_план_факт_pct", value - 40, "%", "calc"});
    }
    if (product % 4 != 0) continue;
    for (const char* key : pnl_keys) rows.pnl.push_back({day, product, name, key, value * 11, "руб", "fin_report"});
  }
  return rows;
}

// The last day's rows as they are, each value raised by `raise`.
DayRows stored_day_rows(db::Database& database, const std::string& day, double raise) {
  DayRows rows;
  (void)database.with_connection([&](sqlite::Connection& connection) {
    auto listed = analytics::list_normalized_metrics(connection, day, day, std::nullopt);
    for (auto& row : listed.value_or(std::vector<NormalizedMetricRow>{})) {
      row.value += raise;
      (row.source == "fin_report" ? rows.pnl : rows.stock).push_back(std::move(row));
    }
    return std::expected<void, sqlite::Error>{};
  });
  return rows;
}

// With the kept sums: the stock rows through the upsert, then the day's profit and loss in place of
// what it had, as its materialisation writes a day.
void write_with_sums(db::Database& database, const std::string& day, const DayRows& rows) {
  (void)analytics::insert_normalized_metric(database, rows.stock);
  (void)database.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    auto change = analytics::MetricRowsChange::begin(connection);
    if (!change) return std::unexpected(change.error());
    (void)change->replace({.date_from = day, .date_to = day, .source = "fin_report"}, rows.pnl);
    return change->commit();
  });
}

constexpr std::string_view bare_upsert_sql =
    "INSERT INTO normalized_metrics (date, product_id, product_name, metric, value, unit, source) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(date, product_id, metric) DO UPDATE SET "
    "product_name = excluded.product_name, value = excluded.value, unit = excluded.unit, source = excluded.source";

void bare_upsert(sqlite::Connection& connection, const std::vector<NormalizedMetricRow>& rows) {
  auto statement = connection.prepare(bare_upsert_sql);
  for (const NormalizedMetricRow& row : rows) {
    const auto params = sqlite::record_params(row);
    (void)statement->bind(std::span<const sqlite::Param>(params));
    (void)statement->run();
  }
}

// Without the kept sums, the statements a synchronisation ran before them, each write its own
// transaction as above: the stock rows upserted, the day's profit and loss deleted and upserted.
void write_without_sums(db::Database& database, const std::string& day, const DayRows& rows) {
  (void)database.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    {
      auto transaction = sqlite::Transaction::begin_deferred(connection);
      bare_upsert(connection, rows.stock);
      (void)transaction->commit();
    }
    auto transaction = sqlite::Transaction::begin_deferred(connection);
    (void)connection.execute("DELETE FROM normalized_metrics WHERE date >= ?1 AND date <= ?2 AND source = ?3",
                             {day, day, "fin_report"});
    bare_upsert(connection, rows.pnl);
    return transaction->commit();
  });
}

void remove_day(db::Database& database, const std::string& day, bool with_sums) {
  (void)database.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    if (!with_sums) return connection.execute_batch(fmt::format("DELETE FROM normalized_metrics WHERE date = '{}'", day));
    auto change = analytics::MetricRowsChange::begin(connection);
    if (!change) return std::unexpected(change.error());
    (void)change->erase({.date_from = day, .date_to = day});
    return change->commit();
  });
}

// Copies the write-ahead log into the file and empties it. Before a timed write, so that each
// starts from the same log, whatever the writes before it left there; at its end, so that each pays
// for copying its own pages once, wherever the automatic checkpoint would have fallen.
void copy_log_into_file(db::Database& database) {
  (void)database.with_connection(
      [](sqlite::Connection& connection) { return connection.execute_batch("PRAGMA wal_checkpoint(TRUNCATE)"); });
}

// Argument: 1 for a new day, 0 for the last day written again.
void BM_OneDaySyncWrite(benchmark::State& state) {
  SellerYear& year = seller_year();
  if (!year.error.empty()) return state.SkipWithError(year.error.c_str());
  db::Database& database = *year.vault->database();
  const bool new_day = state.range(0) == 1;
  const std::string day = new_day ? days_before(year.last_day, -1) : year.last_day;
  const DayRows rows = new_day ? new_day_rows(day, year.products) : stored_day_rows(database, day, 1.5);
  const DayRows restored = new_day ? DayRows{} : stored_day_rows(database, day, 0);
  // Each write leaves the vault as it found it: a new day is removed, the last day's values put back.
  const auto undo = [&](bool with_sums) {
    if (new_day) return remove_day(database, day, with_sums);
    with_sums ? write_with_sums(database, day, restored) : write_without_sums(database, day, restored);
  };
  // One write of each first, left out: a new day's first write takes the vault's free pages.
  write_with_sums(database, day, rows);
  undo(true);
  write_without_sums(database, day, rows);
  undo(false);
  // The order alternates, so that neither write always follows the other's undo.
  std::vector<double> with_times;
  std::vector<double> without_times;
  double with_cpu = 0;
  double without_cpu = 0;
  for (auto _ : state) {
    const auto timed = [&](bool with_sums) {
      copy_log_into_file(database);
      const std::clock_t cpu_before = std::clock();
      const double seconds = bench::seconds_of([&] {
        with_sums ? write_with_sums(database, day, rows) : write_without_sums(database, day, rows);
        copy_log_into_file(database);
      });
      (with_sums ? with_cpu : without_cpu) += static_cast<double>(std::clock() - cpu_before) / CLOCKS_PER_SEC;
      (with_sums ? with_times : without_times).push_back(seconds);
      undo(with_sums);
    };
    const bool with_first = with_times.size() % 2 == 0;
    timed(with_first);
    timed(!with_first);
    state.SetIterationTime(with_times.back());
  }
  const auto mean = [](const std::vector<double>& times) {
    double sum = 0;
    for (const double time : times) sum += time;
    return sum / static_cast<double>(times.size());
  };
  const auto median = [](std::vector<double> times) {
    std::ranges::sort(times);
    return times[times.size() / 2];
  };
  state.counters["rows"] = static_cast<double>(rows.stock.size() + rows.pnl.size());
  state.counters["with_ms"] = mean(with_times) * 1e3;
  state.counters["without_ms"] = mean(without_times) * 1e3;
  state.counters["with_over_without"] = mean(with_times) / mean(without_times);
  state.counters["median_with_over_without"] = median(with_times) / median(without_times);
  // Each write beside the other of its iteration, run right before or after it under the same load.
  std::vector<double> paired;
  for (std::size_t at = 0; at < with_times.size(); ++at) paired.push_back(with_times[at] / without_times[at]);
  state.counters["paired_median_with_over_without"] = median(paired);
  state.counters["cpu_with_over_without"] = with_cpu / without_cpu;
}
BENCHMARK(BM_OneDaySyncWrite)->ArgName("new_day")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(41);

}  // namespace
}  // namespace quillon::app

BENCHMARK_MAIN();
