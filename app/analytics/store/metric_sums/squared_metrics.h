#pragma once
// The metrics whose month cells keep the sum of their values' squares. They are those whose daily
// variation the dashboard reads: the orders and the revenue of its XYZ classes. The other metrics'
// month cells leave the squares out. That makes a month's cells about two fifths smaller, and they
// are read and written again with each day's rows. A change here asks for the sums to be built
// again (db::schema::metric_sums_format).

#include <algorithm>
#include <array>
#include <string_view>

namespace quillon::analytics {

inline constexpr std::array<std::string_view, 2> squared_metrics{"заказы_шт", "выкупы_руб"};

inline bool month_cells_keep_squares(std::string_view metric) {
  return std::ranges::find(squared_metrics, metric) != squared_metrics.end();
}

}  // namespace quillon::analytics
