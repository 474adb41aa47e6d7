/*
 * Covers both directions of the supplies list: the filter is written as the request body, the
 * answer page is read from it, and the page is written to storage and read back. Answer pages and
 * stored pages share one supply table, so a change to a key affects texts already stored as well
 * as new answers.
 */
#include "market/records/supplies/supply.h"

#include "core/json/record.h"
#include "market/records/record_text.h"

namespace quillon::market {

using namespace json::fields;

const json::RecordTable& WBSupply::json_table() {
  // The `optional` members keep an absent value apart from a real one, while for the two
  // `defaulted` codes an absent key and a sent 0 look the same afterwards.
  static const json::RecordTable table{"WBSupply", may_stop_early, {
      field<&WBSupply::phone>("phone", optional),
      field<&WBSupply::supplyID>("supplyID", optional),
      field<&WBSupply::preorderID>("preorderID", optional),
      field<&WBSupply::createDate>("createDate", optional),
      field<&WBSupply::supplyDate>("supplyDate", optional),
      field<&WBSupply::factDate>("factDate", optional),
      field<&WBSupply::updatedDate>("updatedDate", optional),
      field<&WBSupply::statusID>("statusID", defaulted),
      field<&WBSupply::boxTypeID>("boxTypeID", defaulted),
      field<&WBSupply::isBoxOnPallet>("isBoxOnPallet", optional),
  }};
  return table;
}

const json::RecordTable& SuppliesDateFilter::json_table() {
  static const json::RecordTable table{"SuppliesDateFilter", {
      field<&SuppliesDateFilter::from>("from"),
      field<&SuppliesDateFilter::till>("till"),
      field<&SuppliesDateFilter::type>("type"),
  }};
  return table;
}

const json::RecordTable& SuppliesFilter::json_table() {
  // A filter with no dates and one status is written with `statusIDs` alone; a default filter has
  // neither key.
  static const json::RecordTable table{"SuppliesFilter", {
      field<&SuppliesFilter::dates>("dates", defaulted, when_not_empty),
      field<&SuppliesFilter::statusIDs>("statusIDs", defaulted, when_not_empty),
  }};
  return table;
}

std::expected<json::RecordList<WBSupply>, json::ReadError> read_wb_supplies(std::string_view body) {
  return json::read<json::RecordList<WBSupply>>(body, json::Use::answer_text);
}

std::expected<std::vector<WBSupply>, json::ReadError> read_stored_wb_supplies(std::string_view stored) {
  return json::read<std::vector<WBSupply>>(stored, json::Use::stored_data);
}

std::string write_wb_supplies(const std::vector<WBSupply>& supplies) { return write_record_text(supplies); }

std::string write_supplies_filter(const SuppliesFilter& filter) { return write_record_text(filter); }

}  // namespace quillon::market
