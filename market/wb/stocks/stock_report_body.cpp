/*
 * Writes two members into a JSON object that the caller has opened and will close.
 */
#include "market/wb/stocks/stock_report_body.h"

namespace quillon::market {

// The end is written before the start, though the parameters come the other way round; being of
// one type, swapped arguments would still compile.
void write_current_period(json::Writer& writer, std::string_view start, std::string_view end) {
  writer.key("currentPeriod");
  writer.begin_object();
  writer.key("end");
  writer.string(end);
  writer.key("start");
  writer.string(start);
  writer.end_object();
}

void write_avg_orders_order(json::Writer& writer) {
  writer.key("orderBy");
  writer.begin_object();
  writer.key("field");
  writer.string("avgOrders");
  writer.key("mode");
  writer.string("asc");
  writer.end_object();
}

}  // namespace quillon::market
