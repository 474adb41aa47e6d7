#pragma once
// One order line of the statistics orders answer (GET /api/v1/supplier/orders), which the
// date-range synchronisation also keeps as the stored list "wb_orders". Every key may be absent or
// null, and the array form may stop early. `date` stays the answer's text: the marketplace writes
// it in its own time, without a zone.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "core/json/read_error.h"
#include "core/json/record_list.h"

namespace quillon::market {

struct WBOrdersItem {
  std::optional<std::string> date;
  std::optional<std::string> lastChangeDate;
  std::optional<std::string> warehouseName;
  std::optional<std::string> warehouseType;
  std::optional<std::string> countryName;
  std::optional<std::string> oblastOkrugName;
  std::optional<std::string> regionName;
  std::optional<std::string> supplierArticle;
  std::optional<std::int64_t> nmId;
  std::optional<std::string> barcode;
  std::optional<std::string> category;
  std::optional<std::string> subject;
  std::optional<std::string> brand;
  std::optional<std::string> techSize;
  std::optional<double> totalPrice;
  std::optional<std::int64_t> discountPercent;
  std::optional<double> spp;
  std::optional<double> finishedPrice;
  std::optional<double> priceWithDisc;
  std::optional<bool> isCancel;
  std::optional<std::string> cancelDate;
  std::optional<std::string> sticker;
  std::optional<std::string> gNumber;
  std::optional<std::string> srid;

  bool operator==(const WBOrdersItem&) const = default;
  static constexpr std::string_view list_key = "srid";
  static const json::RecordTable& json_table();
};

// An orders answer body; an order that does not read is left out and noted.
std::expected<json::RecordList<WBOrdersItem>, json::ReadError> read_wb_orders_items(std::string_view body);
// A stored "wb_orders" list: its texts must be valid UTF-8.
std::expected<std::vector<WBOrdersItem>, json::ReadError> read_stored_wb_orders_items(
    std::string_view stored);
// The stored "wb_orders" list: all 24 keys of every order, a none as null.
std::string write_wb_orders_items(const std::vector<WBOrdersItem>& items);

}  // namespace quillon::market
