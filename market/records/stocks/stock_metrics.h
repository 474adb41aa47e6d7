#pragma once
// The block of figures that every entry of the stocks reports carries (orders, buyouts, stock,
// turnover, movements, lost orders and buyouts) and its small nested records. The products answer
// gives a `ProductMetrics` per product, the sizes answer a `SizeMetrics` per size and an
// `OfficeMetrics` per office; the three share eighteen keys and differ in their last keys and in
// which keys may be absent.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/fwd.h"

namespace quillon::json {
class Reader;
class Writer;
}  // namespace quillon::json

namespace quillon::market {

// A span given as days and hours.
struct DurationData {
  std::int64_t days = 0;
  std::int64_t hours = 0;

  bool operator==(const DurationData&) const = default;
  static const json::RecordTable& json_table();
};

// The average orders of one span; `start` and `end` are the marketplace's texts.
struct MonthlyAverageOrders {
  std::string start;
  std::string end;
  double value = 0;

  bool operator==(const MonthlyAverageOrders&) const = default;
  static const json::RecordTable& json_table();
};

struct PriceRange {
  double minPrice = 0;
  double maxPrice = 0;

  bool operator==(const PriceRange&) const = default;
  static const json::RecordTable& json_table();
};

// The eighteen figures of the three blocks, in their declaration order.
struct StockFigures {
  std::int64_t ordersCount = 0;
  double ordersSum = 0;
  double avgOrders = 0;
  std::vector<MonthlyAverageOrders> avgOrdersByMonth;  // absent reads as empty
  std::int64_t buyoutCount = 0;
  double buyoutSum = 0;
  double buyoutPercent = 0;
  std::int64_t stockCount = 0;
  double stockSum = 0;
  DurationData saleRate;  // its days are the turnover in days
  DurationData avgStockTurnover;
  std::int64_t toClientCount = 0;
  std::int64_t fromClientCount = 0;
  DurationData officeMissingTime;
  double lostOrdersCount = 0;  // a float, although a count
  double lostOrdersSum = 0;
  double lostBuyoutsCount = 0;  // a float, although a count
  double lostBuyoutsSum = 0;

  bool operator==(const StockFigures&) const = default;
};

// One product's block: every figure required, then `currentPrice` and `availability`.
struct ProductMetrics : StockFigures {
  PriceRange currentPrice;
  std::string availability;  // free text, such as "deficient"

  bool operator==(const ProductMetrics&) const = default;
  static const json::RecordTable& json_table();
};

// One size's block: the three spans may be absent (0 days 0 hours), `currentPrice` may be none.
struct SizeMetrics : StockFigures {
  std::optional<PriceRange> currentPrice;

  bool operator==(const SizeMetrics&) const = default;
  static const json::RecordTable& json_table();
};

// One office's block: the eighteen figures only; a price or availability given is skipped.
struct OfficeMetrics : StockFigures {
  bool operator==(const OfficeMetrics&) const = default;
  static const json::RecordTable& json_table();
};

// The value at the reader's position (the `metrics` of a product), consumed whole; `metrics` is
// left as it was when the read fails.
bool read_product_metrics(json::Reader& reader, ProductMetrics& metrics);
// All twenty keys in declaration order.
bool write_product_metrics(json::Writer& writer, const ProductMetrics& metrics);

}  // namespace quillon::market
