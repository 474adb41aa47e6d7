#pragma once
// The compliance data of a period for the interface, seller 1, both bounds passed unchanged (see
// the lists of app/compliance/store/lists.h for how they compare): one list per table and the
// period's summary. A failed read answers its prefix and the storage error's text.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "app/compliance/store/rows.h"
#include "app/state/app_state.h"
#include "core/json/fwd.h"

namespace quillon::compliance {

struct ComplianceSummary {
  double total_period = 0;  // compliance_total
  std::uint64_t penalties_count = 0;
  std::uint64_t deductions_count = 0;
  std::uint64_t warehouse_measurements_count = 0;
  std::uint64_t goods_labeling_count = 0;
  std::uint64_t antifraud_orders_count = 0;
  double antifraud_total_sum = 0;  // the listed weeks' whole sums, also of weeks only partly inside

  static const json::RecordTable& json_table();
};

std::expected<std::vector<WbPenaltyRow>, std::string> list_penalties(std::string date_from, std::string date_to,
                                                                     app::AppState& state);
std::expected<std::vector<WbWarehouseMeasurementRow>, std::string> list_warehouse_measurements(std::string date_from,
                                                                                               std::string date_to,
                                                                                               app::AppState& state);
std::expected<std::vector<WbDeductionRow>, std::string> list_deductions(std::string date_from, std::string date_to,
                                                                        app::AppState& state);
std::expected<std::vector<WbGoodsLabelingRow>, std::string> list_goods_labeling(std::string date_from,
                                                                                std::string date_to,
                                                                                app::AppState& state);
std::expected<std::vector<WbAntifraudOrderRow>, std::string> list_antifraud_orders(std::string date_from,
                                                                                   std::string date_to,
                                                                                   app::AppState& state);

// The total, then the rows of the five lists counted in this order, each a separate read; stops at
// the first failure.
std::expected<ComplianceSummary, std::string> get_compliance_summary(std::string date_from, std::string date_to,
                                                                     app::AppState& state);

}  // namespace quillon::compliance
