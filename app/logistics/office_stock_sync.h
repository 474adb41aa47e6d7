#pragma once
// The stock-by-office synchronisation: for every known SKU, the marketplace's stock report by size
// and office over the last 14 days (one request at a time, at least 7 seconds apart), each answer
// kept in the raw store, and at the end the rows of today's local date in `stocks_sizes_offices`
// replaced in one transaction; rows of other dates stay. Progress goes out as `app_log` lines. A size
// or office of an answer that does not read is left out, and the report's warnings name it.
//
// The run tests its own cancel flag before each SKU and before each 1-second step of a pause, never
// during a request; a cancelled run, or one in which no SKU answered, leaves the table as it was
// and returns its report. The `Database` lock is held only inside each read, each raw-store put and
// the final write, never over a request or a pause. The token appears in no line or error.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/analytics/reads/logistics_queries.h"
#include "app/analytics/store/stock_tables.h"
#include "app/db/database.h"
#include "core/json/fwd.h"
#include "core/time/cancel_flag.h"
#include "market/wb/transform/flat_sizes_offices.h"
#include "platform/webview/app_handle.h"

namespace quillon::logistics {

struct OfficeStockSyncReport {
  std::uint64_t skus_total = 0;
  std::uint64_t skus_synced = 0;
  std::uint64_t skus_failed = 0;
  std::uint64_t rows_inserted = 0;
  std::uint32_t raw_files_ok = 0;
  std::uint32_t raw_files_failed = 0;
  bool cancelled = false;
  std::uint64_t duration_ms = 0;
  std::vector<std::string> warnings;

  static const json::RecordTable& json_table();
};

// The table row of one flattened record, dated `date`, named from `names` when it knows the SKU;
// without office measures the 13 `_office` columns are -1.
analytics::StockSizeOfficeRow to_stock_office_row(const market::FlatSizeOfficeRecord& record,
                                                  const analytics::SkuNames& names, std::string_view date);

// Errors (each also sent as an error line): "Ошибка загрузки профиля: {}", "Токен Wildberries не
// найден. …", "Ошибка создания WB adapter: {}", "Ошибка чтения known_skus: {}", "В БД нет известных
// SKU — …", the «Аналитика» permission text (a token that lacks the category, read as the
// synchronisations read it: app/token/token_access.h), the text that asks to connect the cabinet again
// (a token refused as a whole), and "Ошибка записи stocks_sizes_offices: {}".
std::expected<OfficeStockSyncReport, std::string> run_office_stock_sync(db::Database& database,
                                                                        const std::filesystem::path& vault_root,
                                                                        const time::CancelFlag& cancel,
                                                                        const webview::AppHandle& app);

}  // namespace quillon::logistics
