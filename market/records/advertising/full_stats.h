#pragma once
// The full advertising statistics (GET /adv/v3/fullstats): per campaign, its days, each day's app
// types and each app type's products, with the same eleven figures at every level. The date-range
// synchronisation keeps each chunk as the stored "wb_campaigns" list. Every key that is not a list
// is required; none takes null; an absent list reads as empty.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "core/json/read_error.h"
#include "core/json/record_list.h"

namespace quillon::json {
class Writer;
}  // namespace quillon::json

namespace quillon::market {

// The figures of every level.
struct AdFigures {
  std::int64_t atbs = 0;
  std::int64_t canceled = 0;
  std::int64_t clicks = 0;
  double cpc = 0;
  double cr = 0;
  double ctr = 0;
  std::int64_t orders = 0;
  std::int64_t shks = 0;
  double sum = 0;
  double sum_price = 0;
  std::int64_t views = 0;

  bool operator==(const AdFigures&) const = default;
};

// One product of one campaign, day and app type: one `campaign_stats` row.
struct NmStat : AdFigures {
  std::string name;
  std::int64_t nmId = 0;

  bool operator==(const NmStat&) const = default;
  static const json::RecordTable& json_table();
};

struct AppStat : AdFigures {
  std::int64_t appType = 0;
  std::vector<NmStat> nms;

  bool operator==(const AppStat&) const = default;
  static const json::RecordTable& json_table();
};

struct DayStat : AdFigures {
  std::vector<AppStat> apps;
  std::string date;  // RFC 3339 as the answer writes it; its first ten characters are the rows' day

  bool operator==(const DayStat&) const = default;
  static const json::RecordTable& json_table();
};

struct BoosterStat {
  std::int64_t avg_position = 0;
  std::string date;  // the answer's text, not read as a date
  std::int64_t nm = 0;

  bool operator==(const BoosterStat&) const = default;
  static const json::RecordTable& json_table();
};

// One campaign's totals for the period (the spend, views and clicks of today's live view).
struct CampaignStat : AdFigures {
  std::int64_t advertId = 0;
  std::vector<BoosterStat> boosterStats;
  std::vector<DayStat> days;

  bool operator==(const CampaignStat&) const = default;
  static constexpr std::string_view list_key = "advertId";
  static const json::RecordTable& json_table();
};

// An answer body; a campaign that does not read is left out and noted.
std::expected<json::RecordList<CampaignStat>, json::ReadError> read_campaign_stats(std::string_view body);
// A stored "wb_campaigns" list: its texts must be valid UTF-8.
std::expected<std::vector<CampaignStat>, json::ReadError> read_stored_campaign_stats(std::string_view stored);
// The stored "wb_campaigns" list: every key of every level.
std::string write_campaign_stats(const std::vector<CampaignStat>& campaigns);
// One product's thirteen keys in declaration order, at the writer's position.
void write_nm_stat(json::Writer& writer, const NmStat& stat);

}  // namespace quillon::market
