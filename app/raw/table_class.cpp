/*
 * Maps each table class to its text and lists the classes, from two constant arrays that the
 * functions expose as views or index without allocating.
 */
#include "app/raw/table_class.h"

#include <array>

namespace quillon::raw {
namespace {

// Indexed by the enumerator's value, so the order must match the enum: supplies is 5 and reads
// names[5]. Swapped entries would still compile, but misname classes.
constexpr std::array<std::string_view, 11> names{
    "financial_reports", "orders_geo",   "campaign_stats",            "analytics",
    "stocks_products",   "supplies",     "wb_penalties",              "wb_warehouse_measurements",
    "wb_deductions",     "wb_goods_labeling", "wb_antifraud_orders",
};

constexpr std::array classes{
    TableClass::financial_reports, TableClass::orders_geo,   TableClass::campaign_stats,
    TableClass::analytics,         TableClass::stocks_products, TableClass::supplies,
    TableClass::wb_penalties,      TableClass::wb_warehouse_measurements, TableClass::wb_deductions,
    TableClass::wb_goods_labeling, TableClass::wb_antifraud_orders,
};

}  // namespace

std::span<const std::string_view> enum_names(TableClass) { return names; }

std::string_view table_class_name(TableClass table_class) { return names[static_cast<std::size_t>(table_class)]; }

std::span<const TableClass> all_table_classes() { return classes; }

}  // namespace quillon::raw
