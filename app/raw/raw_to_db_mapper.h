#pragma once
// The pure mappers from decoded marketplace records to table rows, shared by the interval
// synchronisation (fresh answers) and materialisation (answers read back from the raw store), so
// that both write identical rows. They touch neither database nor files and never fail: an absent
// text is "", an absent number 0, and a record that lacks what its row needs gives no row.

#include <optional>

#include "app/analytics/financial_report_row.h"
#include "app/db/supplies.h"
#include "market/records/finance/detail_report_item.h"
#include "market/records/supplies/supply.h"

namespace quillon::app {

// Every used field by its own name; an absent `report_type` is 1, a line of the main report.
FinancialReportRow map_financial_row(const market::WBDetailReportItem& line);

// None without `supplyID`. The list answer carries no warehouses, acceptance cost or quantity:
// those stay absent (or "" and 0) so that the supplies writer keeps the stored ones.
std::optional<db::SupplyRow> map_supply_row(const market::WBSupply& supply);

}  // namespace quillon::app
