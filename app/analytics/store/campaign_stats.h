#pragma once
// The advertising statistics (`campaign_stats`, one row per day, campaign, app type and product):
// the batch upsert and the period read summed over app types.
//
// Both come in two forms: on the `Database`, taking its lock for the whole run, and on a connection
// whose lock the caller already holds. The upsert opens no transaction: the first failing row ends
// the batch with its error and the rows before it stay. A failed read returns no rows. Without a
// seller the upsert's rows take the `seller_id` column's default; the read covers every seller.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/db/database.h"
#include "core/json/fwd.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

// `app_type` is stored but not written to JSON (14 keys), and is 0 in rows read back.
struct CampaignStatRow {
  std::string date;
  std::int64_t advert_id = 0;
  std::int64_t app_type = 0;
  std::int64_t nm_id = 0;
  std::string nm_name;
  std::int64_t views = 0;
  std::int64_t clicks = 0;
  double ctr = 0;
  double cpc = 0;
  std::int64_t atbs = 0;
  std::int64_t orders = 0;
  double cr = 0;
  std::int64_t shks = 0;
  double sum = 0;
  double sum_price = 0;

  bool operator==(const CampaignStatRow&) const = default;
  static const json::RecordTable& json_table();
};

// Upserts on (date, advert_id, app_type, nm_id), replacing the eleven other columns.
std::expected<void, sqlite::Error> upsert_campaign_stat(sqlite::Connection& connection,
                                                        std::span<const CampaignStatRow> rows,
                                                        std::optional<std::int64_t> seller_id = std::nullopt);
std::expected<void, sqlite::Error> upsert_campaign_stat(db::Database& database, std::span<const CampaignStatRow> rows,
                                                        std::optional<std::int64_t> seller_id = std::nullopt);

// The rows dated `date_from` to `date_to` (both included), one per (date, advert_id, nm_id,
// nm_name) with the counts and amounts summed over app types and ctr, cpc and cr recomputed from
// the sums (0 where their divisor is 0); ordered by date, advert_id, nm_id.
std::expected<std::vector<CampaignStatRow>, sqlite::Error> list_campaign_stats(sqlite::Connection& connection,
                                                                               std::string_view date_from,
                                                                               std::string_view date_to);
std::expected<std::vector<CampaignStatRow>, sqlite::Error> list_campaign_stats(db::Database& database,
                                                                               std::string_view date_from,
                                                                               std::string_view date_to);

// The distinct campaign ids of the rows dated `date_from` to `date_to` (both included), ascending,
// from the table's unique key alone.
std::expected<std::vector<std::int64_t>, sqlite::Error> list_campaign_ids(db::Database& database,
                                                                          std::string_view date_from,
                                                                          std::string_view date_to);

}  // namespace quillon::analytics
