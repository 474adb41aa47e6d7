/*
 * Builds the starting status from what is stored on disk, with no network check of its own: the
 * profile is read for the spreadsheet id and for the Wildberries connection, and the caller adds
 * the last synchronisation.
 */
#include "app/initial_status.h"

#include "app/spreadsheet_id.h"
#include "app/token/missing_categories.h"
#include "market/profile/profile_file.h"
#include "vault/vault_layout.h"

namespace quillon::app {

std::optional<WildberriesAtStart> wildberries_at_start() {
  const auto profile = market::load_profile({vault::profile_file_path_string(), false});
  if (!profile) return std::nullopt;
  for (const market::Seller& seller : profile->sellers) {
    // The first match ends the search, so a second seller with the same marketplace has no effect
    // on the status.
    const auto found = seller.marketplaces.find("wildberries");
    if (found != seller.marketplaces.end()) {
      return WildberriesAtStart{seller.name, found->second.last_validated, missing_categories_of(found->second)};
    }
  }
  return std::nullopt;
}

AppStatus initial_status(std::optional<std::string> last_sync) {
  return start_status(read_spreadsheet_id().has_value(), std::move(last_sync), wildberries_at_start());
}

}  // namespace quillon::app
