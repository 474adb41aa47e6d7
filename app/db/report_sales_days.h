#pragma once
// The sales of the main realization report kept per day and product
// (app/db/schema/report_sales_tables.h): the marks that every write of `financial_reports` leaves
// on the days it touches, the rows of an owed day computed again from its lines, and the sums of a
// span of days. A day's rows are what one read of that day's lines sums, so the sums of a span are
// those of its lines summed a day at a time (in another order than one read of the whole span, the
// same to the kopeck for amounts in kopecks).

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/db/database.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::db {

// On a connection whose lock the caller holds: sets up its temporary triggers that mark the days a
// write of the report touches, where the file has the kept tables (a file put in place under the
// running application may lack them until the next open, which makes them and marks every day).
std::expected<void, sqlite::Error> watch_report_sales(sqlite::Connection& connection);

// Computes again the rows of every owed day from `first_day` to `last_day` (compared as text, both
// included; none for no bound), a day at a time: each day one transaction under its own hold of the
// lock, its mark taken off with it. Answers the number of days computed.
std::expected<std::int64_t, sqlite::Error> settle_owed_report_days(Database& database,
                                                                   std::optional<std::string_view> first_day = {},
                                                                   std::optional<std::string_view> last_day = {});

struct ReportSalesRow {
  std::int64_t nm_id = 0;
  double revenue = 0;
  std::int64_t qty_sold = 0;
  std::int64_t qty_returned = 0;
};

// The seller's kept sums per product over the days from `first_day` to `last_day` (compared as
// text, both included), by product, once the owed days among them are settled.
std::expected<std::vector<ReportSalesRow>, sqlite::Error> report_sales_between(Database& database,
                                                                               std::int64_t seller_id,
                                                                               std::string_view first_day,
                                                                               std::string_view last_day);

}  // namespace quillon::db
