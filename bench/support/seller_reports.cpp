/*
 * Turns one day of trade and stock into rows of four tables: stock by product, normalized metrics,
 * stock by size and office, and analytics. report() fills the marketplace's answer structures with
 * the generated figures and passes them through the application's own mappers, so the rows take
 * the shape the application gives them. Stock is read as it stands at the call, so a day has to be
 * reported after its own stock movements and before the next day's. `products` is indexed like the
 * catalogue. The inserts live across days, and finish() closes them.
 */
#include "bench/support/seller_reports.h"

#include <chrono>
#include <cmath>
#include <map>

#include "app/analytics/rows/metric_builders.h"
#include "app/analytics/rows/row_mappers.h"
#include "app/analytics/store/analytics_values.h"
#include "app/analytics/store/stock_tables.h"
#include "app/analytics/store/stocks_products.h"
#include "app/logistics/office_stock_sync.h"
#include "core/time/calendar_day.h"
#include "core/time/fake_clock.h"
#include "market/records/sales_funnel/products.h"
#include "market/wb/sales_funnel/sales_funnel_rows.h"
#include "market/wb/transform/flat_sizes_offices.h"
#include "market/wb/transform/stock_analytics.h"
#include "market/wb/transform/stock_metric_rows.h"

namespace quillon::bench {
namespace {

using namespace std::chrono_literals;

double round2(double value) { return std::round(value * 100.0) / 100.0; }

time::CalendarDay calendar_day(const std::string& text) { return time::parse_day(text).value_or(time::CalendarDay{}); }

// The figures every block of the stocks reports carries, from a flow of the last 14 days (or of
// the day, for the products report of one day) and the units there now.
template <class Figures>
Figures figures_of(const StockFlow& flow, const StockFlow& window, std::int64_t units, std::int64_t to_client,
                   double price) {
  // `flow` gives the counts and sums, `window` the rates and losses. That lets a one-day report
  // carry averages over the longer window, while size and office blocks pass the same flow for
  // both.
  Figures figures;
  figures.ordersCount = flow.orders;
  figures.ordersSum = round2(flow.orders_sum);
  const double per_day = static_cast<double>(window.orders) / stock_window_days;
  figures.avgOrders = round2(per_day);
  figures.buyoutCount = flow.buyouts;
  figures.buyoutSum = round2(flow.buyout_sum);
  // Whole percents: 20 buyouts of 28 orders give 71. A window without orders gives 0 instead of a
  // division by zero.
  figures.buyoutPercent =
      window.orders > 0 ? std::round(static_cast<double>(window.buyouts) * 100.0 / static_cast<double>(window.orders)) : 0;
  figures.stockCount = units;
  figures.stockSum = round2(static_cast<double>(units) * price);
  // Whole days the units last at the window's unrounded rate: 28 orders in 14 days are 2 a day, so
  // 100 units last 50 days. Without orders there is no rate to divide by and the result is 0.
  const auto days = per_day > 0 ? static_cast<std::int64_t>(static_cast<double>(units) / per_day) : 0;
  figures.saleRate = {days, 0};
  figures.avgStockTurnover = {days, 0};
  figures.toClientCount = to_client;
  figures.lostOrdersCount = static_cast<double>(window.lost);
  figures.lostOrdersSum = round2(static_cast<double>(window.lost) * price);
  // Lost buyouts are taken as 70% of the lost orders, and their sum uses the rounded count: 3 lost
  // orders at a price of 500 give 2.1 and 1,050.
  figures.lostBuyoutsCount = round2(static_cast<double>(window.lost) * 0.7);
  figures.lostBuyoutsSum = round2(figures.lostBuyoutsCount * price);
  return figures;
}

// The tests run in this order: no units or fewer than 14 days is deficient, more than 120 days is
// overstocked, and 14 to 120 inclusive is balanced.
std::string availability(std::int64_t units, std::int64_t days) {
  if (units == 0 || days < 14) return "deficient";
  return days > 120 ? "overstocked" : "balanced";
}

}  // namespace

SellerReports::SellerReports(SellerFill& fill, const SellerStock& stock, const std::vector<market::SyncPlanValue>& plans)
    : fill_(fill),
      stock_(stock),
      plans_(plans),
      stocks_products_(fill.connection, "stocks_products", analytics::StockPlanRow::json_table(),
                       analytics::stock_plan_stored_fields),
      metrics_(fill.connection, "normalized_metrics", market::NormalizedMetricRow::json_table()),
      office_stock_(fill.connection, "stocks_sizes_offices", analytics::StockSizeOfficeRow::json_table()),
      funnel_(fill.connection, "analytics", analytics::AnalyticsRow::json_table()) {
  // Collected once, because the office rows of each day need the product names by nm_id.
  for (const SellerProduct& product : fill.catalog.products) names_.emplace(product.nm_id, product.name);
}

std::vector<market::StockProductData> SellerReports::stock_products(std::size_t day,
                                                                    const std::vector<ProductDay>& products) const {
  std::vector<market::StockProductData> listed;
  for (std::size_t i = 0; i < fill_.catalog.products.size(); ++i) {
    const SellerProduct& product = fill_.catalog.products[i];
    // A product is left out before its first day, so the list can be shorter than the catalogue.
    // `products[i]` therefore goes by catalogue index, not by place in the list.
    if (static_cast<int>(day) < product.first_day) continue;
    const ProductDay& sold = products[i];
    const StockFlow today{sold.orders, sold.orders_sum, sold.buyouts, sold.buyout_sum, 0};
    const std::int64_t units = stock_.product_units(i);
    market::StockProductData entry;
    entry.nmID = product.nm_id;
    entry.subjectName = product.subject;
    entry.name = product.name;
    entry.vendorCode = product.vendor_code;
    entry.brandName = product.brand;
    entry.hasSizes = product.sizes.size() > 1;
    // The cast assigns the shared figures in one step through the base type. Availability has to
    // be set after it, because it reads the sale rate computed there.
    static_cast<market::StockFigures&>(entry.metrics) = figures_of<market::StockFigures>(
        today, stock_.product_window(i), units, 0, product.price_with_discount());
    entry.metrics.currentPrice = {product.price_with_discount(), product.price_with_discount()};
    entry.metrics.availability = availability(units, entry.metrics.saleRate.days);
    listed.push_back(std::move(entry));
  }
  return listed;
}

void SellerReports::report(std::size_t day, const std::vector<ProductDay>& products) {
  const std::string& date = fill_.days[day];
  market::WbSyncData data;
  data.date = date;
  data.stock_products = stock_products(day, products);
  // seller_plans() dates its values on the first of a month, so they reach the metrics only in
  // that day's report; on other days this list stays empty.
  for (const market::SyncPlanValue& plan : plans_) {
    if (plan.date == date) data.plans.push_back(plan);
  }
  for (const market::StockProductData& product : data.stock_products) {
    stocks_products_.add_record(analytics::map_stock_product_row(product, date));
  }
  for (const market::NormalizedMetricRow& row : market::stock_products_to_normalized_metrics(data)) {
    metrics_.add_record(row);
  }
  {
    // The stock report's own analytics rows carry the time of the run, early the next morning.
    time::FakeClock run_time(time::UtcInstant{calendar_day(date) + std::chrono::days{1}} + 3h);
    // The mapper below takes no time argument, so the clock itself is replaced, at 03:00 UTC of
    // the next day. The block keeps the replacement away from the steps that follow.
    time::ScopedClock running(run_time);
    for (const market::AnalyticsData& record : market::stock_products_to_analytics(data.stock_products)) {
      funnel_.add_record(analytics::map_analytics_row(record, date));
    }
  }
  analytics::AmountBySku storage;
  // Products with no storage charge for the day are left out rather than passed on as zero.
  for (std::size_t i = 0; i < products.size(); ++i) {
    if (products[i].storage > 0) storage.emplace(fill_.catalog.products[i].nm_id, products[i].storage);
  }
  for (const market::NormalizedMetricRow& row : analytics::storage_rows_for_day(date, storage)) metrics_.add_record(row);
  write_office_stock(day);
  write_funnel(day, products);
}

// Walks each product's sizes and offices once and sums them two ways: over the offices for a size,
// over the sizes for an office. Two sizes with 3 and 5 units in one office give size blocks of 3
// and 5 and an office block of 8. A slot is a position in the product's own office list, whose
// entry is the index into seller_offices().
void SellerReports::write_office_stock(std::size_t day) {
  std::map<std::int64_t, market::StocksSizesData> answers;
  for (std::size_t i = 0; i < fill_.catalog.products.size(); ++i) {
    const SellerProduct& product = fill_.catalog.products[i];
    if (static_cast<int>(day) < product.first_day) continue;
    const double price = product.price_with_discount();
    // The lookup creates the entry, so a product on sale has an answer even when it has no stock
    // and no orders.
    market::StocksSizesData& answer = answers[product.nm_id];
    std::vector<StockFlow> office_flows(product.offices.size());
    std::vector<std::int64_t> office_units(product.offices.size());
    std::vector<std::int64_t> office_on_the_way(product.offices.size());
    for (std::size_t size = 0; size < product.sizes.size(); ++size) {
      market::SizeData entry{.name = product.sizes[size].name, .chrtID = product.sizes[size].chrt_id, .offices = {}, .metrics = {}};
      StockFlow size_flow;
      std::int64_t size_units = 0;
      std::int64_t size_on_the_way = 0;
      for (std::size_t slot = 0; slot < product.offices.size(); ++slot) {
        const StockFlow& flow = stock_.window(i, size, slot);
        const std::int64_t units = stock_.units(i, size, slot);
        const std::int64_t on_the_way = stock_.to_client(i, size, slot);
        office_flows[slot].add(flow);
        office_units[slot] += units;
        office_on_the_way[slot] += on_the_way;
        size_flow.add(flow);
        size_units += units;
        size_on_the_way += on_the_way;
        // The totals are added before this test, so goods on the way to clients still count for
        // the size and the office when the block itself is skipped.
        if (units == 0 && flow.orders == 0) continue;
        const SellerOffice& office = seller_offices()[product.offices[slot]];
        entry.offices.push_back({std::string(office.region_name), office.office_id, std::string(office.name),
                                 figures_of<market::OfficeMetrics>(flow, flow, units, on_the_way, price)});
      }
      static_cast<market::StockFigures&>(entry.metrics) =
          figures_of<market::StockFigures>(size_flow, size_flow, size_units, size_on_the_way, price);
      entry.metrics.currentPrice = market::PriceRange{price, price};
      // A product without sizes is answered by office alone.
      if (product.sizes.size() > 1) answer.sizes.push_back(std::move(entry));
    }
    // Runs after all sizes are summed: an office is listed if at least one size has units or
    // window orders there. For a product with a single size these blocks are the whole answer.
    for (std::size_t slot = 0; slot < product.offices.size(); ++slot) {
      if (office_units[slot] == 0 && office_flows[slot].orders == 0) continue;
      const SellerOffice& office = seller_offices()[product.offices[slot]];
      answer.offices.push_back({std::string(office.region_name), office.office_id, std::string(office.name),
                                figures_of<market::OfficeMetrics>(office_flows[slot], office_flows[slot],
                                                                  office_units[slot], office_on_the_way[slot], price)});
    }
  }
  for (const market::FlatSizeOfficeRecord& record : market::flatten_sizes_offices(answers, {})) {
    office_stock_.add_record(logistics::to_stock_office_row(record, names_, fill_.days[day]));
  }
}

void SellerReports::write_funnel(std::size_t day, const std::vector<ProductDay>& products) {
  const time::CalendarDay date = calendar_day(fill_.days[day]);
  for (std::size_t i = 0; i < fill_.catalog.products.size(); ++i) {
    const SellerProduct& product = fill_.catalog.products[i];
    if (static_cast<int>(day) < product.first_day) continue;
    const ProductDay& sold = products[i];
    market::WBSalesFunnelProduct funnel;
    funnel.product.nmId = product.nm_id;
    funnel.product.title = product.name;
    funnel.product.vendorCode = product.vendor_code;
    funnel.product.brandName = product.brand;
    funnel.product.subjectId = product.subject_id;
    funnel.product.subjectName = product.subject;
    market::WBSalesFunnelPeriodStats& selected = funnel.statistic.selected;
    selected.period = market::wb_period_dates(date, date);
    selected.orderCount = sold.orders;
    // The funnel is built backwards from the orders so that it widens towards the top: 5 orders
    // with draws of 2 and 10 give 17 carts and 146 opens. A product without orders can still get
    // up to 3 carts.
    selected.cartCount = sold.orders * 3 + static_cast<std::int64_t>(fill_.pick(4));
    selected.openCount = selected.cartCount * 8 + static_cast<std::int64_t>(fill_.pick(40));
    selected.orderSum = round2(sold.orders_sum);
    selected.buyoutCount = sold.buyouts;
    selected.buyoutSum = round2(sold.buyout_sum);
    selected.cancelCount = sold.cancels;
    selected.cancelSum = round2(sold.cancel_sum);
    selected.avgPrice = product.price_with_discount();
    selected.avgOrdersCountPerDay = static_cast<double>(sold.orders);
    selected.addToWishlist = selected.cartCount / 2;
    // Whole percents, with 0 for an empty whole: 17 carts of 146 opens give 12, and 5 orders of 17
    // carts give 29.
    const auto percent = [](std::int64_t part, std::int64_t whole) {
      return whole > 0 ? std::round(static_cast<double>(part) * 100.0 / static_cast<double>(whole)) : 0.0;
    };
    selected.conversions = {percent(selected.cartCount, selected.openCount), percent(sold.orders, selected.cartCount),
                            percent(sold.buyouts, sold.orders)};
    // This mapper is handed the day itself, so no clock is replaced here as it is in report(). Its
    // rows go into the same table as the stock report's analytics.
    for (const market::AnalyticsData& record : market::sales_funnel_to_analytics(funnel, time::UtcInstant{date})) {
      funnel_.add_record(analytics::map_analytics_row(record, fill_.days[day]));
    }
  }
}

std::expected<void, sqlite::Error> SellerReports::finish() const {
  // Stops at the first insert that fails and returns its error; those after it in the list are
  // then not finished.
  for (const TableInsert* insert : {&stocks_products_, &metrics_, &office_stock_, &funnel_}) {
    if (auto done = insert->finish(); !done) return done;
  }
  return {};
}

}  // namespace quillon::bench
