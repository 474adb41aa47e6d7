#include "app/cash_bridge/documents.h"

#include "core/json/record.h"

namespace quillon::cash_bridge {

const json::RecordTable& WbWeekPayout::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"WbWeekPayout", {
      field<&WbWeekPayout::week_index>("week_index"),
      field<&WbWeekPayout::amount_kopecks>("amount_kopecks"),
      field<&WbWeekPayout::source>("source"),
  }};
  return table;
}

}  // namespace quillon::cash_bridge
