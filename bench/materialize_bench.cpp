// Materialisation of one year of a 1 000-SKU cabinet from its raw store: 365 daily funnel and stock
// answers, weekly report chunks, monthly advertising chunks, one orders answer, one supplies page and
// a weekly copy of each compliance kind, all put through the raw store. All eleven classes are
// rebuilt with run_materialization; in the same run a bare baseline does only the necessary work
// over the same blob files: zstd decompression, the parse into the same records, the same row
// mappers and a prepared INSERT of the same rows, one transaction per table, into a second vault.
// Each class reports both times and their ratio, so overhead beyond that work shows, and the run
// reports the process's peak before the profit-and-loss step (the snapshot and the classes' own)
// and its peak overall.

#include <sys/resource.h>
#include <zstd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app/analytics/rows/row_mappers.h"
#include "app/compliance/row_mapper.h"
#include "app/raw/materialize.h"
#include "app/raw/materialize_classes.h"
#include "app/raw/raw_to_db_mapper.h"
#include "app/sync_contract/raw_kinds.h"
#include "bench/support/generated_vault.h"
#include "core/sqlite/record_params.h"
#include "core/sqlite/transaction.h"
#include "core/time/calendar_day.h"
#include "core/time/rfc3339.h"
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
#include "vault/raw_store/raw_key.h"

namespace quillon::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Articles are numbered 100,000 to 100,999. Weekly report lines count up to 2 * sku_count, which
// must stay within the 10,000 line ids set aside for each week.
constexpr int sku_count = 1000;
// The daily answers cover days 0 to 364. The 52 weeks reach only day 363 and the 12 months of 30
// days only day 359, so the last days have no report lines or advertising.
constexpr int day_count = 365;
// A Monday, so the weekly chunks, counted in sevens from here, run from Monday to Sunday.
const time::CalendarDay first_day = time::CalendarDay{year{2024} / 1 / 1};

std::string day_text(int day) { return time::format_day(first_day + days{day}); }
// Gives 21:00 UTC of the day, which in zones three or more hours ahead is already the next date.
// The baseline hands its mappers the day from the answer's parameters instead of deriving it from
// this instant.
time::UtcInstant evening(int day) { return time::UtcInstant{first_day + days{day}} + hours{21}; }

// A migrated vault database and a raw store folder, removed afterwards.
struct BenchVault {
  explicit BenchVault(std::string_view name)
      : vault(name, "", bench::Schema::current_vault), root_folder(fmt::format("{}-root", name)) {}
  const fs::path& root() const { return root_folder.path(); }

  bench::GeneratedVault vault;
  bench::TempFolder root_folder;
};

// Puts one answer of `kind` under the lock, as the synchronisations do.
template <class Params>
bool put(BenchVault& target, const RawKind<Params>& kind, std::string_view params, std::string_view body) {
  auto held = target.vault.database()->with_connection(
      [&](sqlite::Connection& connection) -> std::expected<bool, sqlite::Error> {
        return put_raw_answer(connection, target.root(), kind, params, body).has_value();
      });
  // There are two ways to fail: held is empty when the connection could not be used, and holds
  // false when the raw store did not take the answer. Callers see both as false.
  return held && *held;
}

// One record carries one metric, so put_year calls this twice per product and day, for the count
// and for the sum. The article is passed as text among the dimensions.
market::AnalyticsData funnel_record(int sku, market::AnalyticsMetric metric, double value, int day) {
  market::AnalyticsData record;
  record.metric = metric;
  record.value = value;
  record.date = evening(day);
  record.dimensions = {{"nm_id", std::to_string(100'000 + sku)},
                       {"brand", "Бренд"},
                       {"vendor_code", fmt::format("A-{}", sku)},
                       {"subject_name", "Платья"},
                       {"period", "selected"}};
  return record;
}

bool put_year(BenchVault& target) {
  // Once a put fails, ok stays false and the && skips every later put, so the caller learns of the
  // failure from the one result at the end.
  bool ok = true;
  for (int day = 0; day < day_count; ++day) {
    std::vector<market::AnalyticsData> funnel;
    std::vector<market::StockProductData> stocks;
    for (int sku = 0; sku < sku_count; ++sku) {
      // Count and sum share the same formula and so agree: product 10 on day 3 has 10 % 7 + 3 % 5
      // = 6 orders and a sum of 6 * 990.5 = 5,943. The two metrics make 2,000 records a day, or
      // 730,000 for the year.
      funnel.push_back(funnel_record(sku, market::AnalyticsMetric::OrderCount, sku % 7 + day % 5, day));
      funnel.push_back(funnel_record(sku, market::AnalyticsMetric::OrderSum, (sku % 7 + day % 5) * 990.5, day));
      market::StockProductData product;
      product.nmID = 100'000 + sku;
      product.name = fmt::format("Платье {}", sku);
      product.subjectName = "Платья";
      product.brandName = "Бренд";
      product.vendorCode = fmt::format("A-{}", sku);
      product.metrics.stockCount = (sku * 7 + day) % 300;
      product.metrics.ordersCount = sku % 9;
      product.metrics.buyoutCount = sku % 5;
      stocks.push_back(std::move(product));
    }
    // Both daily answers are stored under this date. bare_answers later reads it back from the
    // parameters as the day of their rows.
    const time::CalendarDay date = first_day + days{day};
    ok = ok && put(target, wb_analytics, wb_analytics.params(date), market::write_analytics_data_list(funnel));
    ok = ok && put(target, wb_stocks, wb_stocks.params(date), market::write_stock_product_data_list(stocks));
  }
  for (int week = 0; week < 52; ++week) {
    std::vector<market::WBDetailReportItem> lines;
    // Two lines per product and week, 104,000 over the 52 weeks. One line in ten is a return.
    for (int i = 0; i < 2 * sku_count; ++i) {
      market::WBDetailReportItem line;
      line.realizationreport_id = 5000 + week;
      // Line ids stay unique across the year because a week has 2,000 lines and 10,000 ids: week 0
      // uses 1 to 2,000 and week 1 uses 10,001 to 12,000.
      line.rrd_id = week * 10'000 + i + 1;
      line.rr_dt = day_text(week * 7 + i % 7);
      line.order_dt = day_text(week * 7 + i % 7) + "T10:00:00";
      // Lines i and i + 1,000 belong to the same product but fall on different days of the week,
      // as 1,000 % 7 is 6.
      line.nm_id = 100'000 + i % sku_count;
      line.doc_type_name = i % 10 == 0 ? "Возврат" : "Продажа";
      line.supplier_oper_name = line.doc_type_name;
      line.quantity = 1;
      line.retail_amount = 1200;
      line.retail_price_withdisc_rub = 990.5;
      line.ppvz_for_pay = 800;
      line.delivery_rub = 55;
      line.subject_name = "Платья";
      line.brand_name = "Бренд";
      line.office_name = "Коледино";
      line.report_type = 1;
      lines.push_back(std::move(line));
    }
    std::string body;
    market::write_wb_detail_report_items(lines, body);
    const time::CalendarDay from = first_day + days{week * 7};
    ok = ok && put(target, wb_financial, wb_financial.params(from, from + days{6}), body);

    // Three of the compliance kinds are stored under a period of instants, while goods labeling
    // takes plain days and the antifraud details a week number.
    const std::string instants =
        period_params_json(day_text(week * 7) + "T00:00:00Z", day_text(week * 7 + 6) + "T00:00:00Z");
    std::vector<market::WBMeasurementPenalty> penalties;
    std::vector<market::WBWarehouseMeasurement> measurements;
    std::vector<market::WBDeduction> deductions;
    std::vector<market::WBGoodsLabelingItem> fines;
    std::vector<market::WBAntifraudOrder> antifraud;
    for (int i = 0; i < 20; ++i) {
      // With 20 records a week and 100 ids set aside for it, the ids never collide: the fifth
      // record of week 3 (i = 4) has id 305.
      const std::int64_t id = week * 100 + i + 1;
      market::WBMeasurementPenalty penalty;
      penalty.dimId = id;
      penalty.nmId = 100'000 + i;
      penalty.dtBonus = day_text(week * 7) + "T10:00:00Z";
      penalty.penaltyAmount = 150;
      // Copied, not moved: the records below still take their time from penalty.dtBonus.
      penalties.push_back(penalty);
      market::WBWarehouseMeasurement measurement;
      measurement.dimId = id;
      measurement.nmId = 100'000 + i;
      measurement.dt = penalty.dtBonus;
      measurements.push_back(measurement);
      market::WBDeduction deduction;
      deduction.dtBonus = penalty.dtBonus;
      deduction.nmId = 100'000 + i;
      deduction.bonusSumm = 300;
      deductions.push_back(deduction);
      market::WBGoodsLabelingItem fine;
      fine.date = penalty.dtBonus;
      fine.nmID = 100'000 + i;
      fine.amount = 50;
      fines.push_back(fine);
      market::WBAntifraudOrder order;
      order.nmID = 100'000 + i;
      order.sum = 700;
      order.dateFrom = day_text(week * 7);
      order.dateTo = day_text(week * 7 + 6);
      antifraud.push_back(order);
    }
    ok = ok && put(target, wb_penalties, instants, market::write_wb_measurement_penalty_list(penalties));
    ok = ok &&
         put(target, wb_warehouse_measurements, instants, market::write_wb_warehouse_measurement_list(measurements));
    ok = ok && put(target, wb_deductions, instants, market::write_wb_deduction_list(deductions));
    ok = ok && put(target, wb_goods_labeling, period_params_json(day_text(week * 7), day_text(week * 7 + 6)),
                   market::write_wb_goods_labeling_item_list(fines));
    // Doubled braces are literal ones to fmt, so week 3 gives {"week":3}.
    ok = ok && put(target, wb_antifraud_details, fmt::format(R"({{"week":{}}})", week),
                   market::write_wb_antifraud_order_list(antifraud));
  }
  for (int month = 0; month < 12; ++month) {
    std::vector<market::CampaignStat> campaigns;
    for (int advert = 0; advert < 20; ++advert) {
      market::CampaignStat campaign;
      campaign.advertId = 700 + advert;
      // Months are blocks of 30 days counted from first_day, not calendar months, so they neither
      // overlap nor leave gaps: month 1 covers days 30 to 59.
      for (int day = month * 30; day < month * 30 + 30; ++day) {
        market::DayStat day_stat;
        day_stat.date = time::format_day(first_day + days{day}) + "T00:00:00Z";
        market::AppStat app;
        app.appType = 1;
        for (int nm = 0; nm < 10; ++nm) {
          market::NmStat stat;
          // Each campaign has ten products of its own: campaign index 3 covers 100,030 to 100,039.
          // A month's answer holds 20 * 30 * 10 = 6,000 of these entries.
          stat.nmId = 100'000 + advert * 10 + nm;
          stat.name = "Платье";
          stat.views = 100;
          stat.clicks = 4;
          stat.sum = 35.5;
          app.nms.push_back(stat);
        }
        day_stat.apps.push_back(std::move(app));
        campaign.days.push_back(std::move(day_stat));
      }
      campaigns.push_back(std::move(campaign));
    }
    const time::CalendarDay from = first_day + days{month * 30};
    ok = ok &&
         put(target, wb_campaigns, wb_campaigns.params(from, from + days{29}), market::write_campaign_stats(campaigns));
  }
  std::vector<market::WBOrdersItem> orders;
  // All 50,000 orders go into one answer, so it is parsed as a whole. The dates cycle through the
  // 365 days, and every twentieth order is cancelled, 2,500 in all.
  for (int i = 0; i < 50'000; ++i) {
    market::WBOrdersItem order;
    order.date = day_text(i % day_count) + "T12:00:00";
    order.srid = fmt::format("srid-{}", i);
    order.nmId = 100'000 + i % sku_count;
    order.priceWithDisc = 990.5;
    order.isCancel = i % 20 == 0;
    order.warehouseName = "Коледино";
    order.countryName = "Россия";
    order.oblastOkrugName = "Центральный федеральный округ";
    order.regionName = "Московская область";
    orders.push_back(std::move(order));
  }
  ok = ok && put(target, wb_orders, wb_orders.params(first_day), market::write_wb_orders_items(orders));
  std::vector<market::WBSupply> supplies;
  for (int i = 0; i < 1000; ++i) {
    market::WBSupply supply;
    supply.supplyID = 30'000 + i;
    supply.statusID = 5;
    supply.boxTypeID = 2;
    supply.createDate = day_text(i % day_count) + "T08:00:00";
    supplies.push_back(supply);
  }
  const std::array<std::int32_t, 2> statuses{5, 6};
  ok = ok && put(target, wb_supplies, wb_supplies.params(day_text(0), day_text(day_count - 1), statuses, 0, 1000),
                 market::write_wb_supplies(supplies));
  return ok;
}

// The baseline's reading: the blob file, decompressed in one call.
std::string bare_body(const fs::path& root, const std::string& key) {
  std::ifstream file(*vault::raw_blob_path(root, key), std::ios::binary);
  const std::string frame{std::istreambuf_iterator<char>(file), {}};
  // The buffer is sized from the frame's header, which therefore has to state the size of its
  // content. Knowing it up front lets one call decompress everything without growing the string.
  std::string body(ZSTD_getFrameContentSize(frame.data(), frame.size()), '\0');
  body.resize(ZSTD_decompress(body.data(), body.size(), frame.data(), frame.size()));
  return body;
}

// The baseline's writing: a plain INSERT of a row record's first `columns` fields, prepared once.
template <class Row>
void bare_insert(sqlite::Connection& connection, std::string_view table, const std::vector<Row>& rows,
                 std::size_t columns) {
  // The same field table gives the column names and their order, and record_params is expected to
  // follow that order. With columns at 15, the statement has 15 columns and placeholders and each
  // row binds its first 15 parameters. A larger number than the record has fields, such as the
  // default of bare_table, means all of them.
  const auto& fields = Row::json_table();
  auto statement =
      connection.prepare(fmt::format("INSERT INTO {} ({}) VALUES ({})", table, sqlite::column_list(fields, columns),
                                     sqlite::numbered_placeholders(std::min(columns, fields.fields().size()))));
  if (!statement) throw std::runtime_error(statement.error().message);
  for (const Row& row : rows) {
    const auto params = sqlite::record_params(row);
    // The span must be exactly as long as the placeholder list, hence the same limit. It only
    // points into params, which stays alive until the row has been run.
    const std::span<const sqlite::Param> bound(params.data(), std::min(columns, params.size()));
    // A row that cannot be written stops the benchmark. It is not skipped, since a baseline with
    // fewer rows would make the ratio look worse than it is.
    if (!statement->bind(bound) || !statement->run()) {
      throw std::runtime_error(fmt::format("bare insert into {} failed", table));
    }
  }
}

// One table's rows written in a transaction of their own.
template <class Row>
void bare_table(db::Database& database, std::string_view table, const std::vector<Row>& rows,
                std::size_t columns = static_cast<std::size_t>(-1)) {
  (void)database.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    // A deferred transaction takes the write lock only at its first INSERT. The rows have been
    // mapped by then, so only the preparing, binding and writing happen inside it.
    auto transaction = sqlite::Transaction::begin_deferred(connection);
    bare_insert(connection, table, rows, columns);
    return transaction->commit();
  });
}

// One stored answer: its index entry, its decompressed body, and the day named in its parameters,
// which is empty for kinds stored without a date.
struct Answer {
  vault::RawIndexEntry entry;
  std::string body;
  std::string day;
};

// Every record of the answers, read with the kind's reader, handed to `keep` answer by answer.
template <class Record, class Keep>
void bare_records(const std::vector<Answer>& answers, std::string_view kind,
                  std::expected<std::vector<Record>, json::ReadError> (*read)(std::string_view), Keep keep) {
  for (const Answer& answer : answers) {
    // The list may mix kinds, as the analytics class has both funnel and stock answers, so each
    // pass picks out its own.
    if (answer.entry.endpoint != kind) continue;
    auto records = read(answer.body);
    if (!records) throw std::runtime_error(records.error().text());
    // The parsed records live only until the next answer is read. Whatever keep needs afterwards
    // it has to map into rows of its own.
    keep(*records, answer);
  }
}

// The mapper is a template argument, so one body serves the five compliance tables and each call
// names its record, row and mapper. Rows are collected over all the answers and written together
// at the end.
template <class Record, class Row,
          compliance::Keyed<Row> (*map)(const Record&, std::string_view, std::optional<std::string>, std::int64_t)>
void bare_compliance(db::Database& database, const std::vector<Answer>& answers, std::string_view kind,
                     std::string_view table,
                     std::expected<std::vector<Record>, json::ReadError> (*read)(std::string_view)) {
  std::vector<Row> rows;
  bare_records<Record>(answers, kind, read, [&](const auto& records, const Answer& answer) {
    // Rows are stamped with the time their answer was fetched, not with the time of this run, so
    // all rows of one answer share the stamp.
    const std::string synced_at = vault::raw_fetched_at_text(answer.entry.fetched_at);
    for (const auto& record : records) {
      // A mapper may return nothing for a record, which then leaves no row.
      if (auto row = map(record, synced_at, answer.entry.sha256, 1)) rows.push_back(std::move(*row));
    }
  });
  bare_table(database, table, rows);
}

// The baseline of one class: the answers' rows written into `database`.
void bare_class(raw::TableClass table_class, db::Database& database, const std::vector<Answer>& answers) {
  // There is no default branch: a class added without a case would write nothing here, and its
  // baseline would cover only the reading of its answers, making its ratio too high.
  switch (table_class) {
    case raw::TableClass::financial_reports: {
      std::vector<analytics::FinancialReportRow> reports;
      std::vector<analytics::OrderRow> orders;
      bare_records<market::WBDetailReportItem>(answers, wb_financial.kind, market::read_wb_detail_report_items,
                                               [&](const auto& lines, const Answer&) {
                                                 std::vector<analytics::FinancialReportRow> mapped;
                                                 for (const auto& line : lines) {
                                                   if (auto row = raw::map_financial_row(line)) mapped.push_back(*row);
                                                 }
                                                 // Order rows are derived from the financial rows of
                                                 // the same answer. This has to come before the next
                                                 // statement, which moves those rows out of mapped
                                                 // and leaves them emptied.
                                                 for (auto& [day, rows] : raw::map_sales_to_orders_by_date(mapped))
                                                   std::ranges::move(rows, std::back_inserter(orders));
                                                 std::ranges::move(mapped, std::back_inserter(reports));
                                               });
      bare_table(database, "financial_reports", reports);
      bare_table(database, "orders", orders);
      return;
    }
    case raw::TableClass::orders_geo: {
      std::vector<analytics::OrderGeoRow> rows;
      bare_records<market::WBOrdersItem>(answers, wb_orders.kind, market::read_stored_wb_orders_items,
                                         [&](const auto& orders, const Answer&) {
                                           for (const auto& order : orders) {
                                             // An order without a usable day is dropped before
                                             // mapping, and the mapper can still turn down the
                                             // rest.
                                             if (!raw::order_geo_day(order)) continue;
                                             if (auto row = raw::map_orders_geo_row(order))
                                               rows.push_back(std::move(*row));
                                           }
                                         });
      bare_table(database, "orders_geo", rows);
      return;
    }
    case raw::TableClass::campaign_stats: {
      std::vector<analytics::CampaignStatRow> rows;
      bare_records<market::CampaignStat>(
          answers, wb_campaigns.kind, market::read_stored_campaign_stats, [&](const auto& campaigns, const Answer&) {
            std::ranges::move(raw::map_campaign_stats_rows(campaigns), std::back_inserter(rows));
          });
      bare_table(database, "campaign_stats", rows);
      return;
    }
    case raw::TableClass::analytics: {
      std::vector<analytics::AnalyticsRow> rows;
      // Two sources feed this table: the funnel records as they are, and the stock answers first
      // reshaped into analytics records. Both take the day from the answer's parameters and are
      // written together in one transaction.
      bare_records<market::AnalyticsData>(answers, wb_analytics.kind, market::read_stored_analytics_data_list,
                                          [&](const auto& records, const Answer& answer) {
        for (const auto& record : records) rows.push_back(analytics::map_analytics_row(record, answer.day));
                                          });
      bare_records<market::StockProductData>(
          answers, wb_stocks.kind, market::read_stored_stock_product_data_list,
          [&](const auto& products, const Answer& answer) {
            for (const auto& record : market::stock_products_to_analytics(products)) {
              rows.push_back(analytics::map_analytics_row(record, answer.day));
            }
          });
      bare_table(database, "analytics", rows);
      return;
    }
    case raw::TableClass::stocks_products: {
      std::vector<analytics::StockPlanRow> rows;
      // The stock answers are parsed here a second time, after the analytics class, because each
      // class reads its answers for itself and its time has to stand alone.
      bare_records<market::StockProductData>(answers, wb_stocks.kind, market::read_stored_stock_product_data_list,
                                             [&](const auto& products, const Answer& answer) {
        for (const auto& product : products) rows.push_back(analytics::map_stock_product_row(product, answer.day));
                                             });
      // Only the leading stock_plan_stored_fields fields of the row are written; the limit reaches
      // bare_insert as its column count.
      bare_table(database, "stocks_products", rows, analytics::stock_plan_stored_fields);
      return;
    }
    case raw::TableClass::supplies: {
      std::vector<db::SupplyRow> rows;
      bare_records<market::WBSupply>(answers, wb_supplies.kind, market::read_stored_wb_supplies,
                                     [&](const auto& supplies, const Answer&) {
                                       for (const auto& supply : supplies) {
                                         if (auto row = raw::map_supply_row(supply)) rows.push_back(std::move(*row));
                                       }
                                     });
      bare_table(database, "supplies", rows, 15);
      // Here too the row is cut, to its first 15 fields, so the order of the record's fields
      // matters: one inserted among them would push another out of the INSERT.
      return;
    }
    // From here on each class is one call of bare_compliance, which differs only in record, row,
    // mapper, kind, table and reader. The reader has to match the record type and the kind, as it
    // parses whatever bodies are stored under that kind.
    case raw::TableClass::wb_penalties:
      return bare_compliance<market::WBMeasurementPenalty, compliance::WbPenaltyRow, compliance::map_penalty_row>(
          database, answers, wb_penalties.kind, "wb_penalties", market::read_wb_measurement_penalty_list);
    case raw::TableClass::wb_warehouse_measurements:
      return bare_compliance<market::WBWarehouseMeasurement, compliance::WbWarehouseMeasurementRow,
                             compliance::map_warehouse_measurement_row>(
          database, answers, wb_warehouse_measurements.kind, "wb_warehouse_measurements",
          market::read_wb_warehouse_measurement_list);
    case raw::TableClass::wb_deductions:
      return bare_compliance<market::WBDeduction, compliance::WbDeductionRow, compliance::map_deduction_row>(
          database, answers, wb_deductions.kind, "wb_deductions", market::read_wb_deduction_list);
    case raw::TableClass::wb_goods_labeling:
      return bare_compliance<market::WBGoodsLabelingItem, compliance::WbGoodsLabelingRow,
                             compliance::map_goods_labeling_row>(
          database, answers, wb_goods_labeling.kind, "wb_goods_labeling", market::read_wb_goods_labeling_item_list);
    case raw::TableClass::wb_antifraud_orders:
      return bare_compliance<market::WBAntifraudOrder, compliance::WbAntifraudOrderRow, compliance::map_antifraud_row>(
          database, answers, wb_antifraud_details.kind, "wb_antifraud_orders", market::read_wb_antifraud_order_list);
  }
}

// The class's answers read and decompressed as the baseline does, with their "date" parameter.
std::vector<Answer> bare_answers(BenchVault& store, raw::TableClass table_class) {
  std::vector<Answer> answers;
  (void)store.vault.database()->with_connection(
      [&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
        for (const std::string_view kind : raw::class_plan(table_class).kinds) {
          auto listed = vault::list_raw_entries(connection, {.endpoint = std::string(kind), .seller_id = 1});
          if (!listed) continue;
          // Only the index entry is known at this point. Body and day are filled in below, once
          // the connection has been given back, so no file is read while it is held.
          for (auto& entry : *listed) answers.push_back({std::move(entry), {}, {}});
        }
        return {};
      });
  for (Answer& answer : answers) {
    // All bodies of the class are held in memory at once, which can push up the peak of the
    // process. That is why the materialisation is measured before any baseline runs.
    answer.body = bare_body(store.root(), answer.entry.sha256);
    answer.day = raw::params_date(answer.entry.params_json).value_or("");
  }
  return answers;
}

double peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in KiB. It is a high-water mark that never falls, so two readings tell
  // what a step added only if it went beyond every earlier peak.
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_MaterializeOneYear(benchmark::State& state) {
  // The first vault holds the raw answers and receives the materialised tables. The baseline reads
  // the same blobs but writes into the second, so neither finds the other's rows in its way.
  BenchVault store("materialize-bench");
  BenchVault baseline("materialize-baseline");
  if (!store.vault.database() || !baseline.vault.database()) return state.SkipWithError("vault set-up failed");
  if (!put_year(store)) return state.SkipWithError("raw store set-up failed");

  for (auto _ : state) {
    // The materialisation first, so that the peak memory is its own.
    const double setup_mb = peak_rss_mb();
    // The peak so far at every progress event; the last one comes after the last class's write,
    // before the profit-and-loss step.
    double classes_mb = 0;
    // Each event overwrites the value before it. As the peak never falls, the last one is also the
    // largest.
    const auto sample = [&](const raw::MaterializeProgress&) { classes_mb = peak_rss_mb(); };
    const auto started = steady_clock::now();
    const raw::MaterializeReport report =
        raw::run_materialization(*store.vault.database(), store.root(), raw::all_table_classes(), 1, sample);
    const double total_ms = duration<double, std::milli>(steady_clock::now() - started).count();
    // Taken before the baseline starts, whose bodies and rows would otherwise count towards it.
    const double peak_mb = peak_rss_mb();
    state.counters["peak_rss_mb"] = peak_mb;
    state.counters["classes_peak_rss_mb"] = classes_mb;
    double baseline_total_ms = 0;
    std::map<raw::TableClass, double> baseline_ms;
    for (const raw::TableClass table_class : raw::all_table_classes()) {
      const auto class_started = steady_clock::now();
      // The answers are read as part of this call, so the listing, the file reads and the
      // decompression fall inside the class's baseline time along with parsing, mapping and
      // writing.
      bare_class(table_class, *baseline.vault.database(), bare_answers(store, table_class));
      baseline_ms[table_class] = duration<double, std::milli>(steady_clock::now() - class_started).count();
      baseline_total_ms += baseline_ms[table_class];
    }
    for (const auto& stats : report.per_class) {
      // One failed class ends the benchmark with its first error, since a time for incomplete
      // tables would compare unlike work.
      if (!stats.errors.empty()) return state.SkipWithError(stats.errors.front().c_str());
      // The baseline was timed over the same all_table_classes() list that was passed to the
      // materialisation, so each class reported there finds its time.
      const double bare = baseline_ms[stats.table_class];
      fmt::print("{:<27} {:>8} rows  materialize {:>9.1f} ms  baseline {:>9.1f} ms  ratio {:.2f}\n",
                 raw::table_class_name(stats.table_class), stats.rows_inserted, static_cast<double>(stats.duration_ms),
                 bare, static_cast<double>(stats.duration_ms) / bare);
    }
    fmt::print(
        "{:<27} {:>8} rows  materialize {:>9.1f} ms  baseline {:>9.1f} ms  ratio {:.2f}  (run incl. snapshot and "
        "P&L)\n",
        "total", report.total_rows_inserted, total_ms, baseline_total_ms, total_ms / baseline_total_ms);
    // The first figure shows how far the others can be trusted: had set-up peaked at 900 MB and
    // the classes needed only 700, the second would still read 900.
    fmt::print("peak resident: {:.0f} MB after set-up, {:.0f} MB before the profit-and-loss step, {:.0f} MB overall\n",
               setup_mb, classes_mb, peak_mb);
    state.counters["materialize_ms"] = total_ms;
    state.counters["baseline_ms"] = baseline_total_ms;
    state.counters["ratio"] = total_ms / baseline_total_ms;
    state.counters["rows"] = static_cast<double>(report.total_rows_inserted);
  }
}
// A single iteration, because the baseline vault is not emptied in between: a second pass would
// insert the same rows on top of the first.
BENCHMARK(BM_MaterializeOneYear)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace quillon::app

BENCHMARK_MAIN();
