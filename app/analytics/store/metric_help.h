#pragma once
// The help of one metric as the interface receives it, and the listing behind `get_metrics_help`.

#include <expected>
#include <string>
#include <vector>

#include "app/db/database.h"
#include "core/json/fwd.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

struct MetricHelpRow {
  std::string metric;
  std::string title;
  std::string description;
  std::string formula;
  std::string interpretation;

  static const json::RecordTable& json_table();
};

// Every row in SQLite's binary text order of the key: capital Latin, lower-case Latin, Cyrillic.
std::expected<std::vector<MetricHelpRow>, sqlite::Error> list_metrics_help(db::Database& database);

}  // namespace quillon::analytics
