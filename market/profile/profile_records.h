#pragma once
// The user profile file user_profile.json: the merchant's sellers, each seller's marketplace
// connections with the API token (the Wildberries one under "wildberries"), and the spreadsheet id of
// the Google export. The one place where the token is stored.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/json/fwd.h"
#include "core/time/instant.h"

namespace quillon::market {

// The settings a profile is loaded or created with; never written to the file.
struct ProfileConfig {
  std::string path;
  // Whether add_marketplace_connection and create_profile save by themselves.
  bool auto_save = true;

  bool operator==(const ProfileConfig&) const = default;
};

struct MarketplaceConnection {
  std::string token;  // exactly as entered
  std::optional<time::UtcInstant> last_validated;
  bool active = false;
  // Carried along; the application keeps the token categories its runs found missing here.
  std::map<std::string, std::string> additional_params;

  bool operator==(const MarketplaceConnection&) const = default;
  static const json::RecordTable& json_table();
};

struct Seller {
  std::string id;  // "seller_" and the normalised name
  std::string name;
  std::map<std::string, MarketplaceConnection> marketplaces;

  bool operator==(const Seller&) const = default;
  static const json::RecordTable& json_table();
};

struct ManagerProfile {
  std::vector<Seller> sellers;  // the token look-ups take the first
  std::optional<std::string> spreadsheet_id;
  ProfileConfig settings;

  bool operator==(const ManagerProfile&) const = default;
  static const json::RecordTable& json_table();
};

}  // namespace quillon::market
