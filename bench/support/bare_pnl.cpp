/*
 * Recomputes daily profit-and-loss metrics from report rows and upserts them into
 * normalized_metrics. Both public functions open one transaction, load the run-wide cost prices
 * and tax rate, then go day by day: read the day's records, refill the per-day maps in the shared
 * Lookups, and let write_day turn each record into metric rows through Writer. The full run clears
 * its date range first, while the product run deletes only the rows it is about to replace. Every
 * statement is finalized before the transaction helper commits and closes the connection.
 */
#include "bench/support/bare_pnl.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/analytics/pnl/pnl_aggregate.h"

namespace quillon::bench {
namespace {

// The aggregate's columns, in the query's order.
enum Column {
  // The enumerators double as SQLite column indexes and as indexes into Record::sums, so a change
  // in the query's select list has to be mirrored here in the same place.
  day_column, nm_column, name_column, sales_amount, returns_amount, sales_qty, returns_qty, ppvz_sales,
  ppvz_returns, logistics_direct, logistics_reverse, rebill, acquiring_sales, acquiring_returns, storage_total,
  acceptance_total, penalty, compensation, deduction, commission_sales, commission_returns, ra_sales, ra_returns,
  vw_sales, vw_returns, vwn_sales, vwn_returns, reward_sales, reward_returns, column_count
};

struct Record {
  std::string day;
  std::int64_t nm_id = 0;
  std::string name;
  // Indexed by Column directly; the slots of the day, id and name columns are never filled and
  // stay 0, which saves an offset on each access.
  std::array<double, column_count> sums{};
};

struct DayKeyHash {
  std::size_t operator()(const std::pair<std::string, std::int64_t>& key) const {
    return std::hash<std::string>{}(key.first) ^ static_cast<std::size_t>(key.second);
  }
};
using DayValues = std::unordered_map<std::pair<std::string, std::int64_t>, double, DayKeyHash>;

// Two lifetimes share this struct: costs and tax_rate are read once per run, while the other maps
// are cleared and refilled for each day.
struct Lookups {
  std::unordered_map<std::string, double> storage_by_day;
  // The prices of a product stay in ascending date order because the query that fills them sorts;
  // unit_cost depends on that.
  std::unordered_map<std::int64_t, std::vector<std::pair<std::string, double>>> costs;
  DayValues ad_spend, storage_detail, acceptance_detail;
  std::unordered_map<std::string, double> ad_by_day, detail_by_day;
  // A fraction, not a percentage: a stored 6 becomes 0.06. It stays 0 when the constant has no
  // row, and then no tax is charged.
  double tax_rate = 0;
};

sqlite3_stmt* prepared(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
  return statement;
}

// SQLite returns a null pointer for a NULL column, and a std::string must not be built from one,
// so NULL becomes an empty string.
std::string text_of(sqlite3_stmt* statement, int column) {
  const auto* text = sqlite3_column_text(statement, column);
  return text ? reinterpret_cast<const char*>(text) : "";
}

// Steps `sql` with up to four text parameters, calling `row(statement)` per row.
template <class Row>
void each_row(sqlite3* db, std::string_view sql, std::vector<std::string> params, Row row) {
  // The parameters are taken by value and live until this function returns, past the finalize,
  // which is what lets them be bound as SQLITE_STATIC without a copy.
  sqlite3_stmt* statement = prepared(db, sql);
  for (std::size_t i = 0; i < params.size(); ++i) {
    // SQLite numbers parameters from 1, so params[0] goes to ?1.
    sqlite3_bind_text(statement, static_cast<int>(i) + 1, params[i].data(), static_cast<int>(params[i].size()),
                      SQLITE_STATIC);
  }
  while (sqlite3_step(statement) == SQLITE_ROW) row(statement);
  sqlite3_finalize(statement);
}

// Expects the columns day, product and value. The queries give one row per day and product, so
// plain assignment suffices for `values`, while the day total has to be accumulated over the
// products.
void read_day_values(sqlite3* db, std::string_view sql, std::vector<std::string> params, DayValues& values,
                     std::unordered_map<std::string, double>* by_day) {
  each_row(db, sql, std::move(params), [&](sqlite3_stmt* row) {
    const double value = sqlite3_column_double(row, 2);
    std::string day = text_of(row, 0);
    // Must come before the next statement, which moves `day` into the key.
    if (by_day) (*by_day)[day] += value;
    values[{std::move(day), sqlite3_column_int64(row, 1)}] = value;
  });
}

// The day's lookups beside the run's cost prices and tax rate.
void read_day_lookups(sqlite3* db, const std::string& day, Lookups& lookups) {
  // Only the per-day maps are emptied; the cost prices and the tax rate have to survive from one
  // day to the next.
  lookups.storage_by_day.clear();
  lookups.ad_spend.clear();
  lookups.storage_detail.clear();
  lookups.acceptance_detail.clear();
  lookups.ad_by_day.clear();
  lookups.detail_by_day.clear();
  // An aggregate without GROUP BY gives one row even when nothing matches. The HAVING clause drops
  // that row, so a day without storage fees gets no map entry and value_or reads it as 0.
  each_row(db,
           "SELECT SUM(storage_fee) FROM financial_reports WHERE report_type = 1 AND supplier_oper_name = 'Хранение' "
           "AND rr_dt >= ?1 AND rr_dt < ?2 AND substr(rr_dt, 1, 10) = ?1 HAVING count(*) > 0",
           {day, analytics::day_end(day)},
           [&](sqlite3_stmt* row) { lookups.storage_by_day[day] = sqlite3_column_double(row, 0); });
  // The day total covers every advertised product, also those without a report record that day;
  // write_day books that difference at account level.
  read_day_values(db, "SELECT date, nm_id, SUM(sum) FROM campaign_stats WHERE date = ?1 GROUP BY date, nm_id", {day},
                  lookups.ad_spend, &lookups.ad_by_day);
  // Binding follows the parameter numbers, not their order in the text: the day is ?1 although it
  // appears last.
  constexpr std::string_view detail_sql =
      "SELECT date, product_id, value FROM normalized_metrics WHERE metric = ?2 AND source = ?3 AND date = ?1";
  read_day_values(db, detail_sql, {day, "хранение_детализация_руб", "api_storage"}, lookups.storage_detail,
                  &lookups.detail_by_day);
  // No day total is kept here, as acceptance is taken per product and never shared out.
  read_day_values(db, detail_sql, {day, "приёмка_детализация_руб", "api_acceptance"}, lookups.acceptance_detail,
                  nullptr);
}

Lookups read_run_lookups(sqlite3* db) {
  Lookups lookups;
  // The sort by date within a product is what unit_cost's early break relies on.
  each_row(db, "SELECT nm_id, date, value FROM product_attributes WHERE attribute_key = 'cost_price' ORDER BY nm_id, date",
           {}, [&](sqlite3_stmt* row) {
             lookups.costs[sqlite3_column_int64(row, 0)].emplace_back(text_of(row, 1), sqlite3_column_double(row, 2));
           });
  each_row(db, "SELECT value FROM global_constants WHERE key = 'Налог'", {},
           [&](sqlite3_stmt* row) { lookups.tax_rate = sqlite3_column_double(row, 0) / 100.0; });
  return lookups;
}

double value_or(const std::unordered_map<std::string, double>& values, const std::string& day) {
  const auto found = values.find(day);
  return found == values.end() ? 0 : found->second;
}

// Takes the last price dated on or before the record's day, comparing dates as text. With 100 from
// 2024-01-01 and 120 from 2024-02-01, the day 2024-01-15 gets 100. A day before the first price,
// such as 2023-12-20, leaves the cost at 0 and falls back to the earliest price, 100; a price of 0
// in force falls back the same way. A product without prices costs 0.
double unit_cost(const Lookups& lookups, const Record& record) {
  const auto found = lookups.costs.find(record.nm_id);
  if (found == lookups.costs.end() || found->second.empty()) return 0;
  double cost = 0;
  for (const auto& [date, value] : found->second) {
    if (date > record.day) break;
    cost = value;
  }
  return cost == 0 ? found->second.front().second : cost;
}

// Rounds to one decimal: 1 of 3 gives 333.3, rounded to 333, then 33.3. Revenue of zero or less
// yields 0, which avoids a division by zero and percentages with a reversed sign.
double percent(double part, double revenue) { return revenue <= 0 ? 0 : std::round(part / revenue * 1000) / 10; }

// Names and units pair by position with the `values` array in write_day, so an entry inserted or
// moved here must move there too, along with the two indexes below.
constexpr std::array<std::pair<const char*, const char*>, 30> metrics{{
    {"выкупы_руб", "руб"}, {"выкупы_шт", "шт"}, {"к_оплате_руб", "руб"}, {"возвраты_руб", "руб"},
    {"возвраты_шт", "шт"}, {"логистика_прямая_руб", "руб"}, {"логистика_обратная_руб", "руб"},
    {"логистика_общая_руб", "руб"}, {"возмещение_логистики_руб", "руб"}, {"комиссия_факт_руб", "руб"},
    {"спп_руб", "руб"}, {"вознаграждение_вв_руб", "руб"}, {"ндс_вв_руб", "руб"}, {"эквайринг_руб", "руб"},
    {"возмещение_пвз_руб", "руб"}, {"прочие_удержания_руб", "руб"}, {"хранение_руб", "руб"}, {"приёмка_руб", "руб"},
    {"штрафы_руб", "руб"}, {"компенсации_руб", "руб"}, {"удержания_руб", "руб"}, {"себестоимость_товара_руб", "руб"},
    {"налог_руб", "руб"}, {"затраты_рекламу_руб", "руб"}, {"валовая_прибыль_руб", "руб"},
    {"чистая_прибыль_руб", "руб"}, {"прибыль_на_единицу_руб", "руб"},
    {"маржинальность_валовая_(без рекламы)_pct", "%"}, {"рентабельность_чистая_(чистая, с учетом рекламы)_pct", "%"},
    {"drr_к_заказам_pct", "%"},
}};
// Positions in `metrics` of the two amounts that also get account-level rows; they count from 0.
constexpr int storage_metric = 16;
constexpr int ad_metric = 23;

// Owns one prepared upsert that is reused for every row. It has to be destroyed before the
// connection closes, which holds because it is a local of the work run inside the transaction.
class Writer {
 public:
  // The conflict key leaves out the source, so a row another source wrote for the same day,
  // product and metric is overwritten and becomes a 'fin_report' row. ON CONFLICT needs a unique
  // index on exactly these three columns.
  explicit Writer(sqlite3* db)
      : upsert_(prepared(db,
                         "INSERT INTO normalized_metrics (date, product_id, product_name, metric, value, unit, source) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'fin_report') ON CONFLICT(date, product_id, metric) DO UPDATE "
                         "SET product_name = excluded.product_name, value = excluded.value, unit = excluded.unit, "
                         "source = excluded.source")) {}
  ~Writer() { sqlite3_finalize(upsert_); }

  // The texts are bound without a copy, which works because the step happens before the caller's
  // strings can go away.
  void write(const std::string& day, std::int64_t product, const std::string& name, const char* metric, double value,
             const char* unit) {
    sqlite3_bind_text(upsert_, 1, day.data(), static_cast<int>(day.size()), SQLITE_STATIC);
    sqlite3_bind_int64(upsert_, 2, product);
    sqlite3_bind_text(upsert_, 3, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    sqlite3_bind_text(upsert_, 4, metric, -1, SQLITE_STATIC);
    sqlite3_bind_double(upsert_, 5, value);
    sqlite3_bind_text(upsert_, 6, unit, -1, SQLITE_STATIC);
    sqlite3_step(upsert_);
    // A stepped statement must be reset before new values can be bound; the next write depends on
    // it.
    sqlite3_reset(upsert_);
    ++rows;
  }

  // Counts upserts, so a row that replaces an existing one counts like a new one, and
  // account-level rows are included.
  std::size_t rows = 0;

 private:
  sqlite3_stmt* upsert_;
};

// Removes one product's rows of one day; product 0 stands for the account-level rows. The caller
// owns the statement, which is reset here for its next use.
void chosen_deletion(sqlite3_stmt* deletion, const std::string& day, std::int64_t product) {
  sqlite3_bind_text(deletion, 1, day.data(), static_cast<int>(day.size()), SQLITE_STATIC);
  sqlite3_bind_int64(deletion, 2, product);
  sqlite3_step(deletion);
  sqlite3_reset(deletion);
}

// The 30 rows of each record of one day whose product `written` takes, then the day's
// account-level rows.
template <class Written>
void write_day(const std::vector<Record>& records, const Lookups& lookups, Writer& writer, Written written) {
  // Needs at least one record, and all of them from the same day, since the first one's day is
  // used for every row written.
  const std::string& day = records.front().day;
  const double day_storage = value_or(lookups.storage_by_day, day);
  const double day_detail = value_or(lookups.detail_by_day, day);
  // Day totals are summed over all records before any row is written, because the tax formula
  // below refers to them.
  double day_realization = 0;
  for (const Record& record : records) day_realization += record.sums[ra_sales] - record.sums[ra_returns];
  // The floor keeps the later division by this total away from zero on days when returns cancel or
  // exceed sales.
  day_realization = std::max(day_realization, 0.01);
  double ad_attributed = 0;
  double storage_attributed = 0;
  for (const Record& record : records) {
    const auto& v = record.sums;
    const auto key = std::pair{record.day, record.nm_id};
    const double r = v[sales_amount] - v[returns_amount];
    const double ra = v[ra_sales] - v[ra_returns];
    const double q = v[sales_qty] - v[returns_qty];
    const double p = v[ppvz_sales] - v[ppvz_returns];
    const double l = v[logistics_direct] + v[logistics_reverse];
    // The part of net revenue that is not paid out: 1000 of revenue with 800 payable leaves 200.
    const double k = r - p;
    const double vw = v[vw_sales] - v[vw_returns];
    const double vwn = v[vwn_sales] - v[vwn_returns];
    const double acq = v[acquiring_sales] - v[acquiring_returns];
    const double rw = v[reward_sales] - v[reward_returns];
    // Goods cost is charged on net units and never goes negative: on a day with more returns than
    // sales it is 0.
    const double c = unit_cost(lookups, record) * std::max(q, 0.0);
    const auto ad = lookups.ad_spend.find(key);
    const double a = ad == lookups.ad_spend.end() ? 0 : ad->second;
    double s = 0;
    // Shares the day's storage fee in proportion to the detailed figures: a fee of 300 with
    // details totalling 200 gives a product with a detail of 50 a share of 75. Without details the
    // fee is split evenly, so four records get 75 each.
    if (day_storage > 0) {
      const auto detail = lookups.storage_detail.find(key);
      s = day_detail > 0 ? day_storage * ((detail == lookups.storage_detail.end() ? 0 : detail->second) / day_detail)
                         : day_storage / static_cast<double>(records.size());
    }
    const auto acceptance = lookups.acceptance_detail.find(key);
    // A detailed acceptance figure replaces the aggregate's whenever a row exists, even if its
    // value is 0.
    const double acc = acceptance == lookups.acceptance_detail.end() ? v[acceptance_total] : acceptance->second;
    // The day's tax times the product's share of realization. With 4000 for the day, a rate of
    // 0.06 and 1000 for the product it is 240 * 0.25 = 60. Products with no positive realization
    // pay none.
    const double t = ra <= 0 ? 0 : day_realization * lookups.tax_rate * (ra / day_realization);
    // As k is r - p, r - k is simply the payable amount p; the remaining costs come off that and
    // compensation is added back.
    const double g = r - k - c - l - s - acc - v[penalty] - v[deduction] + v[compensation];
    const double n = g - a - t;
    // The order must match `metrics` entry for entry. Profit per unit is 0 when no net units were
    // sold, which avoids dividing by zero.
    const std::array<double, 30> values{r, std::max(q, 0.0), p, v[returns_amount], v[returns_qty],
                                        v[logistics_direct], v[logistics_reverse], l, v[rebill], k, r - ra, vw, vwn,
                                        acq, rw, k - vw - vwn - acq + rw, s, acc, v[penalty], v[compensation],
                                        v[deduction], c, t, a, g, n, q > 0 ? n / q : 0, percent(g, r), percent(n, r),
                                        percent(a, r)};
    // A product that is not chosen fails the condition at once and writes nothing, but its shares
    // still enter the sums below.
    for (std::size_t i = 0; written(record.nm_id) && i < values.size(); ++i) {
      writer.write(day, record.nm_id, record.name, metrics[i].first, values[i], metrics[i].second);
    }
    // Added for every record, chosen or not; otherwise a run for a few products would book the
    // others' advertising and storage as unattributed.
    ad_attributed += a;
    storage_attributed += s;
  }
  // Account-level rows use product 0 and an empty name. They hold what no record took: advertising
  // of 500 with 420 attributed leaves a row of 80. Differences up to 0.01 count as rounding and
  // get no row.
  const std::string account;
  const double ad_total = value_or(lookups.ad_by_day, day);
  if (ad_total > 0 && std::abs(ad_total - ad_attributed) > 0.01) {
    writer.write(day, 0, account, metrics[ad_metric].first, ad_total - ad_attributed, "руб");
  }
  if (day_storage > 0 && std::abs(day_storage - storage_attributed) > 0.01) {
    writer.write(day, 0, account, metrics[storage_metric].first, day_storage - storage_attributed, "руб");
  }
}

std::vector<Record> read_day_records(sqlite3* db, const std::string& day) {
  std::vector<Record> records;
  each_row(db, analytics::pnl_day_sql, {day, analytics::day_end(day)}, [&](sqlite3_stmt* row) {
    Record record{text_of(row, day_column), sqlite3_column_int64(row, nm_column), text_of(row, name_column), {}};
    // Starts at the first amount, since the three leading columns were already read into their own
    // fields; NULL sums read as 0.
    for (int column = sales_amount; column < column_count; ++column) {
      record.sums[column] = sqlite3_column_double(row, column);
    }
    records.push_back(std::move(record));
  });
  return records;
}

// Collects the whole result and finalizes the query before returning, so callers can write to the
// tables while looping over the list.
std::vector<std::string> texts_of(sqlite3* db, std::string_view sql, std::vector<std::string> params) {
  std::vector<std::string> texts;
  each_row(db, sql, std::move(params), [&](sqlite3_stmt* row) { texts.push_back(text_of(row, 0)); });
  return texts;
}

// Runs `work(db)` in one transaction on a connection of its own.
std::size_t in_transaction(const std::filesystem::path& database, auto&& work) {
  sqlite3* db = nullptr;
  // Without the create flag, a missing database file is not made.
  sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  // Set before BEGIN so that taking the lock can wait up to five seconds for another writer.
  sqlite3_busy_timeout(db, 5000);
  // Takes the write lock at the start, so the reads and writes of `work` see one state and need no
  // lock upgrade midway.
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  const std::size_t rows = work(db);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  // sqlite3_close refuses while statements are open, so `work` must have finalized all of its own
  // by now.
  sqlite3_close(db);
  return rows;
}

}  // namespace

std::size_t bare_pnl_materialize(const std::filesystem::path& database, const std::string& from,
                                 const std::string& to) {
  return in_transaction(database, [&](sqlite3* db) {
    // The upsert alone would leave old rows for products or days that no longer occur. The source
    // filter spares the storage and acceptance details, which live in the same table and are read
    // later.
    each_row(db, "DELETE FROM normalized_metrics WHERE source = 'fin_report' AND date >= ?1 AND date <= ?2",
             {from, to}, [](sqlite3_stmt*) {});
    Lookups lookups = read_run_lookups(db);
    Writer writer(db);
    for (const std::string& day : texts_of(db,
                                           "SELECT DISTINCT substr(rr_dt, 1, 10) AS day FROM financial_reports "
                                           "WHERE rr_dt >= ?1 AND rr_dt < ?2 AND day >= ?1 AND day <= ?3 ORDER BY day",
                                           {from, analytics::day_end(to), to})) {
      const std::vector<Record> records = read_day_records(db, day);
      // The aggregate may give no record for a day that has report rows, and write_day reads the
      // first record.
      if (records.empty()) continue;
      read_day_lookups(db, day, lookups);
      write_day(records, lookups, writer, [](std::int64_t) { return true; });
    }
    return writer.rows;
  });
}

std::size_t bare_pnl_products(const std::filesystem::path& database,
                              const std::map<std::int64_t, std::string>& products) {
  return in_transaction(database, [&](sqlite3* db) {
    // Grouping by day lets each day be read once however many products share it: product 1 on days
    // A and B and product 2 on day B give A with {1} and B with {1, 2}.
    std::map<std::string, std::set<std::int64_t>> by_day;
    for (const auto& [nm_id, from] : products) {
      for (std::string& day :
           texts_of(db,
                    "SELECT DISTINCT substr(rr_dt, 1, 10) AS day FROM financial_reports WHERE nm_id = ?1 "
                    "AND report_type = 1 AND rr_dt >= ?2 AND day >= ?2 AND day != '' ORDER BY day",
                    {std::to_string(nm_id), from})) {
        by_day[std::move(day)].insert(nm_id);
      }
    }
    Lookups lookups = read_run_lookups(db);
    Writer writer(db);
    sqlite3_stmt* deletion =
        prepared(db, "DELETE FROM normalized_metrics WHERE source = 'fin_report' AND date = ?1 AND product_id = ?2");
    for (const auto& [day, chosen] : by_day) {
      const std::vector<Record> records = read_day_records(db, day);
      read_day_lookups(db, day, lookups);
      // The account-level rows go too, because write_day writes them only when a difference
      // remains; an old one would otherwise stay.
      chosen_deletion(deletion, day, 0);
      for (const std::int64_t product : chosen) chosen_deletion(deletion, day, product);
      // All the day's records are passed, as the storage split and account-level leftovers need
      // the whole day; the predicate only limits which rows are written.
      write_day(records, lookups, writer, [&](std::int64_t nm_id) { return chosen.contains(nm_id); });
    }
    sqlite3_finalize(deletion);
    return writer.rows;
  });
}

}  // namespace quillon::bench
