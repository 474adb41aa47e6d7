/*
 * Describes a metric's help texts as a record and reads them all from metrics_help, using the same
 * field table to fill each struct from its result row.
 */
#include "app/analytics/store/metric_help.h"

#include "core/json/record.h"
#include "core/sqlite/record_row.h"

namespace quillon::analytics {

const json::RecordTable& MetricHelpRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"MetricHelpRow",
                                       {
                                           field<&MetricHelpRow::metric>("metric"),
                                           field<&MetricHelpRow::title>("title"),
                                           field<&MetricHelpRow::description>("description"),
                                           field<&MetricHelpRow::formula>("formula"),
                                           field<&MetricHelpRow::interpretation>("interpretation"),
                                       }};
  return table;
}

std::expected<std::vector<MetricHelpRow>, sqlite::Error> list_metrics_help(db::Database& database) {
  return database.with_connection([](sqlite::Connection& connection) {
    // The columns are selected in the order of json_table, which read_record follows; moving a
    // column in one of the two lists alone would put, say, a formula into the description.
    return connection.query_rows(
        "SELECT metric, title, description, formula, interpretation FROM metrics_help ORDER BY metric", {},
        sqlite::read_record<MetricHelpRow>);
  });
}

}  // namespace quillon::analytics
