#pragma once
// The sizes answers flattened into one record per size and office, from which the synchronisations
// build their size-and-office stock rows.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "market/records/stocks/stock_metrics.h"
#include "market/records/stocks/stocks_products.h"
#include "market/records/stocks/stocks_sizes.h"

namespace quillon::market {

inline constexpr char whole_product_size_name[] = "<Общий по складу (nmID)>";
inline constexpr char all_offices_region_name[] = "Все склады (Размер)";

// Which of the three records a record is: its size and office alone cannot tell, since the
// marketplace may number a real size or office 0, as the records of the product as a whole and of
// a size's summary are. The numbers are those the stock table keeps.
enum class SizeOfficeKind : std::int64_t {
  size_in_office = 0,
  product_in_office = 1,   // an office of the product as a whole
  size_in_all_offices = 2,  // a size's summary
};

struct FlatSizeOfficeRecord {
  // The size's figures; for an office of the product as a whole, the office's figures without
  // durations, monthly averages or price.
  SizeMetrics size_metrics;
  std::string product_name;  // empty when the product is not in the product list
  std::string brand_name;
  std::string size_name;    // whole_product_size_name for an office of the product as a whole
  std::string region_name;  // all_offices_region_name for a size's summary record
  std::string office_name;  // empty for a size's summary record
  std::optional<OfficeMetrics> office_metrics;  // none for a size's summary record
  std::int64_t nm_id = 0;
  std::int64_t chrt_id = 0;    // 0 for an office of the product as a whole
  std::int64_t office_id = 0;  // 0 for a size's summary record
  SizeOfficeKind kind = SizeOfficeKind::size_in_office;

  bool operator==(const FlatSizeOfficeRecord&) const = default;
};

// Per product (ascending nm_id): a record for each office of the product as a whole, then for each
// size a record per office and one summary record. Names come from `products` (which may be empty).
// A size (chrtID) or an office (officeID) that an answer repeats gives one record, at its first
// place: the repeated entries' counts, sums and average orders are added up, the first entry's
// other figures and names kept.
std::vector<FlatSizeOfficeRecord> flatten_sizes_offices(const std::map<std::int64_t, StocksSizesData>& sizes,
                                                        const std::vector<StockProductData>& products);

}  // namespace quillon::market
