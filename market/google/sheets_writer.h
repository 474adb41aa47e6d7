#pragma once
// Writing rows into tabs of a Google spreadsheet: reading the tab titles, creating missing tabs, and
// rewriting one tab for one period, which replaces the rows dated in the period and keeps the rest.
// A data row's first cell is its date, "YYYY-MM-DD". Errors are the Sheets client's texts, not
// wrapped and not logged.
//
// Two rewrites of one tab of one spreadsheet in this process run one after the other. The rows kept
// are read back as values, so their numbers are written back as numbers. Text cells that the service
// would take for a formula (first character "=", "+", "-" or "@", not a plain number) are sent with
// a leading apostrophe, which the service keeps as text and does not show; a number never gets one.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "market/google/sheets_client.h"

namespace quillon::market {

std::expected<std::vector<std::string>, std::string> list_sheet_titles(const SheetsClient& client,
                                                                        std::string_view spreadsheet_id);

// Adds, in one batch, the wanted tabs whose exact title is missing; nothing is sent when none is.
std::expected<void, std::string> ensure_sheet_tabs(const SheetsClient& client, std::string_view spreadsheet_id,
                                                   const std::vector<std::string>& tab_names);

// Ensures the tab, reads "<tab>!A1:ZZ", clears "<tab>!A:ZZ" and writes from "<tab>!A1": the header,
// the rows read (first row dropped) whose first cell is not a text within [date_from, date_to]
// (byte order, both ends included), then `rows`. When the write fails after the clear, the rows
// read are written back once, and the write's error is returned.
std::expected<void, std::string> rewrite_sheet_period(const SheetsClient& client, std::string_view spreadsheet_id,
                                                      std::string_view tab_name, const SheetRow& header,
                                                      const std::vector<SheetRow>& rows, std::string_view date_from,
                                                      std::string_view date_to);

// The cell as it is sent: a guarded text gets its apostrophe; anything else unchanged.
SheetCell guarded_cell(const SheetCell& cell);

}  // namespace quillon::market
