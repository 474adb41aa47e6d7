#include "app/raw/materialize_classes.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <optional>
#include <unordered_set>
#include <utility>

#include "app/analytics/store/analytics_values.h"
#include "app/analytics/store/campaign_stats.h"
#include "app/analytics/store/financial_reports.h"
#include "app/analytics/store/order_writers.h"
#include "app/analytics/store/stocks_products.h"
#include "app/compliance/row_mapper.h"
#include "app/compliance/store/upserts.h"
#include "app/db/supplies.h"
#include "app/raw/order_days.h"
#include "app/raw/raw_to_db_mapper.h"
#include "app/sync_contract/raw_kinds.h"
#include "core/time/calendar_day.h"
#include "market/records/advertising/full_stats.h"
#include "market/records/analytics_data.h"
#include "market/records/compliance/antifraud.h"
#include "market/records/compliance/deduction.h"
#include "market/records/compliance/goods_labeling.h"
#include "market/records/compliance/measurement_penalty.h"
#include "market/records/compliance/warehouse_measurement.h"
#include "market/records/finance/detail_report_item.h"
#include "market/records/orders_item.h"
#include "market/records/stocks/stocks_products.h"
#include "market/records/supplies/supply.h"
#include "market/wb/transform/stock_analytics.h"
#include "vault/raw_store/raw_index.h"

namespace quillon::raw {
namespace {

template <class Record>
using StoredList = std::expected<std::vector<Record>, json::ReadError> (*)(std::string_view);
using Written = std::expected<std::uint64_t, ClassWriteError>;
using Step = ClassWriteError::Step;

ClassWriteError failed(sqlite::Error error, Step step = Step::upsert) {
  return ClassWriteError{step, {}, std::move(error.message)};
}

// Whether `kept` rows are written at `moment`.
bool due(std::size_t kept, WriteMoment moment) {
  return kept > 0 && (moment != WriteMoment::after_answer || kept >= batch_rows);
}

// What every collector holds beside its decoding: the rows kept, the class's day replacement, and
// the records without key of the answers kept since the last write and of the answers written.
template <class Collected>
class KeptRows : public ClassCollector {
 public:
  explicit KeptRows(DayReplacement days) : days_(std::move(days)) {}

  void drop_kept() final {
    collected_ = Collected{};
    kept_without_key_ = 0;
  }

  const std::set<std::string>& replaced_days() const final { return days_.days(); }

  std::uint64_t rows_without_key() const final { return written_without_key_; }

 protected:
  void kept_without_key(std::size_t count) { kept_without_key_ += count; }

  // A write's answer; a good one counts the records without key of the rows it wrote.
  Written counted(Written written) {
    if (written) written_without_key_ += std::exchange(kept_without_key_, 0);
    return written;
  }

  Collected collected_;
  DayReplacement days_;

 private:
  std::uint64_t kept_without_key_ = 0;
  std::uint64_t written_without_key_ = 0;
};

// Reads each answer with `read`, hands its records to `keep`, which answers how many gave no row for
// lacking their key, and what was kept to `write`, which empties the days of the rows it writes
// through the class's day replacement.
template <class Record, class Collected>
class RecordCollector final : public KeptRows<Collected> {
 public:
  using Keep = std::size_t (*)(std::vector<Record>& records, const StoredAnswer& answer, Collected& into);
  using Write = Written (*)(sqlite::Connection& connection, Collected& collected, DayReplacement& days,
                            std::int64_t seller, WriteMoment moment);

  RecordCollector(StoredList<Record> read, Keep keep, Write write, DayReplacement days)
      : KeptRows<Collected>(std::move(days)), read_(read), keep_(keep), write_(write) {}

  std::expected<void, json::ReadError> collect(const StoredAnswer& answer) override {
    auto records = read_(answer.body);
    if (!records) return std::unexpected(std::move(records.error()));
    this->kept_without_key(keep_(*records, answer, this->collected_));
    return {};
  }

  Written write(sqlite::Connection& connection, std::int64_t seller, WriteMoment moment) override {
    return this->counted(write_(connection, this->collected_, this->days_, seller, moment));
  }

 private:
  StoredList<Record> read_;
  Keep keep_;
  Write write_;
};

template <class Record, class Collected>
std::unique_ptr<ClassCollector> collector(StoredList<Record> read,
                                          typename RecordCollector<Record, Collected>::Keep keep,
                                          typename RecordCollector<Record, Collected>::Write write,
                                          DayReplacement days) {
  return std::make_unique<RecordCollector<Record, Collected>>(read, keep, write, std::move(days));
}

// Lets go of the rows of the kept days, then empties the days of the others that are not emptied yet.
template <class Row, std::string Row::*day>
std::expected<void, ClassWriteError> empty_row_days(sqlite::Connection& connection, std::vector<Row>& rows,
                                                   DayReplacement& days, std::int64_t seller,
                                                   const DeletedRow& deleted = {}) {
  const auto day_of = [](const Row& row) -> std::string_view { return row.*day; };
  days.drop_rows_of_kept_days(rows, day_of);
  auto emptied = days.empty_days_of(connection, seller, std::span<const Row>(rows), day_of, deleted);
  if (!emptied) return std::unexpected(failed(std::move(emptied.error()), Step::empty_day));
  return {};
}

// The upserting writers: the rows kept, reported as given, then let go of.
template <class Row,
          std::expected<void, sqlite::Error> (*upsert)(sqlite::Connection&, std::span<const Row>,
                                                       std::optional<std::int64_t>),
          std::string Row::*day>
Written write_all(sqlite::Connection& connection, std::vector<Row>& rows, DayReplacement& days, std::int64_t seller,
                  WriteMoment moment) {
  if (!due(rows.size(), moment)) return 0;
  if (auto emptied = empty_row_days<Row, day>(connection, rows, days, seller); !emptied) {
    return std::unexpected(std::move(emptied.error()));
  }
  if (auto written = upsert(connection, rows, seller); !written) return std::unexpected(failed(std::move(written.error())));
  const std::uint64_t count = rows.size();
  rows.clear();
  return count;
}

// financial_reports: the report rows, written in batches, each report day emptied first; then,
// after the last answer, every order day of the sales written or deleted rewritten from the
// stored report. A line whose `rrd_id` a newer answer already gave is skipped; a line without one
// gives no row, but its report day is emptied all the same.
struct FinanceRows {
  std::vector<analytics::FinancialReportRow> reports;
  std::unordered_set<std::int64_t> taken_lines;
  std::set<std::string> order_days;
  std::set<std::string> days_without_key;  // of the lines without `rrd_id`, not emptied yet
};

std::size_t keep_finance(std::vector<market::WBDetailReportItem>& lines, const StoredAnswer&, FinanceRows& into) {
  std::size_t without_key = 0;
  for (const auto& line : lines) {
    auto row = map_financial_row(line);
    if (!row) {
      ++without_key;
      // The day is kept as a view of the line's own text, never of a copy that dies before it is read.
      const std::string_view rr_dt = line.rr_dt ? std::string_view(*line.rr_dt) : std::string_view();
      if (const auto day = day_part(rr_dt)) into.days_without_key.emplace(*day);
      continue;
    }
    if (!into.taken_lines.insert(row->rrd_id).second) continue;
    into.reports.push_back(std::move(*row));
  }
  return without_key;
}

Written write_finance(sqlite::Connection& connection, FinanceRows& rows, DayReplacement& days, std::int64_t seller,
                      WriteMoment moment) {
  std::uint64_t count = 0;
  // The sales deleted with their day leave their order days to be rewritten as well.
  const DeletedRow deleted = [&](const sqlite::Row& row) -> std::expected<void, sqlite::Error> {
    auto doc_type = row.get<std::string_view>(0);
    if (!doc_type) return std::unexpected(std::move(doc_type.error()));
    auto order_dt = row.get<std::string_view>(1);
    if (!order_dt) return std::unexpected(std::move(order_dt.error()));
    if (const auto day = sale_order_day(*doc_type, *order_dt)) rows.order_days.emplace(*day);
    return {};
  };
  if (auto emptied = days.empty(connection, seller, rows.days_without_key, deleted); !emptied) {
    return std::unexpected(failed(std::move(emptied.error()), Step::empty_day));
  }
  rows.days_without_key.clear();
  if (due(rows.reports.size(), moment)) {
    if (auto emptied = empty_row_days<analytics::FinancialReportRow, &analytics::FinancialReportRow::rr_dt>(
            connection, rows.reports, days, seller, deleted);
        !emptied) {
      return std::unexpected(std::move(emptied.error()));
    }
    if (auto written = analytics::insert_financial_report_rows(connection, rows.reports, seller); !written) {
      return std::unexpected(failed(std::move(written.error())));
    }
    rows.order_days.merge(sale_order_days(rows.reports));
    count = rows.reports.size();
    rows.reports.clear();
  }
  if (moment != WriteMoment::after_last_answer) return count;
  for (const std::string& day : rows.order_days) {
    auto rewritten = rewrite_order_day(connection, day, seller);
    if (!rewritten) {
      return std::unexpected(ClassWriteError{Step::orders_day, day, std::move(rewritten.error().message)});
    }
    count += *rewritten;
  }
  return count;
}

// orders_geo: one row per srid, from the newest answer that has it (an order without srid gives
// none), kept by its order's day and written after the last answer over each run of consecutive
// days that have orders, so that a day without one keeps its rows.
struct GeoRows {
  std::map<std::string, std::vector<analytics::OrderGeoRow>, std::less<>>
      by_day;  // a day of orders without srid has none
  std::unordered_set<std::string> taken_srids;
};

std::size_t keep_orders_geo(std::vector<market::WBOrdersItem>& orders, const StoredAnswer&, GeoRows& into) {
  std::size_t without_key = 0;
  for (const auto& order : orders) {
    const auto day = order_geo_day(order);
    if (!day) continue;
    auto row = map_orders_geo_row(order);
    if (row && !into.taken_srids.insert(row->srid).second) continue;
    auto of_day = into.by_day.find(*day);
    if (of_day == into.by_day.end()) of_day = into.by_day.emplace(*day, std::vector<analytics::OrderGeoRow>{}).first;
    if (row) {
      of_day->second.push_back(std::move(*row));
    } else {
      ++without_key;
    }
  }
  return without_key;
}

// Whether `day` is the calendar day after `before`.
bool follows(std::string_view before, std::string_view day) {
  const auto first = time::parse_day(before);
  const auto next = time::parse_day(day);
  return first && next && *next == *first + std::chrono::days{1};
}

Written write_orders_geo(sqlite::Connection& connection, GeoRows& geo, DayReplacement& days, std::int64_t seller,
                         WriteMoment moment) {
  if (moment != WriteMoment::after_last_answer) return 0;
  std::erase_if(geo.by_day, [&](const auto& day) { return days.keeps(day.first); });
  std::uint64_t count = 0;
  for (auto first = geo.by_day.begin(); first != geo.by_day.end();) {
    std::vector<analytics::OrderGeoRow> rows = std::move(first->second);
    auto last = first;
    for (auto next = std::next(first); next != geo.by_day.end() && follows(last->first, next->first); ++next) {
      std::ranges::move(next->second, std::back_inserter(rows));
      last = next;
    }
    auto written = analytics::replace_orders_geo_range(connection, first->first, last->first, rows, seller);
    if (!written) return std::unexpected(failed(std::move(written.error())));
    count += static_cast<std::uint64_t>(*written);
    const auto end = std::next(last);
    for (; first != end; ++first) days.note(first->first);
  }
  return count;
}

std::size_t keep_campaigns(std::vector<market::CampaignStat>& campaigns, const StoredAnswer&,
                           std::vector<analytics::CampaignStatRow>& into) {
  std::ranges::move(map_campaign_stats_rows(campaigns), std::back_inserter(into));
  return 0;
}

std::size_t keep_stocks(std::vector<market::StockProductData>& products, const StoredAnswer& answer,
                        std::vector<analytics::StockPlanRow>& into) {
  auto mapped = map_stock_product_rows(products, answer.day);
  std::ranges::move(mapped.rows, std::back_inserter(into));
  return mapped.left_out_without_key;
}

// analytics: the funnel rows of the "wb_analytics" answers, then the stock-derived rows of the
// "wb_stocks" answers (the interval synchronisation writes both into the one table). A product
// without its id gives no stock-derived rows; the stock class counts it.
class AnalyticsCollector final : public KeptRows<std::vector<analytics::AnalyticsRow>> {
 public:
  explicit AnalyticsCollector(DayReplacement days) : KeptRows(std::move(days)) {}

  std::expected<void, json::ReadError> collect(const StoredAnswer& answer) override {
    if (answer.entry.endpoint == app::wb_stocks.kind) {
      auto products = market::read_stored_stock_product_data_list(answer.body);
      if (!products) return std::unexpected(std::move(products.error()));
      keep(market::stock_products_to_analytics(*products), answer.day);
      return {};
    }
    auto records = market::read_stored_analytics_data_list(answer.body);
    if (!records) return std::unexpected(std::move(records.error()));
    keep(*records, answer.day);
    return {};
  }

  Written write(sqlite::Connection& connection, std::int64_t seller, WriteMoment moment) override {
    return counted(
        write_all<analytics::AnalyticsRow, analytics::upsert_analytics_value, &analytics::AnalyticsRow::business_date>(
            connection, collected_, days_, seller, moment));
  }

 private:
  void keep(const std::vector<market::AnalyticsData>& records, std::string_view day) {
    auto mapped = map_analytics_rows(records, day);
    std::ranges::move(mapped.rows, std::back_inserter(collected_));
    kept_without_key(mapped.left_out_without_key);
  }
};

// supplies: one row per supply id, from the newest answer that has it, written after the last
// answer (a page holds at most a thousand). Nothing is deleted.
using SupplyRows = std::map<std::int64_t, db::SupplyRow>;

std::size_t keep_supplies(std::vector<market::WBSupply>& supplies, const StoredAnswer&, SupplyRows& into) {
  std::size_t without_key = 0;
  for (const auto& supply : supplies) {
    if (auto row = map_supply_row(supply)) {
      into.try_emplace(row->wb_supply_id, std::move(*row));
    } else {
      ++without_key;
    }
  }
  return without_key;
}

Written write_supplies(sqlite::Connection& connection, SupplyRows& rows, DayReplacement&, std::int64_t seller,
                       WriteMoment moment) {
  if (moment != WriteMoment::after_last_answer || rows.empty()) return 0;
  std::vector<db::SupplyRow> list;
  list.reserve(rows.size());
  for (const auto& [id, row] : rows) list.push_back(row);
  auto written = db::upsert_supplies(connection, list, seller);
  if (!written) return std::unexpected(failed(std::move(written.error())));
  return static_cast<std::uint64_t>(*written);
}

// The compliance rows point back to their answer: its fetch time, its key and the run's seller. A
// record without its key or day gives none and is counted.
template <class Record, class Row,
          compliance::Keyed<Row> (*map)(const Record&, std::string_view, std::optional<std::string>, std::int64_t)>
std::size_t keep_compliance(std::vector<Record>& records, const StoredAnswer& answer, std::vector<Row>& into) {
  const std::string synced_at = vault::raw_fetched_at_text(answer.entry.fetched_at);
  std::size_t without_key = 0;
  for (const auto& record : records) {
    if (auto row = map(record, synced_at, answer.entry.sha256, answer.seller)) {
      into.push_back(std::move(*row));
    } else {
      ++without_key;
    }
  }
  return without_key;
}

template <class Row, compliance::UpsertCount (*upsert)(sqlite::Connection&, std::span<const Row>),
          std::string Row::*day>
Written write_compliance(sqlite::Connection& connection, std::vector<Row>& rows, DayReplacement& days,
                         std::int64_t seller, WriteMoment moment) {
  if (!due(rows.size(), moment)) return 0;
  if (auto emptied = empty_row_days<Row, day>(connection, rows, days, seller); !emptied) {
    return std::unexpected(std::move(emptied.error()));
  }
  auto written = upsert(connection, rows);
  if (!written) return std::unexpected(failed(std::move(written.error())));
  rows.clear();
  return *written;
}

template <class Record, class Row,
          compliance::Keyed<Row> (*map)(const Record&, std::string_view, std::optional<std::string>, std::int64_t),
          compliance::UpsertCount (*upsert)(sqlite::Connection&, std::span<const Row>), std::string Row::*day>
std::unique_ptr<ClassCollector> compliance_collector(StoredList<Record> read, DayReplacement days) {
  return collector<Record, std::vector<Row>>(read, keep_compliance<Record, Row, map>,
                                             write_compliance<Row, upsert, day>, std::move(days));
}

template <std::size_t N>
using Texts = std::array<std::string_view, N>;

constexpr Texts<1> financial_kinds{app::wb_financial.kind};
constexpr Texts<1> orders_kinds{app::wb_orders.kind};
constexpr Texts<1> campaign_kinds{app::wb_campaigns.kind};
constexpr Texts<2> analytics_kinds{app::wb_analytics.kind, app::wb_stocks.kind};
constexpr Texts<1> stocks_kinds{app::wb_stocks.kind};
constexpr Texts<1> supplies_kinds{app::wb_supplies.kind};
constexpr Texts<1> penalties_kinds{app::wb_penalties.kind};
constexpr Texts<1> measurements_kinds{app::wb_warehouse_measurements.kind};
constexpr Texts<1> deductions_kinds{app::wb_deductions.kind};
constexpr Texts<1> labeling_kinds{app::wb_goods_labeling.kind};
constexpr Texts<1> antifraud_kinds{app::wb_antifraud_details.kind};

// The report's days are its lines' own days; a deleted line tells whether it was a sale and of
// which order day.
constexpr DayColumn financial_days{"financial_reports", "rr_dt", "doc_type_name, order_dt"};
constexpr DayColumn orders_geo_days{"orders_geo", "date"};
constexpr DayColumn campaign_days{"campaign_stats", "date"};
// The business day is the answer's day, whatever the day of the figure.
constexpr DayColumn analytics_days{"analytics", "business_date"};
constexpr DayColumn stocks_days{"stocks_products", "date"};
constexpr DayColumn no_days{};
constexpr DayColumn penalties_days{"wb_penalties", "dt_bonus"};
constexpr DayColumn measurements_days{"wb_warehouse_measurements", "dt"};
constexpr DayColumn deductions_days{"wb_deductions", "dt_bonus"};
constexpr DayColumn labeling_days{"wb_goods_labeling", "date"};
// A flagged order's week is known by its first day.
constexpr DayColumn antifraud_days{"wb_antifraud_orders", "date_from"};

constexpr auto newest = AnswerOrder::newest_first;
constexpr auto oldest = AnswerOrder::oldest_first;

const std::array<ClassPlan, 11> plans{{
    {financial_kinds, newest, false, financial_days,
     [](DayReplacement days) {
       return collector<market::WBDetailReportItem, FinanceRows>(market::read_wb_detail_report_items, keep_finance,
                                                                 write_finance, std::move(days));
     }},
    {orders_kinds, newest, false, orders_geo_days,
     [](DayReplacement days) {
       return collector<market::WBOrdersItem, GeoRows>(market::read_stored_wb_orders_items, keep_orders_geo,
                                                       write_orders_geo, std::move(days));
     }},
    {campaign_kinds, oldest, false, campaign_days,
     [](DayReplacement days) {
       return collector<market::CampaignStat, std::vector<analytics::CampaignStatRow>>(
           market::read_stored_campaign_stats, keep_campaigns,
           write_all<analytics::CampaignStatRow, analytics::upsert_campaign_stat, &analytics::CampaignStatRow::date>,
           std::move(days));
     }},
    {analytics_kinds, oldest, true, analytics_days,
     [](DayReplacement days) -> std::unique_ptr<ClassCollector> {
       return std::make_unique<AnalyticsCollector>(std::move(days));
     }},
    {stocks_kinds, oldest, true, stocks_days,
     [](DayReplacement days) {
       return collector<market::StockProductData, std::vector<analytics::StockPlanRow>>(
           market::read_stored_stock_product_data_list, keep_stocks,
           write_all<analytics::StockPlanRow, analytics::upsert_stocks_products, &analytics::StockPlanRow::date>,
           std::move(days));
     }},
    {supplies_kinds, newest, false, no_days,
     [](DayReplacement days) {
       return collector<market::WBSupply, SupplyRows>(market::read_stored_wb_supplies, keep_supplies,
                                                      write_supplies, std::move(days));
     }},
    {penalties_kinds, oldest, false, penalties_days,
     [](DayReplacement days) {
       return compliance_collector<market::WBMeasurementPenalty, compliance::WbPenaltyRow, compliance::map_penalty_row,
                                   compliance::upsert_wb_penalties, &compliance::WbPenaltyRow::dt_bonus>(
           market::read_wb_measurement_penalty_list, std::move(days));
     }},
    {measurements_kinds, oldest, false, measurements_days,
     [](DayReplacement days) {
       return compliance_collector<market::WBWarehouseMeasurement, compliance::WbWarehouseMeasurementRow,
                                   compliance::map_warehouse_measurement_row,
                                   compliance::upsert_wb_warehouse_measurements,
                                   &compliance::WbWarehouseMeasurementRow::dt>(
           market::read_wb_warehouse_measurement_list, std::move(days));
     }},
    {deductions_kinds, newest, false, deductions_days,
     [](DayReplacement days) {
       return compliance_collector<market::WBDeduction, compliance::WbDeductionRow, compliance::map_deduction_row,
                                   compliance::upsert_wb_deductions, &compliance::WbDeductionRow::dt_bonus>(
           market::read_wb_deduction_list, std::move(days));
     }},
    {labeling_kinds, newest, false, labeling_days,
     [](DayReplacement days) {
       return compliance_collector<market::WBGoodsLabelingItem, compliance::WbGoodsLabelingRow,
                                   compliance::map_goods_labeling_row, compliance::upsert_wb_goods_labeling,
                                   &compliance::WbGoodsLabelingRow::date>(market::read_wb_goods_labeling_item_list,
                                                                          std::move(days));
     }},
    {antifraud_kinds, newest, false, antifraud_days,
     [](DayReplacement days) {
       return compliance_collector<market::WBAntifraudOrder, compliance::WbAntifraudOrderRow,
                                   compliance::map_antifraud_row, compliance::upsert_wb_antifraud_orders,
                                   &compliance::WbAntifraudOrderRow::date_from>(market::read_wb_antifraud_order_list,
                                                                                std::move(days));
     }},
}};

}  // namespace

const ClassPlan& class_plan(TableClass table_class) { return plans[static_cast<std::size_t>(table_class)]; }

}  // namespace quillon::raw
