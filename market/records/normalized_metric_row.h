#pragma once
// One row of the normalised metric table: one value per day, product and metric key. The stock
// transformers build them; the analytics store writes and reads them. The field table gives the
// table's columns in order and the JSON object the interface receives (a value that is not finite
// is written null).

#include <cstdint>
#include <string>

#include "core/json/fwd.h"

namespace quillon::market {

struct NormalizedMetricRow {
  std::string date;          // "%Y-%m-%d"
  std::int64_t product_id = 0;  // the product's nm_id; 0 for the whole seller account
  std::string product_name;  // may be empty
  std::string metric;        // a Russian snake-case key such as "заказы_шт"
  double value = 0;
  std::string unit;
  std::string source;        // the writer's tag: "api", "manual", "calc", "fin_report", ...

  bool operator==(const NormalizedMetricRow&) const = default;
  static const json::RecordTable& json_table();
};

}  // namespace quillon::market
