/*
 * Lists the columns of a metric row once, in a table built on the first call and shared by
 * reference afterwards.
 */
#include "market/records/normalized_metric_row.h"

#include "core/json/record.h"

namespace quillon::market {

const json::RecordTable& NormalizedMetricRow::json_table() {
  using namespace json::fields;
  using Row = NormalizedMetricRow;
  // Entry order is column order, so moving a line changes the stored layout too.
  static const json::RecordTable table{"NormalizedMetricRow", {
      field<&Row::date>("date"),
      field<&Row::product_id>("product_id"),
      field<&Row::product_name>("product_name"),
      field<&Row::metric>("metric"),
      field<&Row::value>("value"),
      field<&Row::unit>("unit"),
      field<&Row::source>("source"),
  }};
  return table;
}

}  // namespace quillon::market
