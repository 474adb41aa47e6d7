#pragma once
// Reports of the analytics host that are answered through a task: create the task for a period,
// poll its status (a 5-second sleep before each of at most 30 polls) and download its rows. One flow
// serves every report kind; only the kind (the path segment and the console tag) and the row type
// differ.

#include <expected>
#include <string>
#include <string_view>

#include "core/json/record_list.h"
#include "market/errors/marketplace_error.h"
#include "market/records/report_tasks/acceptance_item.h"
#include "market/records/report_tasks/paid_storage_item.h"
#include "market/wb/wildberries_adapter.h"

namespace quillon::market {

// The rows of the report of `kind` ("paid_storage", "acceptance_report") for date_from .. date_to
// (texts, sent as given), a row that does not read left out and noted. Row types: WBPaidStorageItem
// and WBAcceptanceItem.
template <class Row>
std::expected<json::RecordList<Row>, MarketplaceError> fetch_report_task(const WildberriesAdapter& adapter,
                                                                        std::string_view token, std::string_view kind,
                                                                        std::string_view date_from,
                                                                        std::string_view date_to);

std::expected<json::RecordList<WBPaidStorageItem>, MarketplaceError> fetch_paid_storage_report(
    const WildberriesAdapter& adapter, std::string_view token, std::string_view date_from, std::string_view date_to);

std::expected<json::RecordList<WBAcceptanceItem>, MarketplaceError> fetch_acceptance_report(
    const WildberriesAdapter& adapter, std::string_view token, std::string_view date_from, std::string_view date_to);

// A task id as one path segment: letters, digits and "-" as they are, every other byte as %XX.
std::string task_id_segment(std::string_view task_id);

}  // namespace quillon::market
