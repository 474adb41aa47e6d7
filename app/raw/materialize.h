#pragma once
// Rebuilding database tables from the answers the raw store keeps, without the network.
//
// A run takes an automatic snapshot ("pre_materialize"), then rebuilds each requested class in
// order and finally recomputes the profit-and-loss metrics over the span of the stored report
// lines. A class first lists its stored answers of the seller, then under one hold of the lock and
// in one transaction reads, decodes and writes the answers one by one, emptying each day of the
// seller's rows that an answer brings before the first of its rows is written
// (materialize_classes.h): the days no answer brings keep their rows, whichever run wrote them, and
// so do the days a stored answer that did not read asked for (all of them for an answer that named
// none), whatever other answer brings them; the report counts both and names the latter. A pass
// that replaced such a day before the answer failed is rolled back and the class read again with
// the day kept. A class is replaced so or left as it was, no other writer comes between its deletes
// and its writes, and it holds one decoded answer and a batch of rows beyond what must wait for the
// last answer. Nothing is deleted when answers were listed but none decoded. Every failure lands in
// the report; the run itself never fails.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "app/db/database.h"
#include "app/raw/materialize_records.h"
#include "app/raw/table_class.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::raw {

using MaterializeProgressCallback = std::function<void(const MaterializeProgress&)>;

// The application version recorded with the run's snapshot.
inline constexpr std::string_view materialize_app_version = "0.1.0";

// `vault_root` is the raw store's root. Classes may repeat: each entry is rebuilt and reported again.
MaterializeReport run_materialization(db::Database& database, const std::filesystem::path& vault_root,
                                      std::span<const TableClass> classes, std::int64_t seller_id,
                                      const MaterializeProgressCallback& progress = {});

// The "date" member of a stored answer's parameter text when it is a JSON string; none for text
// that does not parse, a value that is not an object, or a member that is missing or not a string.
std::optional<std::string> params_date(std::string_view params_json);

// The first and last day of the main report lines (type 1, a product, a date) of every seller;
// none without such a line. The caller holds the lock.
std::expected<std::optional<std::pair<std::string, std::string>>, sqlite::Error> read_financial_date_span(
    sqlite::Connection& connection);

}  // namespace quillon::raw
