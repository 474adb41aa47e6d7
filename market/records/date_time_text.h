#pragma once
// A date-time of an answer kept as the answer writes it, not turned into a UTC instant: the text of
// an RFC 3339 date-time, checked as a date-time field checks it (the same refusals), without the
// white space the promotions calendar may send after the zone. Its day is its first ten characters,
// in the zone it was written in, as every stamp the application keeps.

#include "core/json/codec.h"

namespace quillon::market {

// For a std::string field.
const json::Codec& date_time_text_codec();
// For a std::optional<std::string> field: null is none.
const json::Codec& optional_date_time_text_codec();

}  // namespace quillon::market
