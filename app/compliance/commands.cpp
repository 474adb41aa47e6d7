/*
 * Answers the interface's requests for compliance charges by reading the database only. A list
 * command hands its own name, its two bounds and the store function for its table to `listed`,
 * which returns the rows or one line of text. The summary command asks the store for one total and
 * five counts and collects them in a ComplianceSummary. Both routes pass each store answer through
 * `prefixed`, the one place where a storage error becomes the text the caller sees.
 */
#include "app/compliance/commands.h"

#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "app/compliance/store/lists.h"
#include "app/compliance/texts.h"
#include "core/json/record.h"

namespace quillon::compliance {
namespace {

// Bound as the seller of every read below, so a row stored under another seller_id is neither
// listed, counted nor summed.
constexpr std::int64_t command_seller = 1;

// Keeps the value of a store answer and flattens its error to text, with `prefix` telling which
// read failed. The answer is taken by value so that its content can be moved out.
template <class Value>
std::expected<Value, std::string> prefixed(std::expected<Value, sqlite::Error> read, std::string_view prefix) {
  if (!read) return std::unexpected(fmt::format(texts::read_failed, prefix, read.error().message));
  // `*read` is an lvalue here: without the move a long list of rows would be copied.
  return std::move(*read);
}

// The pointer type of `list` accepts only the overload that takes a db::Database; the store
// functions also have one for an open connection, which does not fit here.
template <class Row>
std::expected<std::vector<Row>, std::string> listed(std::string_view name, const std::string& from,
                                                    const std::string& to, app::AppState& state,
                                                    RowList<Row> (*list)(db::Database&, std::string_view,
                                                                         std::string_view, std::int64_t)) {
  return prefixed(list(*state.db, from, to, command_seller), name);
}

}  // namespace

const json::RecordTable& ComplianceSummary::json_table() {
  using namespace json::fields;
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The strings are the names of the JSON fields: renaming a member leaves the answer as it
  // was, changing a string does not.
  static const json::RecordTable table{"ComplianceSummary", {
      field<&ComplianceSummary::total_period>("total_period"),
      field<&ComplianceSummary::penalties_count>("penalties_count"),
      field<&ComplianceSummary::deductions_count>("deductions_count"),
      field<&ComplianceSummary::warehouse_measurements_count>("warehouse_measurements_count"),
      field<&ComplianceSummary::goods_labeling_count>("goods_labeling_count"),
      field<&ComplianceSummary::antifraud_orders_count>("antifraud_orders_count"),
      field<&ComplianceSummary::antifraud_total_sum>("antifraud_total_sum"),
  }};
  return table;
}

std::expected<std::vector<WbPenaltyRow>, std::string> list_penalties(std::string date_from, std::string date_to,
                                                                     app::AppState& state) {
  return listed<WbPenaltyRow>("list_penalties", date_from, date_to, state, list_wb_penalties);
}

// Measurements are counted in the summary but add nothing to `total_period`, because
// compliance_total sums penalties, deductions and labelling fines only.
std::expected<std::vector<WbWarehouseMeasurementRow>, std::string> list_warehouse_measurements(std::string date_from,
                                                                                               std::string date_to,
                                                                                               app::AppState& state) {
  return listed<WbWarehouseMeasurementRow>("list_warehouse_measurements", date_from, date_to, state,
                                           list_wb_warehouse_measurements);
}

std::expected<std::vector<WbDeductionRow>, std::string> list_deductions(std::string date_from, std::string date_to,
                                                                        app::AppState& state) {
  return listed<WbDeductionRow>("list_deductions", date_from, date_to, state, list_wb_deductions);
}

std::expected<std::vector<WbGoodsLabelingRow>, std::string> list_goods_labeling(std::string date_from,
                                                                                std::string date_to,
                                                                                app::AppState& state) {
  return listed<WbGoodsLabelingRow>("list_goods_labeling", date_from, date_to, state, list_wb_goods_labeling);
}

// These rows belong to weeks, not days, so two neighbouring periods can both list the same order
// when its week reaches into each of them.
std::expected<std::vector<WbAntifraudOrderRow>, std::string> list_antifraud_orders(std::string date_from,
                                                                                   std::string date_to,
                                                                                   app::AppState& state) {
  return listed<WbAntifraudOrderRow>("list_antifraud_orders", date_from, date_to, state, list_wb_antifraud_orders);
}

// The summary leaves this function only when every read has answered: an early return drops the
// figures gathered so far, so the caller gets all of them or one error text.
std::expected<ComplianceSummary, std::string> get_compliance_summary(std::string date_from, std::string date_to,
                                                                     app::AppState& state) {
  ComplianceSummary summary;
  const auto total = prefixed(compliance_total(*state.db, date_from, date_to, command_seller), "compliance_total");
  if (!total) return std::unexpected(total.error());
  summary.total_period = *total;
  // The lists' rows are counted, not read out: a year holds hundreds of thousands of them.
  const struct {
    // `step` is the prefix of the failure text. It names the store's list and not this command, so
    // a failed summary still tells which read broke.
    std::string_view step;
    ComplianceList list;
    // A pointer to the member to fill, which lets one loop write five different fields.
    std::uint64_t ComplianceSummary::*count;
  } counts[] = {
      {"list_wb_penalties", ComplianceList::penalties, &ComplianceSummary::penalties_count},
      {"list_wb_deductions", ComplianceList::deductions, &ComplianceSummary::deductions_count},
      {"list_wb_warehouse_measurements", ComplianceList::warehouse_measurements,
       &ComplianceSummary::warehouse_measurements_count},
      {"list_wb_goods_labeling", ComplianceList::goods_labeling, &ComplianceSummary::goods_labeling_count},
      {"list_wb_antifraud_orders", ComplianceList::antifraud_orders, &ComplianceSummary::antifraud_orders_count},
  };
  for (const auto& [step, list, count] : counts) {
    const auto counted = prefixed(count_compliance_rows(*state.db, list, date_from, date_to, command_seller), step);
    if (!counted) return std::unexpected(counted.error());
    summary.*count = counted->rows;
    // Only the anti-fraud statement sums a real column, the others sum a constant 0. Three orders
    // of 100, 200 and 50.5 give a count of 3 and a sum of 350.5, which stays apart from
    // `total_period`.
    if (list == ComplianceList::antifraud_orders) summary.antifraud_total_sum = counted->sum;
  }
  return summary;
}

}  // namespace quillon::compliance
