#pragma once
// One run of the promotions synchronisation: the calendar of the next 180 days, the details of every
// promotion in batches of 100, and for every regular promotion its products (in action, then not),
// each analysed and stored. Every answer read is kept as a raw copy of its records written back.
// Only a failed promotions list ends the run; every other failure becomes a warning and the run
// goes on. A pause of 700 ms precedes every details batch and every products request; the database
// lock is never held across a pause or a request.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/db/database.h"
#include "core/json/fwd.h"
#include "market/wb/wildberries_adapter.h"
#include "platform/webview/app_handle.h"

namespace quillon::promotions {

struct PromotionsSyncResult {
  std::uint64_t promotions_total = 0;
  std::uint64_t promotions_regular = 0;  // type exactly "regular"
  std::uint64_t promotions_auto = 0;     // type exactly "auto"
  std::uint64_t products_analyzed = 0;
  std::uint64_t products_undefined_cost_price = 0;
  std::uint64_t raw_blobs_written = 0;
  std::uint64_t raw_blobs_failed = 0;
  std::uint64_t auto_skipped_nomenclatures = 0;
  std::uint64_t elapsed_ms = 0;
  std::vector<std::string> warnings;

  static const json::RecordTable& json_table();
};

// The payload of the event "promotion_sync_progress".
struct PromotionSyncProgress {
  std::string stage;  // "promotions_list", "details", "nomenclatures", "done"
  std::uint64_t current_idx = 0;
  std::uint64_t total = 0;
  std::optional<std::string> current_promo_name;
  std::string message;

  static const json::RecordTable& json_table();
};

// A refused event is ignored.
void emit_promotion_sync_progress(const webview::AppHandle& app, std::string_view stage, std::uint64_t current_idx,
                                  std::uint64_t total, std::optional<std::string> current_promo_name,
                                  std::string message);

// The run's error: "get_calendar_promotions failed: ..." or a poisoned database's text.
std::expected<PromotionsSyncResult, std::string> sync_promotions_calendar(const webview::AppHandle& app,
                                                                          db::Database& database,
                                                                          const std::filesystem::path& vault_root,
                                                                          const market::WildberriesAdapter& adapter,
                                                                          std::string_view token,
                                                                          std::int64_t seller_id);

}  // namespace quillon::promotions
