#pragma once
// The baselines of the profit leak detector: for each cost item, the median of the products' shares
// of that cost (the sum of its absolute values) in their revenue, in percent, over the products
// with revenue above 0 in the period; none when fewer than two products have revenue.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/analytics/reads/dashboard/product_sums.h"

namespace quillon::analytics {

inline constexpr std::array<std::string_view, 7> leak_cost_items = {
    "комиссия_факт_руб", "себестоимость_товара_руб", "затраты_рекламу_руб", "логистика_общая_руб",
    "хранение_руб",      "налог_руб",                "штрафы_руб",
};

using LeakBaselines = std::map<std::string, std::optional<double>>;

// `products`: the sums of the revenue and every cost item per product.
LeakBaselines leak_baselines(const SumsOfProducts& products);

}  // namespace quillon::analytics
