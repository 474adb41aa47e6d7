#pragma once
// How a run's losses name a lost data set (token_texts.h names the sets) with its days and, in the
// line that logs it, its first cause. "{}" are fmt placeholders.

#include <string_view>

#include "app/token/token_texts.h"

namespace quillon::app::sync_texts {

inline constexpr std::string_view lost_set = "{} за {}";
inline constexpr std::string_view lost_set_cause = "{} за {}: {}";

}  // namespace quillon::app::sync_texts
