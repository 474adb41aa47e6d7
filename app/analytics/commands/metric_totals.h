#pragma once
// A period's totals of a few metrics over chosen products, as the actions page compares the week
// before an action with the week after it: each metric's sum over the rows of the products given,
// or over every row (the account's among them) when none is given; 0 for a metric without rows.
// It only reads, under one hold of the database lock; storage failures are "Ошибка: " and the
// database's text.

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <vector>

#include "app/state/app_state.h"

namespace quillon::analytics {

std::expected<std::map<std::string, double>, std::string> get_metric_totals(std::string date_from, std::string date_to,
                                                                            std::vector<std::int64_t> product_ids,
                                                                            std::vector<std::string> metrics,
                                                                            app::AppState& state);

}  // namespace quillon::analytics
