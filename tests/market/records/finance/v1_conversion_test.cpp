#include "market/records/finance/v1_conversion.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "tests/market/records/distinct_values.h"
#include "tests/market/records/finance/report_fields_test_support.h"
#include "tests/market/records/fixture_file.h"

namespace quillon::market {
namespace {

using namespace testing;

// The kept fields that no field of the finance API's row fills (ARCHITECTURE.md says why), and the
// one field of that row that the kept row drops.
const std::vector<std::string> kept_without_source{"suppliercontract_code", "ppvz_supplier_id"};
const std::vector<std::string> dropped_from_source{"title"};

WBDetailReportItemV1 read_row(std::string_view text) {
  auto rows = read_wb_detail_report_item_v1_list("[" + std::string(text) + "]");
  EXPECT_TRUE(rows.has_value()) << rows.error().text();
  return rows && rows->size() == 1 ? std::move(rows->front()) : WBDetailReportItemV1{};
}

json::Value::Object written_fields(const WBDetailReportItem& item) {
  auto value = json::read<json::Value>(json::write(item).value(), json::Use::stored_data).value();
  return object_of(value);
}

// Both records' own field tables against each other: a field added to one form and not to the
// other, or to both and not to the conversion, fails here.
TEST(V1Conversion, EveryFieldLandsUnderItsSnakeCaseName) {
  const auto camel = distinct_row(WBDetailReportItemV1::json_table());
  const auto snake = written_fields(v1_to_detail_report_item(read_row(camel.positional)));
  for (const auto& [target, source] : report_fields) {
    if (target.empty() || source.empty()) continue;
    EXPECT_EQ(snake.at(std::string(target)), camel.by_key.at(std::string(source))) << target << " from " << source;
  }
  std::vector<std::string> unfilled;
  for (const auto& field : WBDetailReportItem::json_table().fields()) {
    if (snake.at(std::string(field.key)).is_null()) unfilled.emplace_back(field.key);
  }
  EXPECT_EQ(unfilled, kept_without_source);
  std::vector<std::string> dropped;
  for (const auto& [key, value] : camel.by_key) {
    if (std::ranges::none_of(snake, [&](const auto& kept) { return kept.second == value; })) dropped.push_back(key);
  }
  EXPECT_EQ(dropped, dropped_from_source);
}

TEST(V1Conversion, ValuesPassUnchanged) {
  const auto item = v1_to_detail_report_item(
      read_row(R"({"forPay":"376.99","saleDt":"2022-10-20T00:00:00Z","vendorCode":"MAB123","sku":"123",)"
               R"("title":"Мини-печь","isB2b":true,"orderId":2816993144,"country":"Россия"})"));
  EXPECT_EQ(item.ppvz_for_pay, 376.99);
  EXPECT_EQ(item.sale_dt, "2022-10-20T00:00:00Z");
  EXPECT_EQ(item.sa_name, "MAB123");
  EXPECT_EQ(item.barcode, "123");
  EXPECT_EQ(item.is_legal_entity, true);
  EXPECT_EQ(item.assembly_id, 2816993144);
  EXPECT_EQ(item.site_country, "Россия");
  EXPECT_EQ(json::write(item).value().find("Мини-печь"), std::string::npos);
  EXPECT_EQ(v1_to_detail_report_item(WBDetailReportItemV1{}), WBDetailReportItem{});
}

TEST(V1Conversion, APageKeepsItsRowsInOrder) {
  EXPECT_TRUE(v1_page_to_detail_report_items({}).empty());
  auto page = read_wb_detail_report_item_v1_list(R"([{"rrdId":3},{"rrdId":1},{"rrdId":2,"nmId":7}])").value();
  const auto items = v1_page_to_detail_report_items(std::move(page));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].rrd_id, 3);
  EXPECT_EQ(items[1].rrd_id, 1);
  EXPECT_EQ(items[2].rrd_id, 2);
  EXPECT_EQ(items[2].nm_id, 7);

  // The fake marketplace's page converts row by row, the cursor of each row kept.
  const auto fixture_rows = v1_page_to_detail_report_items(
      read_wb_detail_report_item_v1_list(wb_fixture("finance/api.finance.v1.sales-reports.detailed.json")).value());
  ASSERT_EQ(fixture_rows.size(), 3u);
  for (std::size_t i = 0; i < fixture_rows.size(); ++i) {
    EXPECT_EQ(fixture_rows[i].rrd_id, 1232610467 + static_cast<std::int64_t>(i));
    EXPECT_EQ(fixture_rows[i].sa_name, "MAB123");
    EXPECT_FALSE(fixture_rows[i].ppvz_supplier_id.has_value());
  }
}

}  // namespace
}  // namespace quillon::market
