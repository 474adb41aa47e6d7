#pragma once
// The Google Sheets API v4 client: the five calls the export makes, each one request with the bearer
// token it was made with, never retried. Its errors are its own texts: the transport's error, the
// service's status with its answer body, or an answer that does not read. The spreadsheet id and the
// range are percent-encoded as path segments; ":clear" and ":batchUpdate" follow them literally.

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/value.h"
#include "market/errors/google_auth_error.h"
#include "market/http/curl_transport.h"

namespace quillon::market {

// One cell sent to the service: a string (text), an integer, a number (real) or null (empty).
using SheetCell = json::Value;
using SheetRow = std::vector<SheetCell>;

struct SheetsClient {
  std::shared_ptr<CurlTransport> transport;
  std::string root;  // ends with "/"
  std::string access_token;
};

// Sends nothing: a bad token shows at the first call. `TokenIo` when the HTTP client cannot be built.
std::expected<SheetsClient, GoogleAuthError> create_sheets_hub(std::string access_token);

// spreadsheets.get: the titles of the tabs that have one, in order.
std::expected<std::vector<std::string>, std::string> get_sheet_titles(const SheetsClient& client,
                                                                       std::string_view spreadsheet_id);
// spreadsheets.batchUpdate with one addSheet per title, only the title set.
std::expected<void, std::string> add_sheets(const SheetsClient& client, std::string_view spreadsheet_id,
                                            const std::vector<std::string>& titles);
// spreadsheets.values.get of the values themselves, not their display in the sheet's locale (which
// would turn -1234.5 into the text "-1234,5"): numbers come back as numbers, texts as texts, dates as
// their displayed text ("2024-05-01"), empty cells as "". No values: no rows.
std::expected<std::vector<SheetRow>, std::string> get_values(const SheetsClient& client,
                                                            std::string_view spreadsheet_id, std::string_view range);
// spreadsheets.values.clear with an empty object.
std::expected<void, std::string> clear_values(const SheetsClient& client, std::string_view spreadsheet_id,
                                              std::string_view range);
// spreadsheets.values.update with valueInputOption=USER_ENTERED and {"values": rows}, nulls kept.
std::expected<void, std::string> update_values(const SheetsClient& client, std::string_view spreadsheet_id,
                                               std::string_view range, const std::vector<SheetRow>& rows);

}  // namespace quillon::market
