#pragma once
// The help texts of the metrics the dashboards show, one row per metric key. Each row is inserted
// only where its key is missing: stored texts are written once and never refreshed.

#include <expected>

#include "core/sqlite/connection.h"

namespace quillon::db::seeds {

std::expected<void, sqlite::Error> seed_metric_help(sqlite::Connection& connection);

}  // namespace quillon::db::seeds
