// Reading, writing and re-reading the two largest marketplace lists that the raw store keeps: a
// month of full advertising statistics and a stocks report of many products.

#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/time/rfc3339.h"
#include "market/records/advertising/full_stats.h"
#include "market/records/stocks/stocks_products.h"

namespace quillon::market {
namespace {

// Works for each record type that has these fields: here campaigns, days, app types and products.
// The figures depend on the seed alone, so repeated runs serialise the same text. Seed 64 gives
// atbs 1, clicks 64, cpc 8.76, orders 4, sum 661.89 and views 1437. Seeds must not be negative, or
// the remainders turn negative too.
template <class Stat>
void fill_figures(Stat& stat, std::int64_t seed) {
  stat.atbs = seed % 7;
  stat.canceled = seed % 2;
  stat.clicks = seed % 131;
  stat.cpc = 4.76 + static_cast<double>(seed % 10);
  stat.cr = 1.25;
  stat.ctr = 10.12;
  stat.orders = seed % 5;
  stat.shks = seed % 4;
  stat.sum = 661.25 + static_cast<double>(seed % 1000) / 100.0;
  stat.sum_price = 500.0;
  stat.views = 1373 + seed;
}

// 50 campaigns × 31 days × 3 app types × 20 products.
std::vector<CampaignStat> sample_campaigns() {
  const auto first_day = time::parse_rfc3339("2025-09-01T00:00:00Z").value();
  std::vector<CampaignStat> campaigns(50);
  for (std::size_t c = 0; c < campaigns.size(); ++c) {
    CampaignStat& campaign = campaigns[c];
    campaign.advertId = 22161678 + static_cast<std::int64_t>(c);
    fill_figures(campaign, static_cast<std::int64_t>(c));
    campaign.boosterStats = {{24, "2025-09-07", 221725278}, {35, "2025-09-08", 221725278}};
    campaign.days.resize(31);
    for (std::size_t d = 0; d < campaign.days.size(); ++d) {
      DayStat& day = campaign.days[d];
      fill_figures(day, static_cast<std::int64_t>(d));
      // The days run past the end of September: d = 30 gives 2025-10-01.
      day.date = time::format_rfc3339_utc_z(first_day + std::chrono::days(d));
      for (const std::int64_t app_type : {1, 32, 64}) {
        // The reference stays valid while this app type is filled, because apps grows again only
        // on the next pass.
        AppStat& app = day.apps.emplace_back();
        app.appType = app_type;
        fill_figures(app, app_type);
        app.nms.resize(20);
        for (std::size_t n = 0; n < app.nms.size(); ++n) {
          NmStat& product = app.nms[n];
          // Seed, name and id come from n alone, so the same twenty products with the same figures
          // recur under each app type, day and campaign.
          fill_figures(product, static_cast<std::int64_t>(n));
          product.name = "Футболка " + std::to_string(n);
          product.nmId = 398309059 + static_cast<std::int64_t>(n);
        }
      }
    }
  }
  // The nesting multiplies to 4,650 app entries holding 93,000 product records, which make up the
  // bulk of the text.
  return campaigns;
}

// Products differ in ids, names, codes and order figures; the other metrics are constants, so the
// records serialise to nearly the same length.
std::vector<StockProductData> sample_products() {
  std::vector<StockProductData> products(5'000);
  for (std::size_t i = 0; i < products.size(); ++i) {
    StockProductData& product = products[i];
    product.nmID = 123456789 + static_cast<std::int64_t>(i);
    // True for i = 0, 50, 100 and so on, which marks 100 of the 5,000 products.
    product.isDeleted = i % 50 == 0;
    product.subjectName = "Принтеры";
    product.name = "Печатник " + std::to_string(i);
    product.vendorCode = "pechatnik" + std::to_string(i);
    product.brandName = "Компик";
    product.mainPhoto = "https://basket-12.wbbasket.ru/vol1788/part178840/178840836/images/c246x328/1.webp";
    product.hasSizes = i % 3 == 0;
    ProductMetrics& metrics = product.metrics;
    metrics.ordersCount = static_cast<std::int64_t>(i % 100);
    metrics.ordersSum = 100000.0 + static_cast<double>(i);
    metrics.avgOrders = 2.5;
    metrics.avgOrdersByMonth = {{"2025-01-01", "2025-01-31", 25.55}, {"2025-02-01", "2025-02-28", 19.1}};
    metrics.buyoutCount = 150;
    metrics.buyoutSum = 150000.0;
    metrics.buyoutPercent = 87.5;
    metrics.stockCount = 50;
    metrics.stockSum = 50000.0;
    metrics.saleRate = {5, 15};
    metrics.avgStockTurnover = {4, 2};
    metrics.toClientCount = 20;
    metrics.fromClientCount = 30;
    metrics.officeMissingTime = {0, -2};
    metrics.lostOrdersCount = 1550.52;
    metrics.lostOrdersSum = 155000.25;
    metrics.lostBuyoutsCount = 123.55;
    metrics.lostBuyoutsSum = 225555.15;
    metrics.currentPrice = {50.0, 100.0};
    metrics.availability = "deficient";
  }
  return products;
}

// The static is built on the first call and then shared by both campaign read benchmarks. Callers
// pass it as an argument, so the build finishes before their timed loop starts.
const std::string& campaigns_text() {
  static const std::string text = write_campaign_stats(sample_campaigns());
  return text;
}

const std::string& products_text() {
  static const std::string text = write_stock_product_data_list(sample_products());
  return text;
}

// The list is declared inside the loop, so each iteration pays for freeing the previous parse
// result as well as for making a new one.
template <class Read>
void read_text(benchmark::State& state, const std::string& text, Read read) {
  for (auto _ : state) {
    auto list = read(text);
    if (!list) state.SkipWithError(list.error().text().c_str());
    benchmark::DoNotOptimize(list);
  }
  // The same text is read each time, so the bytes processed are its size times the iterations.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Takes the list by reference and times only the writer. Bytes are summed from the produced texts,
// so throughput here and in read_text is counted in JSON bytes and can be compared.
template <class List, class Write>
void write_list(benchmark::State& state, const List& list, Write write) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = write(list);
    bytes += text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void ReadCampaignStatsAnswer(benchmark::State& state) { read_text(state, campaigns_text(), read_campaign_stats); }
// The temporary list is complete before write_list starts and lives until it returns, so building
// it is not timed.
void WriteCampaignStats(benchmark::State& state) {
  write_list(state, sample_campaigns(), write_campaign_stats);
}
void RereadStoredCampaignStats(benchmark::State& state) {
  read_text(state, campaigns_text(), read_stored_campaign_stats);
}

void ReadStockProductsAnswer(benchmark::State& state) {
  // Wraps the stored list as {"data":{"items":[...]}}, the shape handed to the response reader.
  // The copy is made before the loop and is not timed.
  const std::string answer = R"({"data":{"items":)" + products_text() + "}}";
  read_text(state, answer, read_stocks_products_response);
}
void WriteStockProducts(benchmark::State& state) {
  write_list(state, sample_products(), write_stock_product_data_list);
}
void RereadStoredStockProducts(benchmark::State& state) {
  read_text(state, products_text(), read_stored_stock_product_data_list);
}

// No iteration count is fixed, so the library repeats each benchmark until its timing is long
// enough.
BENCHMARK(ReadCampaignStatsAnswer)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteCampaignStats)->Unit(benchmark::kMillisecond);
BENCHMARK(RereadStoredCampaignStats)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadStockProductsAnswer)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteStockProducts)->Unit(benchmark::kMillisecond);
BENCHMARK(RereadStoredStockProducts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillon::market

BENCHMARK_MAIN();
