#include "market/records/advertising/advert_counts.h"

#include "core/json/json.h"
#include "core/json/record.h"

namespace quillon::market {

using namespace json::fields;

const json::RecordTable& AdvertInfo::json_table() {
  static const json::RecordTable table{"AdvertInfo", {
      field<&AdvertInfo::advertId>("advertId"),
      field<&AdvertInfo::changeTime>("changeTime"),
  }};
  return table;
}

const json::RecordTable& AdvertListData::json_table() {
  static const json::RecordTable table{"AdvertListData", {
      field<&AdvertListData::type>("type"),
      field<&AdvertListData::status>("status"),
      field<&AdvertListData::count>("count"),
      field<&AdvertListData::advert_list>("advert_list"),
  }};
  return table;
}

const json::RecordTable& AdvertsCountResponse::json_table() {
  static const json::RecordTable table{"AdvertsCountResponse", {
      field<&AdvertsCountResponse::adverts>("adverts"),
      field<&AdvertsCountResponse::all>("all"),
  }};
  return table;
}

std::expected<AdvertsCountResponse, json::ReadError> read_adverts_count_response(std::string_view body) {
  return json::read<AdvertsCountResponse>(body, json::Use::answer_text);
}

}  // namespace quillon::market
