#include "market/wb/transform/flat_sizes_offices.h"

#include "market/wb/transform/product_names.h"

namespace quillon::market {
namespace {

SizeMetrics whole_product_figures(const OfficeMetrics& office) {
  SizeMetrics figures;
  static_cast<StockFigures&>(figures) = office;
  figures.avgOrdersByMonth.clear();
  figures.saleRate = {};
  figures.avgStockTurnover = {};
  figures.officeMissingTime = {};
  return figures;
}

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
    for (const OfficeMetricsData& office : answer.offices) {
      FlatSizeOfficeRecord& record = records.emplace_back(product);
      record.size_metrics = whole_product_figures(office.metrics);
      record.size_name = whole_product_size_name;
      place_in_office(record, office);
    }
    for (const SizeData& size : answer.sizes) {
      FlatSizeOfficeRecord of_size = product;
      of_size.size_metrics = size.metrics;
      of_size.size_name = size.name;
      of_size.chrt_id = size.chrtID;
      for (const OfficeMetricsData& office : size.offices) place_in_office(records.emplace_back(of_size), office);
      of_size.region_name = all_offices_region_name;
      records.push_back(std::move(of_size));
    }
  }
  return records;
}

}  // namespace quillon::market
