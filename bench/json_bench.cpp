// Reading and writing a marketplace-sized list of order records, and formatting doubles.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/json/float_format.h"
#include "core/json/json.h"
#include "core/json/record.h"

namespace quillon::json {
namespace {

// Shaped like a statistics order row: about 25 fields of texts, numbers and flags.
struct OrderRow {
  std::string date;
  std::string lastChangeDate;
  std::string warehouseName;
  std::string warehouseType;
  std::string countryName;
  std::string oblastOkrugName;
  std::string regionName;
  std::string supplierArticle;
  // Numbers and flags have initialisers, so a row made by `std::vector<OrderRow>(count)` starts
  // with zeros and false rather than indeterminate values.
  std::int64_t nmId = 0;
  std::string barcode;
  std::string category;
  std::string subject;
  std::string brand;
  std::string techSize;
  std::int64_t incomeID = 0;
  bool isSupply = false;
  bool isRealization = false;
  double totalPrice = 0;
  std::int32_t discountPercent = 0;
  double spp = 0;
  double finishedPrice = 0;
  double priceWithDisc = 0;
  bool isCancel = false;
  std::string cancelDate;
  std::string sticker;
  std::string gNumber;
  std::string srid;

  static const RecordTable& json_table();
};

// The table ties each member to its JSON key. A member added to the struct also needs an entry
// here, since the table is what describes the record to the JSON code.
const RecordTable& OrderRow::json_table() {
  using namespace fields;
  // A function-local static is built once, on the first call, and initialised safely even if
  // threads race to it; later calls return the same object.
  static const RecordTable table{"OrderRow", {
      field<&OrderRow::date>("date"),
      field<&OrderRow::lastChangeDate>("lastChangeDate"),
      field<&OrderRow::warehouseName>("warehouseName"),
      field<&OrderRow::warehouseType>("warehouseType", defaulted),
      field<&OrderRow::countryName>("countryName"),
      field<&OrderRow::oblastOkrugName>("oblastOkrugName"),
      field<&OrderRow::regionName>("regionName"),
      field<&OrderRow::supplierArticle>("supplierArticle"),
      field<&OrderRow::nmId>("nmId"),
      field<&OrderRow::barcode>("barcode"),
      field<&OrderRow::category>("category"),
      field<&OrderRow::subject>("subject"),
      field<&OrderRow::brand>("brand"),
      field<&OrderRow::techSize>("techSize"),
      field<&OrderRow::incomeID>("incomeID"),
      field<&OrderRow::isSupply>("isSupply"),
      field<&OrderRow::isRealization>("isRealization"),
      field<&OrderRow::totalPrice>("totalPrice"),
      field<&OrderRow::discountPercent>("discountPercent"),
      field<&OrderRow::spp>("spp"),
      field<&OrderRow::finishedPrice>("finishedPrice"),
      field<&OrderRow::priceWithDisc>("priceWithDisc"),
      field<&OrderRow::isCancel>("isCancel"),
      field<&OrderRow::cancelDate>("cancelDate"),
      field<&OrderRow::sticker>("sticker", defaulted),
      field<&OrderRow::gNumber>("gNumber"),
      field<&OrderRow::srid>("srid"),
  }};
  return table;
}

// Every value is either constant or computed from the row's index, so two calls with the same
// count give equal rows and runs can be compared. `sticker` is the one member not set, so it stays
// an empty string.
std::vector<OrderRow> sample_rows(std::size_t count) {
  std::vector<OrderRow> rows(count);
  for (std::size_t i = 0; i < count; ++i) {
    OrderRow& row = rows[i];
    row.date = "2025-01-10T08:00:00";
    row.lastChangeDate = "2025-01-10T09:15:42";
    row.warehouseName = "Коледино";
    row.warehouseType = "Склад WB";
    row.countryName = "Россия";
    row.oblastOkrugName = "Центральный федеральный округ";
    row.regionName = "Московская область";
    // The articles repeat after 977 rows: row 976 gets ART-976 and row 977 gets ART-0 again.
    row.supplierArticle = "ART-" + std::to_string(i % 977);
    row.nmId = 100000000 + static_cast<std::int64_t>(i);
    // The large base keeps the width constant: row 5 gets 4610000000005, 13 digits like its
    // neighbours.
    row.barcode = "46" + std::to_string(10000000000 + i);
    row.category = "Одежда";
    row.subject = "Футболки";
    row.brand = "Quillon";
    row.techSize = "XL";
    row.incomeID = 5000 + static_cast<std::int64_t>(i % 50);
    row.isSupply = i % 3 == 0;
    row.isRealization = true;
    // Runs from 1999.0 to 2098.0 and starts over every 100 rows. The discounted prices below stay
    // fixed, so 1299.35 is 35 percent off only in rows where this is 1999.0.
    row.totalPrice = 1999.0 + static_cast<double>(i % 100);
    row.discountPercent = 35;
    row.spp = 12.5;
    row.finishedPrice = 1149.35;
    row.priceWithDisc = 1299.35;
    // True for rows 0, 17, 34 and so on, which makes 2 942 of 50 000 rows.
    row.isCancel = i % 17 == 0;
    row.cancelDate = "0001-01-01T00:00:00";
    row.gNumber = "9" + std::to_string(1234567890123 + i);
    row.srid = "d" + std::to_string(i) + ".rb3f1c0e2a7c94c1fb7e6f1d2c3b4a5e6";
  }
  return rows;
}

// Written on first use and then shared by both reading benchmarks, so they parse exactly the same
// bytes.
const std::string& orders_text() {
  static const std::string text = write(sample_rows(50'000)).value();
  return text;
}

// The body of both reading benchmarks, which differ only in the `use` handed to read(). The text
// is fetched before the loop, so generating and writing it is not timed; freeing the parsed rows
// at the end of each iteration is.
void read_orders(benchmark::State& state, Use use) {
  const std::string& text = orders_text();
  for (auto _ : state) {
    auto rows = read<std::vector<OrderRow>>(text, use);
    benchmark::DoNotOptimize(rows);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void ReadOrdersAnswerText(benchmark::State& state) { read_orders(state, Use::answer_text); }
void ReadOrdersStoredData(benchmark::State& state) { read_orders(state, Use::stored_data); }

void WriteOrders(benchmark::State& state) {
  const auto rows = sample_rows(50'000);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = write(rows);
    // Summed over the iterations, so the total is passed on below as it is, without the
    // multiplication by iterations() that read_orders needs.
    bytes += text->size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void FormatMillionDoubles(benchmark::State& state) {
  // The fixed seed gives the same million values on each run of the same build, so timings are not
  // shifted by different digits.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> prices(0.0, 100000.0);
  std::vector<double> values(1'000'000);
  for (double& value : values) value = prices(random);
  std::string out;
  for (auto _ : state) {
    // Clearing keeps the capacity in the usual library implementations, so after the first
    // iteration the loop measures formatting rather than growth of the string.
    out.clear();
    for (const double value : values) append_float(out, value);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}

BENCHMARK(ReadOrdersAnswerText)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadOrdersStoredData)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteOrders)->Unit(benchmark::kMillisecond);
BENCHMARK(FormatMillionDoubles)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillon::json

BENCHMARK_MAIN();
