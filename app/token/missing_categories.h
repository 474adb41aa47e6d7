#pragma once
// The token categories that the cabinet's runs found missing, as the sync page shows them: kept
// with the cabinet's connection (the "wildberries" connection of the profile's first seller, its
// `additional_params` under "missing_categories", a JSON array of the names) so that they outlast a
// restart, and mirrored in AppStatus. A new connection starts without them.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/app_state.h"
#include "app/token/token_categories.h"
#include "market/profile/profile_records.h"

namespace quillon::app {

// The names kept with `connection`; none when it keeps none or nothing readable.
std::vector<std::string> missing_categories_of(const market::MarketplaceConnection& connection);

// After a run with `token`: the categories it found missing are added to the cabinet's list, those
// whose routes answered are dropped, the others (a category whose requests only failed otherwise,
// or that the run did not ask) stay. The profile is read and saved under the profile lock of
// `state`, which the caller must not hold. Nothing changes when the profile holds another token by
// then (the cabinet was connected anew meanwhile). A profile that cannot be read or written keeps
// its list; the status shows the new one all the same.
void remember_missing_categories(AppState& state, std::string_view token,
                                 const std::vector<const TokenCategory*>& missing,
                                 const std::set<std::string_view>& answered);

}  // namespace quillon::app
