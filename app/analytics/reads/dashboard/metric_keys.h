#pragma once
// The metric keys of `normalized_metrics` that the dashboard's figures are built from.

#include <array>
#include <string_view>

namespace quillon::analytics::metric_keys {

inline constexpr std::string_view revenue = "выкупы_руб";
inline constexpr std::string_view buyout_count = "выкупы_шт";
inline constexpr std::string_view order_revenue = "заказы_руб";
inline constexpr std::string_view order_count = "заказы_шт";
inline constexpr std::string_view net_profit = "чистая_прибыль_руб";
inline constexpr std::string_view ad_spend = "затраты_рекламу_руб";
inline constexpr std::string_view cost_of_goods = "себестоимость_товара_руб";
inline constexpr std::string_view turnover = "оборачиваемость_дн";
inline constexpr std::string_view net_margin = "рентабельность_чистая_(чистая, с учетом рекламы)_pct";
inline constexpr std::string_view orders_drr = "drr_к_заказам_pct";

// The shares averaged over product-days weighted by each product-day's revenue.
inline constexpr std::array<std::string_view, 4> revenue_weighted = {
    "маржинальность_валовая_(без рекламы)_pct",
    net_margin,
    orders_drr,
    "drr_к_выкупам_pct",
};

}  // namespace quillon::analytics::metric_keys
