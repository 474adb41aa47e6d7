#pragma once
// The camel-case finance row renamed into the snake-case row in which the system keeps finance data.
// A pure renaming: values move unchanged, `title` is dropped, and `suppliercontract_code` and
// `ppvz_supplier_id`, which the camel-case row lacks, stay absent.

#include <vector>

#include "market/records/finance/detail_report_item.h"
#include "market/records/finance/detail_report_item_v1.h"

namespace quillon::market {

// Consumes the row: its texts are moved, not copied.
WBDetailReportItem v1_to_detail_report_item(WBDetailReportItemV1 row);

// A whole page, in order; the result is allocated once and the source released after its last row.
std::vector<WBDetailReportItem> v1_page_to_detail_report_items(std::vector<WBDetailReportItemV1> page);

}  // namespace quillon::market
