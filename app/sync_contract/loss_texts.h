#pragma once
// How a run's losses name a lost data set (token_texts.h names the sets) with its days and, in the
// line that logs it, its first cause, and how it counts the records it left out. "{}" are fmt
// placeholders.

#include <string_view>

#include "app/token/token_texts.h"

namespace quillon::app::sync_texts {

inline constexpr std::string_view lost_set = "{} за {}";
inline constexpr std::string_view lost_set_cause = "{} за {}: {}";
// Records left out of their tables (left_out.h): what they are and why, then how many.
inline constexpr std::string_view left_out_records = "{} пропущено: {}";

}  // namespace quillon::app::sync_texts
