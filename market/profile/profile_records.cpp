/*
 * Maps the three profile records to their JSON keys, nested as in the file: a profile holds
 * sellers, and a seller holds connections by marketplace key. Each table is a function-local
 * static, built on first use and valid as a reference from then on. The key strings are the file
 * format, so renaming one cuts off the profiles already saved.
 */
#include "market/profile/profile_records.h"

#include "core/json/record.h"

namespace quillon::market {

// `last_validated` is optional because a connection from new_connection has no validation time
// until mark_validated sets one.
const json::RecordTable& MarketplaceConnection::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"MarketplaceConnection",
                                       {
                                           field<&MarketplaceConnection::token>("token"),
                                           field<&MarketplaceConnection::last_validated>("last_validated", optional),
                                           field<&MarketplaceConnection::active>("active"),
                                           field<&MarketplaceConnection::additional_params>("additional_params"),
                                       }};
  return table;
}

const json::RecordTable& Seller::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"Seller",
                                       {
                                           field<&Seller::id>("id"),
                                           field<&Seller::name>("name"),
                                           field<&Seller::marketplaces>("marketplaces"),
                                       }};
  return table;
}

// `settings` has no entry, so path and auto_save must come from whoever loads the profile.
// operator== does compare them, so two profiles with the same file content can still differ.
const json::RecordTable& ManagerProfile::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{
      "ManagerProfile",
      {
          field<&ManagerProfile::sellers>("sellers"),
          field<&ManagerProfile::spreadsheet_id>("spreadsheet_id", optional, when_present),
      }};
  return table;
}

}  // namespace quillon::market
