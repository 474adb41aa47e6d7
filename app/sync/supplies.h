#pragma once
// The supply commands. `sync_supplies` (body `sync_fbw_supplies`): the seller's FBW supplies with
// status 5 or 6 whose factDate lies in the last `daysBack` days (90 when absent, UTC), paged 1000
// at a time up to 10 000, each non-empty page kept in the raw store as "wb_supplies", then all rows
// upserted at once; a supply that does not read is left out and named in one warning line.
// `sync_supply_details`: one supply's details as its `supplies` row, merged with
// what is stored (a stored preorder number, warehouse names and a positive quantity stay).
//
// Both read the token from the profile themselves and touch neither the status nor the cancel
// flag; both are refused while the cabinet wipe works (app/state/cabinet_write_guard.h). A failed
// page ends the run with nothing written to `supplies`; the pages already kept stay. A refusal of
// the token is read as the synchronisations read it (app/token/token_access.h): a token that lacks
// the «Поставки» category gets its help text, a token refused as a whole the text that asks to
// connect the cabinet again.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "app/state/app_state.h"
#include "platform/webview/app_handle.h"

namespace quillon::sync {

// The number of rows written.
std::expected<std::uint64_t, std::string> sync_supplies(std::optional<std::int64_t> days_back, app::AppState& state,
                                                        const webview::AppHandle& app);
std::expected<std::uint64_t, std::string> sync_fbw_supplies(const webview::AppHandle& app, app::AppState& state,
                                                            std::optional<std::int64_t> days_back);

std::expected<void, std::string> sync_supply_details(std::int64_t wb_supply_id, app::AppState& state);

}  // namespace quillon::sync
