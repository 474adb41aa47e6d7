/*
 * Lists, adds, changes and deletes chart events in the database held by the shared state. Adding
 * and changing share `event_of`, which packs the loose arguments into one row, and each command
 * passes its storage result through `with_error_text`, which turns a database error into the text
 * the caller gets. `state.db` must point at a database before a command runs.
 */
#include "app/commands/chart_event_commands.h"

#include <utility>

#include "app/db/database.h"
#include "app/db/storage_errors.h"

namespace quillon::app {

namespace {

// The event as the user sets it; the database assigns the id and the creation time.
db::ChartEventRow event_of(std::string date, std::string event_type, std::string description, std::string status,
                           std::optional<std::string> planned_date, std::optional<std::string> executed_date,
                           std::vector<std::int64_t> sku_ids, std::vector<std::int64_t> campaign_ids) {
  db::ChartEventRow event;
  event.date = std::move(date);
  event.event_type = std::move(event_type);
  event.description = std::move(description);
  event.status = std::move(status);
  // An absent date stays absent: the optional is moved as it is, not turned into an empty string.
  event.planned_date = std::move(planned_date);
  event.executed_date = std::move(executed_date);
  event.sku_ids = std::move(sku_ids);
  event.campaign_ids = std::move(campaign_ids);
  return event;
}

}  // namespace

std::expected<std::vector<db::ChartEventRow>, std::string> get_chart_events(AppState& state) {
  return db::with_error_text(db::list_chart_events(*state.db));
}

std::expected<std::int64_t, std::string> save_chart_event(std::string date, std::string event_type,
                                                          std::string description, std::string status,
                                                          std::optional<std::string> planned_date,
                                                          std::optional<std::string> executed_date,
                                                          std::vector<std::int64_t> sku_ids,
                                                          std::vector<std::int64_t> campaign_ids, AppState& state) {
  // The arguments are taken by value and moved on, so the texts and id lists are not copied again;
  // none of them should be read after this call.
  const auto event = event_of(std::move(date), std::move(event_type), std::move(description), std::move(status),
                              std::move(planned_date), std::move(executed_date), std::move(sku_ids),
                              std::move(campaign_ids));
  return db::with_error_text(db::insert_chart_event(*state.db, event));
}

std::expected<void, std::string> update_chart_event(std::int64_t id, std::string date, std::string event_type,
                                                    std::string description, std::string status,
                                                    std::optional<std::string> planned_date,
                                                    std::optional<std::string> executed_date,
                                                    std::vector<std::int64_t> sku_ids,
                                                    std::vector<std::int64_t> campaign_ids, AppState& state) {
  // The row is built from the arguments alone, without reading the stored event, so the caller
  // passes all the fields and not just the changed ones.
  const auto event = event_of(std::move(date), std::move(event_type), std::move(description), std::move(status),
                              std::move(planned_date), std::move(executed_date), std::move(sku_ids),
                              std::move(campaign_ids));
  // The id travels beside the row, because `event_of` leaves the row's own id unset.
  return db::with_error_text(db::update_chart_event_row(*state.db, id, event));
}

std::expected<void, std::string> delete_chart_event(std::int64_t id, AppState& state) {
  return db::with_error_text(db::delete_chart_event_row(*state.db, id));
}

}  // namespace quillon::app
