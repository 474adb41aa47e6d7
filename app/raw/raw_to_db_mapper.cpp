#include "app/raw/raw_to_db_mapper.h"

#include <span>

namespace quillon::app {

FinancialReportRow map_financial_row(const market::WBDetailReportItem& line) {
  return detail_items_to_financial_rows(std::span(&line, 1)).front();
}

std::optional<db::SupplyRow> map_supply_row(const market::WBSupply& supply) {
  if (!supply.supplyID) return std::nullopt;
  db::SupplyRow row;
  row.wb_supply_id = *supply.supplyID;
  row.wb_preorder_id = supply.preorderID;
  row.status_id = supply.statusID;
  row.box_type_id = supply.boxTypeID;
  row.create_date = supply.createDate.value_or("");
  row.supply_date = supply.supplyDate;
  row.fact_date = supply.factDate;
  row.updated_date = supply.updatedDate;
  return row;
}

}  // namespace quillon::app
