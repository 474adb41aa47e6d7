#pragma once
// A period's rows of the five compliance tables for one seller, both bounds inclusive and compared
// as texts. A bound of exactly ten characters is a day ("YYYY-MM-DD", what the interface sends) and
// is compared with the first ten characters of the stored text, so that a charge stamped with a
// time on the period's last day is listed; a longer bound compares whole texts. A period whose
// start is after its end lists nothing.
//
// Penalties and deductions are listed by `dt_bonus`, measurements by `dt`, labelling fines by
// `date`, newest first; anti-fraud orders by the overlap of their week with the period (`date_to`
// from the start on, `date_from` up to the end), by `date_to` newest first, then `nm_id`. No other
// tie-break and no limit.
//
// A list fails as a whole, with the database error unchanged, when one row does not fit its record
// (for instance a size beyond 32 bits). Each comes in two forms with the same statement: one taking
// the `Database`, which holds its lock until every row is read (a poisoned lock answers "db mutex
// poisoned"), and one taking the connection of a caller that already holds the lock.

#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "app/compliance/store/rows.h"
#include "app/db/database.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::compliance {

template <class Row>
using RowList = std::expected<std::vector<Row>, sqlite::Error>;

RowList<WbPenaltyRow> list_wb_penalties(db::Database& database, std::string_view from, std::string_view to,
                                        std::int64_t seller_id);
RowList<WbPenaltyRow> list_wb_penalties(sqlite::Connection& connection, std::string_view from, std::string_view to,
                                        std::int64_t seller_id);

RowList<WbWarehouseMeasurementRow> list_wb_warehouse_measurements(db::Database& database, std::string_view from,
                                                                  std::string_view to, std::int64_t seller_id);
RowList<WbWarehouseMeasurementRow> list_wb_warehouse_measurements(sqlite::Connection& connection,
                                                                  std::string_view from, std::string_view to,
                                                                  std::int64_t seller_id);

RowList<WbDeductionRow> list_wb_deductions(db::Database& database, std::string_view from, std::string_view to,
                                           std::int64_t seller_id);
RowList<WbDeductionRow> list_wb_deductions(sqlite::Connection& connection, std::string_view from,
                                           std::string_view to, std::int64_t seller_id);

RowList<WbGoodsLabelingRow> list_wb_goods_labeling(db::Database& database, std::string_view from, std::string_view to,
                                                   std::int64_t seller_id);
RowList<WbGoodsLabelingRow> list_wb_goods_labeling(sqlite::Connection& connection, std::string_view from,
                                                   std::string_view to, std::int64_t seller_id);

RowList<WbAntifraudOrderRow> list_wb_antifraud_orders(db::Database& database, std::string_view from,
                                                      std::string_view to, std::int64_t seller_id);
RowList<WbAntifraudOrderRow> list_wb_antifraud_orders(sqlite::Connection& connection, std::string_view from,
                                                      std::string_view to, std::int64_t seller_id);

enum class ComplianceList { penalties, warehouse_measurements, deductions, goods_labeling, antifraud_orders };

// How many rows one of the lists above gives for the same bounds, and the total of their `sum`
// (anti-fraud orders; 0.0 for the other lists), counted by SQLite without reading a row out. The
// statement names every column of the list's record, so a table lacking one fails as the list
// does; a row that would not fit its record is counted all the same. Holds the lock for itself.
struct PeriodCount {
  std::uint64_t rows = 0;
  double sum = 0;
};
std::expected<PeriodCount, sqlite::Error> count_compliance_rows(db::Database& database, ComplianceList list,
                                                                std::string_view from, std::string_view to,
                                                                std::int64_t seller_id);

// The period's charges of the seller: penalty amounts, plus deduction sums, plus labelling fines,
// over the rows the three lists give for the same bounds (0.0 for none). Measurements carry no
// charge and anti-fraud withholdings are not counted. Holds the lock for the three sums.
std::expected<double, sqlite::Error> compliance_total(db::Database& database, std::string_view from,
                                                      std::string_view to, std::int64_t seller_id);

}  // namespace quillon::compliance
