#pragma once
// The JSON form of today's live view and the copies the command keeps. The form is the field
// tables of the records (every key always written, in order; absent values and numbers that are
// not finite as null), so writing never fails for any value a result can hold.

#include <string>
#include <vector>

#include "app/realtime/realtime_engine.h"

namespace quillon::realtime {

std::string serialize_realtime_today(const RealtimeToday& today);

// Deep copies: the cache keeps its own, and every answer from it is a copy of its own.
RealtimeToday clone_realtime_today(const RealtimeToday& today);
std::vector<SkuTop> clone_sku_top_rows(const std::vector<SkuTop>& rows);

}  // namespace quillon::realtime
