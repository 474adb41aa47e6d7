/*
 * Turns each product's nested answer into flat records: first the offices of the product as a
 * whole, then each size's offices followed by that size's summary. Repeated sizes and offices are
 * merged before a record is made from them. Records start as copies of a product or size template,
 * and the later steps fill in just the fields that differ.
 */
#include "market/wb/transform/flat_sizes_offices.h"

#include <cstddef>
#include <map>

#include "market/wb/transform/product_names.h"

namespace quillon::market {
namespace {

// Adds the quantities of `more` (counts, sums, the average orders) to `into`; its percent,
// durations, monthly averages and price stay.
void add_quantities(StockFigures& into, const StockFigures& more) {
  into.ordersCount += more.ordersCount;
  into.ordersSum += more.ordersSum;
  into.avgOrders += more.avgOrders;
  into.buyoutCount += more.buyoutCount;
  into.buyoutSum += more.buyoutSum;
  into.stockCount += more.stockCount;
  into.stockSum += more.stockSum;
  into.toClientCount += more.toClientCount;
  into.fromClientCount += more.fromClientCount;
  into.lostOrdersCount += more.lostOrdersCount;
  into.lostOrdersSum += more.lostOrdersSum;
  into.lostBuyoutsCount += more.lostBuyoutsCount;
  into.lostBuyoutsSum += more.lostBuyoutsSum;
}

// The entries in order, an entry whose key came before merged into that first entry.
template <class Entry, class KeyOf, class MergeInto>
std::vector<Entry> merged_by_key(const std::vector<Entry>& entries, KeyOf key_of, MergeInto merge_into) {
  std::vector<Entry> merged;
  // Holds positions in merged rather than pointers, since push_back may move the entries.
  std::map<std::int64_t, std::size_t> at;
  for (const Entry& entry : entries) {
    // merged.size() is the position the entry takes if its key is new; for a known key try_emplace
    // keeps the stored position. Keys 7, 9, 7 give positions 0, 1 and 0 again, so the third entry
    // is merged into the first.
    const auto [place, first] = at.try_emplace(key_of(entry), merged.size());
    if (first) {
      merged.push_back(entry);
    } else {
      merge_into(merged[place->second], entry);
    }
  }
  return merged;
}

// The offices in order, an office repeated (by officeID) merged into its first entry.
std::vector<OfficeMetricsData> merged_offices(const std::vector<OfficeMetricsData>& offices) {
  return merged_by_key(
      offices, [](const OfficeMetricsData& office) { return office.officeID; },
      [](OfficeMetricsData& into, const OfficeMetricsData& more) { add_quantities(into.metrics, more.metrics); });
}

// The sizes in order, a size repeated (by chrtID) merged into its first entry with its offices
// appended, then each size's repeated offices merged.
std::vector<SizeData> merged_sizes(const std::vector<SizeData>& sizes) {
  std::vector<SizeData> merged = merged_by_key(
      sizes, [](const SizeData& size) { return size.chrtID; },
      [](SizeData& into, const SizeData& more) {
        add_quantities(into.metrics, more.metrics);
        into.offices.insert(into.offices.end(), more.offices.begin(), more.offices.end());
      });
  // Runs after all sizes are joined, because appending the offices above can put the same office
  // into one size twice, and for every size, because a single entry may also repeat an office.
  for (SizeData& size : merged) size.offices = merged_offices(size.offices);
  return merged;
}

SizeMetrics whole_product_figures(const OfficeMetrics& office) {
  SizeMetrics figures;
  // Assigning through the base copies only the figures that offices and sizes share; what
  // SizeMetrics adds is not set from the office.
  static_cast<StockFigures&>(figures) = office;
  // The durations and monthly averages dropped here are not lost: place_in_office stores the
  // office's full metrics in the same record.
  figures.avgOrdersByMonth.clear();
  figures.saleRate = {};
  figures.avgStockTurnover = {};
  figures.officeMissingTime = {};
  return figures;
}

// Leaves kind alone: the caller sets it for an office of the whole product, while a size's offices
// keep the default size_in_office.
void place_in_office(FlatSizeOfficeRecord& record, const OfficeMetricsData& office) {
  record.region_name = office.regionName;
  record.office_name = office.officeName;
  record.office_metrics = office.metrics;
  record.office_id = office.officeID;
}

}  // namespace

std::vector<FlatSizeOfficeRecord> flatten_sizes_offices(const std::map<std::int64_t, StocksSizesData>& sizes,
                                                        const std::vector<StockProductData>& products) {
  const ProductNameIndex index{products};
  std::vector<FlatSizeOfficeRecord> records;
  for (const auto& [nm_id, answer] : sizes) {
    const ProductNames names = index.names_of(nm_id);
    const FlatSizeOfficeRecord product{.product_name = names.name, .brand_name = names.brand, .nm_id = nm_id};
    for (const OfficeMetricsData& office : merged_offices(answer.offices)) {
      // The reference holds only until the next emplace_back, so the record is completed within
      // this iteration.
      FlatSizeOfficeRecord& record = records.emplace_back(product);
      record.size_metrics = whole_product_figures(office.metrics);
      record.size_name = whole_product_size_name;
      record.kind = SizeOfficeKind::product_in_office;
      place_in_office(record, office);
    }
    for (const SizeData& size : merged_sizes(answer.sizes)) {
      FlatSizeOfficeRecord of_size = product;
      of_size.size_metrics = size.metrics;
      of_size.size_name = size.name;
      of_size.chrt_id = size.chrtID;
      // Must come before the lines below: the office records are copied from of_size while it has
      // the default kind, and only then does it become the summary and get moved in. A size with
      // two offices gives three records; one without offices gives just the summary.
      for (const OfficeMetricsData& office : size.offices) place_in_office(records.emplace_back(of_size), office);
      of_size.region_name = all_offices_region_name;
      of_size.kind = SizeOfficeKind::size_in_all_offices;
      records.push_back(std::move(of_size));
    }
  }
  return records;
}

}  // namespace quillon::market
