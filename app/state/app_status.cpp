/*
 * Ties the fields of the status record to their JSON keys, in one table built on the first call
 * and shared by later ones.
 */
#include "app/state/app_status.h"

#include "core/json/record.h"

namespace quillon::app {

const json::RecordTable& AppStatus::json_table() {
  using namespace json::fields;
  // A field reaches the interface only if it is listed here, so the guards' own fields, such as
  // `cabinet_writers`, stay out.
  static const json::RecordTable table{"AppStatus", {
      field<&AppStatus::google_connected>("google_connected"),
      field<&AppStatus::wildberries_connected>("wildberries_connected"),
      field<&AppStatus::last_sync>("last_sync", optional),
      field<&AppStatus::message>("message"),
      field<&AppStatus::is_syncing>("is_syncing"),
      field<&AppStatus::wb_seller_name>("wb_seller_name", optional),
      field<&AppStatus::wb_token_last_validated>("wb_token_last_validated", optional),
      field<&AppStatus::wb_missing_categories>("wb_missing_categories", defaulted, when_not_empty),
      field<&AppStatus::metric_sums>("metric_sums", optional, when_present),
  }};
  return table;
}

}  // namespace quillon::app
