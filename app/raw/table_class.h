#pragma once
// The tables materialisation can rebuild from the raw store, one value per class. The text form is
// the value's JSON form and its name in every message; the declaration order is the order of the
// default list. A text outside the eleven does not read: the reader's "unknown variant" error lists
// them all in that order.

#include <cstdint>
#include <span>
#include <string_view>

namespace quillon::raw {

enum class TableClass : std::uint8_t {
  financial_reports,
  orders_geo,
  campaign_stats,
  analytics,
  stocks_products,
  supplies,
  wb_penalties,
  wb_warehouse_measurements,
  wb_deductions,
  wb_goods_labeling,
  wb_antifraud_orders,
};

// Every text form, in declaration order (the JSON codec finds it by argument lookup).
std::span<const std::string_view> enum_names(TableClass);
std::string_view table_class_name(TableClass table_class);
// The eleven classes in declaration order.
std::span<const TableClass> all_table_classes();

}  // namespace quillon::raw
