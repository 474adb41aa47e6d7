#pragma once
// One row of the `financial_reports` table as its insert takes it: 50 fields named after the
// columns they feed, in column order, each holding a value. The defaults are the columns' own
// (empty text, 0, 0.0, and 1 for `report_type`: a line that does not say which report it belongs
// to counts as a line of the main report).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/json/fwd.h"
#include "market/records/finance/detail_report_item.h"

namespace quillon::analytics {

struct FinancialReportRow {
  std::int64_t realizationreport_id = 0;
  std::int64_t rrd_id = 0;
  std::string rr_dt;
  std::int64_t nm_id = 0;
  std::string subject_name;
  std::string brand_name;
  std::string sa_name;
  std::string barcode;
  std::string ts_name;
  std::string doc_type_name;
  std::string supplier_oper_name;
  std::string bonus_type_name;
  std::string order_dt;
  std::string sale_dt;
  std::int64_t quantity = 0;
  std::int64_t delivery_amount = 0;
  std::int64_t return_amount = 0;
  double retail_price = 0;
  double retail_amount = 0;
  double retail_price_withdisc_rub = 0;
  std::int64_t sale_percent = 0;
  double product_discount_for_report = 0;
  double ppvz_spp_prc = 0;
  double ppvz_for_pay = 0;
  double commission_percent = 0;
  double ppvz_kvw_prc_base = 0;
  double ppvz_kvw_prc = 0;
  double ppvz_sales_commission = 0;
  double ppvz_vw = 0;
  double ppvz_vw_nds = 0;
  double ppvz_reward = 0;
  double delivery_rub = 0;
  double rebill_logistic_cost = 0;
  double dlv_prc = 0;
  double acquiring_fee = 0;
  double acquiring_percent = 0;
  double storage_fee = 0;
  double acceptance = 0;
  double penalty = 0;
  double additional_payment = 0;
  double deduction = 0;
  std::string office_name;
  std::string site_country;
  std::string country_name;
  std::string oblast_okrug_name;
  std::string region_name;
  std::string srid;
  std::int64_t report_type = 1;
  double cashback_amount = 0;
  double cashback_discount = 0;

  // The column names, in column order.
  static const json::RecordTable& json_table();
};

// One row per report line, in order; each field takes the line's field of the same name, or the
// default when that is absent. The lines are only read.
std::vector<FinancialReportRow> detail_items_to_financial_rows(std::span<const market::WBDetailReportItem> lines);

}  // namespace quillon::analytics
