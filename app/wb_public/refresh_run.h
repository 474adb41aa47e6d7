#pragma once
// The warehouse-speed refresh: one background task that asks the public card service for every
// chunk of the seller's SKUs at every destination of the catalogue, one request at a time, stores
// each answer's snapshot rows at once, reports progress, and finishes its run row as "completed",
// "cancelled" or "failed".
//
// The run takes the `Database` lock only inside single storage operations, never across a request
// or a pause. It reads the cancel flag before each request and after the last destination of each
// chunk, never during a pause or a retry wait. A failed request is a warning, not an ending; more
// than half of at least 20 requests failing aborts the run. The slot holds the run's id from its
// first "Запрос" progress on and is emptied by the task before its final event.

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/db/database.h"
#include "app/state/app_state.h"
#include "app/wb_public/card_records.h"
#include "app/wb_public/store/speed_tables.h"
#include "core/json/fwd.h"
#include "core/sqlite/error.h"
#include "core/time/cancel_flag.h"
#include "platform/webview/app_handle.h"

namespace quillon::wb_public {

inline constexpr std::string_view progress_event = "wb_speed_refresh_progress";
inline constexpr std::string_view completed_event = "wb_speed_refresh_completed";
inline constexpr std::string_view failed_event = "wb_speed_refresh_failed";

struct SpeedRefreshParams {
  webview::AppHandle app;
  std::shared_ptr<db::Database> db;
  std::shared_ptr<time::CancelFlag> cancel;      // only read by the run
  std::shared_ptr<app::SpeedRefreshSlot> slot;  // 0: claimed by the start, no run id yet
  std::int64_t seller_id = 1;
  std::size_t chunk_size = 100;  // greater than 0
  std::uint64_t pause_ms = 200;  // after every request, the last one too
};

enum class SpeedRefreshStage { loading_skus, polling_destinations, persisting, done };
std::span<const std::string_view> enum_names(SpeedRefreshStage);

// The payload of "wb_speed_refresh_progress".
struct SpeedRefreshProgress {
  std::int64_t refresh_id = 0;  // 0 until the run row exists
  std::uint64_t current_step = 0;
  std::uint64_t total_steps = 0;
  SpeedRefreshStage stage = SpeedRefreshStage::loading_skus;
  std::string message;
  std::uint32_t requests_sent = 0;
  std::uint32_t requests_failed = 0;

  static const json::RecordTable& json_table();
};

// The payload of "wb_speed_refresh_completed".
struct SpeedRefreshSummary {
  std::int64_t refresh_id = 0;
  std::string status;  // "completed", "cancelled" or "failed"
  std::int64_t duration_ms = 0;
  std::uint32_t requests_sent = 0;
  std::uint32_t requests_failed = 0;
  std::uint64_t snapshots_inserted = 0;

  static const json::RecordTable& json_table();
};

// An ending without a summary; its text is the payload of "wb_speed_refresh_failed".
struct SpeedRefreshError {
  enum class Kind { no_skus, db, http_client };
  Kind kind = Kind::no_skus;
  std::string detail;  // the storage or HTTP client error's text

  std::string text() const;
};

struct SpeedRefreshOutcome {
  SpeedRefreshSummary summary;
  std::vector<std::string> warnings;
};

std::expected<SpeedRefreshOutcome, SpeedRefreshError> run_speed_refresh(const SpeedRefreshParams& params);

// Runs the refresh, empties the slot, then emits the completion or failure event.
void warehouse_speed_refresh_task(const SpeedRefreshParams& params);

// The seller's distinct `known_skus` ids above 0, under one hold of the lock.
std::expected<std::vector<std::int64_t>, sqlite::Error> list_seller_skus_for_polling(db::Database& database,
                                                                                     std::int64_t seller_id);

// One row per (product, warehouse) of the answer: the stocks in size order, the first stock of a
// warehouse winning, then the product's own warehouse when no stock named it. Pure.
std::vector<NewSpeedSnapshot> build_speed_snapshot_rows(const PublicCardResponse& answer, std::int64_t refresh_id,
                                                        std::int64_t seller_id, std::int64_t dest_id);

// Puts the progress's run id into an empty (or only claimed) slot, then emits the event.
void emit_speed_refresh_progress(const SpeedRefreshParams& params, const SpeedRefreshProgress& progress);

}  // namespace quillon::wb_public
