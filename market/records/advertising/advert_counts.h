#pragma once
// The campaign-count answer (GET /adv/v1/promotion/count): the seller's campaigns in groups of
// type and status. The synchronisations ask statistics for the campaigns of the groups whose status
// is 7, 9 or 11. Only read, from answer text. The marketplace may leave out any key and sends
// `adverts` null for a seller without campaigns: an absent key or that null reads as 0, an empty
// list or none, and a campaign without its id (0) is none to ask for.

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "core/json/read_error.h"
#include "core/json/record_list.h"
#include "core/time/instant.h"

namespace quillon::market {

struct AdvertInfo {
  std::int64_t advertId = 0;
  std::optional<time::UtcInstant> changeTime;  // read, not used

  bool operator==(const AdvertInfo&) const = default;
  static constexpr std::string_view list_key = "advertId";
  static const json::RecordTable& json_table();
};

struct AdvertListData {
  std::int64_t type = 0;
  std::int64_t status = 0;
  std::int64_t count = 0;
  json::RecordList<AdvertInfo> advert_list;

  bool operator==(const AdvertListData&) const = default;
  static constexpr std::string_view list_key = "type";
  static const json::RecordTable& json_table();
};

struct AdvertsCountResponse {
  json::RecordList<AdvertListData> adverts;
  std::int64_t all = 0;  // the seller's campaigns in all, for a progress line

  static const json::RecordTable& json_table();
};

// An answer body.
std::expected<AdvertsCountResponse, json::ReadError> read_adverts_count_response(std::string_view body);

}  // namespace quillon::market
