// The raw answer kinds: the values each is put under, and that one answer stored twice is kept once.

#include <array>
#include <cstdint>

#include <gtest/gtest.h>

#include "app/sync_contract/raw_kinds.h"
#include "core/json/record_table.h"
#include "market/records/advertising/full_stats.h"
#include "market/records/analytics_data.h"
#include "market/records/compliance/antifraud.h"
#include "market/records/compliance/deduction.h"
#include "market/records/compliance/goods_labeling.h"
#include "market/records/compliance/measurement_penalty.h"
#include "market/records/compliance/warehouse_measurement.h"
#include "market/records/finance/detail_report_item.h"
#include "market/records/orders_item.h"
#include "market/records/stocks/stocks_products.h"
#include "market/records/supplies/supply.h"
#include "tests/vault/snapshots/snapshot_test_support.h"

namespace quillon::app {
namespace {

// Pins the contract between the raw answer kinds and the vault that stores their answers: the
// exact kind, version and parameter texts, the class rebuilt from a kind's answers, the record
// type of its body, and what counts as the same answer. The first three tests compare plain values
// and need no storage. The last one decodes two texts of the same records, writes them back and
// puts them into a database, so it covers the path from a received body to a row of raw_index. The
// two days here are shared by the parameter tests and the put test.
const time::CalendarDay may_1 = *time::parse_day("2024-05-01");
const time::CalendarDay may_31 = *time::parse_day("2024-05-31");

TEST(RawKinds, ParameterTextsAreByteForByte) {
  // Two values, so the expected text shows how a list is joined: 5 and 6 become the one JSON
  // string "5,6", not an array.
  constexpr std::array<std::int32_t, 2> statuses{5, 6};
  struct Case {
    std::string_view kind;
    std::string_view version;
    // An owning string, so the built parameters outlive the initializer that made them; the views
    // beside it point at text that already lives long enough.
    std::string params;
    std::string_view expected;  // "<kind> <version> <params>"
  };
  // The key order and the absence of blanks are part of what is compared. A kind may take days, as
  // wb_financial does, or ready texts, as wb_penalties does, whose instants must come out
  // unchanged. A kind without parameters still yields an object, {}, and not an empty text.
  const Case cases[] = {
      {wb_analytics.kind, wb_analytics.api_version, wb_analytics.params(may_1),
       R"(wb_analytics v2 {"date":"2024-05-01"})"},
      {wb_stocks.kind, wb_stocks.api_version, wb_stocks.params(may_1), R"(wb_stocks v3 {"date":"2024-05-01"})"},
      {wb_financial.kind, wb_financial.api_version, wb_financial.params(may_1, may_31),
       R"(wb_financial v1 {"date_from":"2024-05-01","date_to":"2024-05-31"})"},
      {wb_campaigns.kind, wb_campaigns.api_version, wb_campaigns.params(may_1, may_31),
       R"(wb_campaigns v3 {"date_from":"2024-05-01","date_to":"2024-05-31"})"},
      {wb_orders.kind, wb_orders.api_version, wb_orders.params(may_1),
       R"(wb_orders v1 {"date_from":"2024-05-01","flag":1})"},
      {wb_supplies.kind, wb_supplies.api_version, wb_supplies.params("2024-02-01", "2024-05-01", statuses, 0, 1000),
       R"(wb_supplies v1 {"from":"2024-02-01","till":"2024-05-01","status_ids":"5,6","offset":0,"limit":1000})"},
      {wb_penalties.kind, wb_penalties.api_version,
       wb_penalties.params("2024-05-01T00:00:00Z", "2024-05-01T00:00:00Z"),
       R"(wb_penalties v1 {"date_from":"2024-05-01T00:00:00Z","date_to":"2024-05-01T00:00:00Z"})"},
      {wb_goods_labeling.kind, wb_goods_labeling.api_version, wb_goods_labeling.params("2024-05-01", "2024-05-02"),
       R"(wb_goods_labeling v1 {"date_from":"2024-05-01","date_to":"2024-05-02"})"},
      {wb_antifraud_details.kind, wb_antifraud_details.api_version, wb_antifraud_details.params(),
       "wb_antifraud_details v1 {}"},
  };
  for (const Case& c : cases) {
    // Joining the three parts lets one comparison cover them all. For wb_orders on 2024-05-01 it
    // gives wb_orders v1 {"date_from":"2024-05-01","flag":1}, where the flag comes from the kind
    // itself, as the caller passes just the day.
    EXPECT_EQ(std::string(c.kind) + " " + std::string(c.version) + " " + c.params, c.expected);
  }
}

TEST(RawKinds, EachReadBackKindNamesItsClassAndTheOthersNone) {
  std::vector<std::pair<std::string_view, std::string_view>> read_back;
  std::vector<std::string_view> kept;
  // An empty rebuilt_class is what marks a kind as merely kept. The loop splits the list by it and
  // preserves the order within both halves.
  for (const RawKindName& name : raw_kind_names()) {
    if (name.rebuilt_class.empty()) {
      kept.push_back(name.kind);
    } else {
      // The content type is checked for the read-back half alone, since those bodies are decoded
      // as JSON; the kept half also holds dds_import_xlsx.
      read_back.emplace_back(name.kind, name.rebuilt_class);
      EXPECT_EQ(name.content_type, "application/json") << name.kind;
    }
  }
  // Kind and class often differ, as wb_antifraud_details and wb_antifraud_orders do, so one can't
  // be derived from the other.
  const std::vector<std::pair<std::string_view, std::string_view>> classes = {
      {"wb_financial", "financial_reports"},
      {"wb_orders", "orders_geo"},
      {"wb_campaigns", "campaign_stats"},
      {"wb_analytics", "analytics"},
      {"wb_stocks", "stocks_products"},
      {"wb_supplies", "supplies"},
      {"wb_penalties", "wb_penalties"},
      {"wb_warehouse_measurements", "wb_warehouse_measurements"},
      {"wb_deductions", "wb_deductions"},
      {"wb_goods_labeling", "wb_goods_labeling"},
      {"wb_antifraud_details", "wb_antifraud_orders"},
  };
  // Vector equality makes this strict: a kind added, dropped or moved within its half fails here,
  // while the way the two halves interleave in raw_kind_names() is not checked.
  EXPECT_EQ(read_back, classes);
  EXPECT_EQ(kept, (std::vector<std::string_view>{"wb_stocks_offices", "wb_promotions", "wb_promotion_details",
                                                 "wb_promotion_nomenclatures", "wb_feedbacks", "wb_questions",
                                                 "bank_statement_", "dds_import_xlsx"}));
}

TEST(RawKinds, BodyRecordsAreTheRecordTypesOfTheBodies) {
  // The same eleven kinds that name a class above. A new read-back kind needs a row here too,
  // because this table is not built from raw_kind_names().
  const std::pair<std::string_view, std::string_view> records[] = {
      {wb_financial.body_record, market::WBDetailReportItem::json_table().name()},
      {wb_orders.body_record, market::WBOrdersItem::json_table().name()},
      {wb_campaigns.body_record, market::CampaignStat::json_table().name()},
      {wb_analytics.body_record, market::AnalyticsData::json_table().name()},
      {wb_stocks.body_record, market::StockProductData::json_table().name()},
      {wb_supplies.body_record, market::WBSupply::json_table().name()},
      {wb_penalties.body_record, market::WBMeasurementPenalty::json_table().name()},
      {wb_warehouse_measurements.body_record, market::WBWarehouseMeasurement::json_table().name()},
      {wb_deductions.body_record, market::WBDeduction::json_table().name()},
      {wb_goods_labeling.body_record, market::WBGoodsLabelingItem::json_table().name()},
      {wb_antifraud_details.body_record, market::WBAntifraudOrder::json_table().name()},
  };
  // body_record is a declared text, so nothing but this comparison ties it to the name in the
  // record's own JSON table; renaming either side alone fails.
  for (const auto& [declared, actual] : records) EXPECT_EQ(declared, actual);
}

class RawKindPutTest : public vault::test::VaultTest {
 protected:
  // Runs before the test body, so the database has the current schema by the time connect() and
  // the raw_index queries need it.
  void SetUp() override { put_database(vault::CURRENT_SCHEMA_VERSION); }
};

// The two inputs also spell the same instant differently, with Z and with +00:00, and order the
// keys inside dimensions differently. Both must decode to records that are written as identical
// text.
TEST_F(RawKindPutTest, TheSameDecodedDayWrittenAndPutTwiceIsOneAnswer) {
  // Received with blanks, keys out of order and a float spelled long: the written body is the same
  // both times, whatever the answer's own text was.
  auto first = market::read_stored_analytics_data_list(
      R"([{"metric":"OrderCount","value":2.50,"date":"2024-05-01T10:00:00Z","dimensions":{"z":"1","nm_id":"7"},"additional_data":{}}])");
  auto second = market::read_stored_analytics_data_list(
      R"([ {"value":2.5, "metric":"OrderCount", "dimensions":{"nm_id":"7","z":"1"}, "date":"2024-05-01T10:00:00+00:00", "additional_data":{}} ])");
  // Both results are dereferenced below, so a failed decode has to end the test here.
  ASSERT_TRUE(first && second);
  auto connection = connect();
  const std::string params = wb_analytics.params(may_1);
  // Pointers, so the loop visits the two decoded lists without copying them.
  for (const auto* records : {&*first, &*second}) {
    // What is put is the body written from the records, not the text received. With kind and
    // parameters also equal, the second put finds the answer already there and still returns a
    // full entry.
    auto entry = put_raw_answer(connection, root(), wb_analytics, params, market::write_analytics_data_list(*records));
    ASSERT_TRUE(entry) << entry.error().message();
    EXPECT_EQ(entry->api_version, "v2");
    EXPECT_EQ(entry->seller_id, 1);
    EXPECT_EQ(entry->content_type, "application/json");
  }
  // Two successful puts, one row: the second neither failed nor added anything.
  EXPECT_EQ(vault::test::integer_of(connection, "SELECT COUNT(*) FROM raw_index"), 1);
  // Another chunk's parameters make another answer of the same records.
  ASSERT_TRUE(put_raw_answer(connection, root(), wb_analytics, wb_analytics.params(may_31),
                             market::write_analytics_data_list(*first)));
  // The body equals the earlier one and only the day in the parameters changed, so the parameters
  // are part of an answer's identity.
  EXPECT_EQ(vault::test::integer_of(connection, "SELECT COUNT(*) FROM raw_index"), 2);
}

}  // namespace
}  // namespace quillon::app
