/*
 * Reads the campaign-count answer through three nested tables: the response holds groups, and each
 * group holds its campaigns. Most keys fall back to the member's initial value when absent, so a
 * sparse answer still gives a usable record.
 */
#include "market/records/advertising/advert_counts.h"

#include "core/json/json.h"
#include "core/json/record.h"

namespace quillon::market {

using namespace json::fields;

const json::RecordTable& AdvertInfo::json_table() {
  static const json::RecordTable table{"AdvertInfo", {
      field<&AdvertInfo::advertId>("advertId", defaulted),
      field<&AdvertInfo::changeTime>("changeTime", optional),
  }};
  return table;
}

// `count` is taken as sent and not compared with the length of `advert_list`, so the two may
// disagree.
const json::RecordTable& AdvertListData::json_table() {
  static const json::RecordTable table{"AdvertListData", {
      field<&AdvertListData::type>("type", defaulted),
      field<&AdvertListData::status>("status", defaulted),
      field<&AdvertListData::count>("count", defaulted),
      field<&AdvertListData::advert_list>("advert_list", defaulted),
  }};
  return table;
}

// Only `adverts` accepts null as well as absence: {"adverts": null} gives an empty list and `all`
// 0, while a null `all` is still an error.
const json::RecordTable& AdvertsCountResponse::json_table() {
  static const json::RecordTable table{"AdvertsCountResponse", {
      field<&AdvertsCountResponse::adverts>("adverts", defaulted_or_null),
      field<&AdvertsCountResponse::all>("all", defaulted),
  }};
  return table;
}

std::expected<AdvertsCountResponse, json::ReadError> read_adverts_count_response(std::string_view body) {
  return json::read<AdvertsCountResponse>(body, json::Use::answer_text);
}

}  // namespace quillon::market
