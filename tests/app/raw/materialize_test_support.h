/*
 * Builders make market records with fixed filler values and take as arguments the fields a test
 * varies, mostly keys and dates. A test serialises them, hands the body to MaterializeTest::put,
 * calls materialize and then looks at the tables through rows or count. Everything goes through
 * the one database in state_, so put must come before the materialize call that is to see the
 * answer. Setup helpers throw when they fail, which ends the test before it can compare
 * half-prepared data. The SQL constants at the end give tests old rows to replace, tables to clear
 * and queries to compare.
 */
#pragma once
// The materialisation tests' setting: a running application's state on a vault at schema 13, raw
// answers put through the raw store with each kind's values and bodies written by the record
// writers (as the synchronisations store them), the command driven through the dispatcher, and
// small record builders.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/raw/materialize_records.h"
#include "app/sync_contract/raw_kinds.h"
#include "core/json/json.h"
#include "core/time/rfc3339.h"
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
#include "tests/app/db/db_test_support.h"
#include "tests/app/vault_commands/vault_commands_test_support.h"
#include "vault/raw_store/raw_store.h"

namespace quillon::app::test {

// The parse result is dereferenced unchecked, so the text must be a valid RFC 3339 instant with
// its offset, such as "2024-05-13T21:00:00Z"; a bare date will not do.
inline time::UtcInstant at(std::string_view text) { return *time::parse_rfc3339(text); }

// All lines share one realizationreport_id, so rrd_id is what tells them apart and must differ
// within a test. The report type 1 makes the line count towards profit and loss, unlike the type 2
// row in old_seller_rows. Leave order_dt out for a line that names no order time.
inline market::WBDetailReportItem report_line(std::int64_t rrd_id, std::string rr_dt, std::int64_t nm_id,
                                              std::optional<std::string> order_dt = std::nullopt) {
  market::WBDetailReportItem line;
  line.realizationreport_id = 100;
  line.rrd_id = rrd_id;
  line.rr_dt = std::move(rr_dt);
  line.nm_id = nm_id;
  line.doc_type_name = "Продажа";
  line.supplier_oper_name = "Продажа";
  line.order_dt = std::move(order_dt);
  line.quantity = 1;
  line.retail_amount = 1000;
  line.retail_price_withdisc_rub = 990;
  line.ppvz_for_pay = 800;
  line.subject_name = "Платья";
  line.report_type = 1;
  return line;
}

// This writer fills a string passed to it, while the other record writers return theirs; the
// wrapper lets a report body be used inline in a put call like the rest.
inline std::string report_body(const std::vector<market::WBDetailReportItem>& lines) {
  std::string body;
  market::write_wb_detail_report_items(lines, body);
  return body;
}

// The srid identifies the order, so orders meant to stay separate rows need different ones. The
// order is explicitly not cancelled.
inline market::WBOrdersItem geo_order(std::string date, std::string srid, std::int64_t nm_id = 11) {
  market::WBOrdersItem order;
  order.date = std::move(date);
  order.srid = std::move(srid);
  order.nmId = nm_id;
  order.priceWithDisc = 500;
  order.isCancel = false;
  order.warehouseName = "Коледино";
  order.countryName = "Россия";
  order.regionName = "Москва";
  return order;
}

// Builds the smallest full nesting: one campaign, one day, one app, one product. The figures are
// set on the product alone; the day, app and campaign levels get no totals, so a test should
// expect its numbers from the product level.
inline market::CampaignStat campaign(std::int64_t advert_id, std::string_view day, std::int64_t nm_id, double sum) {
  market::NmStat nm;
  nm.nmId = nm_id;
  nm.name = "Платье";
  nm.views = 100;
  nm.clicks = 5;
  nm.sum = sum;
  market::AppStat app;
  app.appType = 1;
  app.nms = {nm};
  market::DayStat day_stat;
  // The day arrives as a plain date and is stored as an instant: "2024-05-13" becomes
  // "2024-05-13T00:00:00Z". Passing a full timestamp would give a malformed date.
  day_stat.date = std::string(day) + "T00:00:00Z";
  day_stat.apps = {app};
  market::CampaignStat stat;
  stat.advertId = advert_id;
  stat.days = {day_stat};
  return stat;
}

// One record holds one metric of one product, so a product with two metrics takes two calls. The
// instant must satisfy the precondition of at.
inline market::AnalyticsData funnel_value(std::int64_t nm_id, market::AnalyticsMetric metric, double value,
                                          std::string_view instant) {
  market::AnalyticsData record;
  record.metric = metric;
  record.value = value;
  record.date = at(instant);
  // The product id has no field of its own in this record: it travels as text among the
  // dimensions, so 7 is stored as "7" under "nm_id".
  record.dimensions = {{"nm_id", std::to_string(nm_id)}, {"brand", "Бренд"}, {"period", "selected"}};
  return record;
}

// Only the stock count varies and may be zero; orders and buyouts stay at 3 and 2, so a product
// without stock still has other figures to store.
inline market::StockProductData stock_product(std::int64_t nm_id, std::int64_t stock) {
  market::StockProductData product;
  product.nmID = nm_id;
  product.name = "Платье";
  product.subjectName = "Платья";
  product.brandName = "Бренд";
  product.vendorCode = "A-" + std::to_string(nm_id);
  product.metrics.stockCount = stock;
  product.metrics.ordersCount = 3;
  product.metrics.buyoutCount = 2;
  return product;
}

inline market::WBSupply supply(std::int64_t id, std::int32_t status, std::string create_date) {
  market::WBSupply record;
  record.supplyID = id;
  record.statusID = status;
  record.boxTypeID = 2;
  record.createDate = std::move(create_date);
  return record;
}

// The dim_id is the key the penalty rows are ordered by, so give each penalty its own. A photo
// address is included so that photo_urls_json has content to compare.
inline market::WBMeasurementPenalty penalty(std::int64_t dim_id, std::int64_t nm_id) {
  market::WBMeasurementPenalty record;
  record.dimId = dim_id;
  record.nmId = nm_id;
  record.dtBonus = "2024-05-13T10:00:00Z";
  record.penaltyAmount = 150;
  record.photoUrls = {"https://example.test/1.jpg"};
  return record;
}

inline market::WBWarehouseMeasurement measurement(std::int64_t dim_id, std::int64_t nm_id) {
  market::WBWarehouseMeasurement record;
  record.dimId = dim_id;
  record.nmId = nm_id;
  record.volume = 2.5;
  record.dt = "2024-05-13T11:00:00Z";
  return record;
}

// There is no id here: rows are told apart by dt_bonus together with nm_id, so two deductions of
// one product need different times.
inline market::WBDeduction deduction(std::int64_t nm_id, std::string dt_bonus) {
  market::WBDeduction record;
  record.nmId = nm_id;
  record.dtBonus = std::move(dt_bonus);
  record.bonusSumm = 300;
  record.bonusType = "Подмена";
  return record;
}

inline market::WBGoodsLabelingItem labeling_fine(std::int64_t nm_id, std::string date) {
  market::WBGoodsLabelingItem record;
  record.nmID = nm_id;
  record.date = std::move(date);
  record.amount = 50;
  return record;
}

// The end date is fixed at 2024-05-19, so date_from should not be later. Rows are told apart by
// product and start date.
inline market::WBAntifraudOrder antifraud_order(std::int64_t nm_id, std::string date_from) {
  market::WBAntifraudOrder record;
  record.nmID = nm_id;
  record.sum = 700;
  record.currency = "RUB";
  record.dateFrom = std::move(date_from);
  record.dateTo = "2024-05-19";
  return record;
}

// The command's report; the test fails when the command answers an error.
inline raw::MaterializeReport materialize_report(const webview::Answer& answer) {
  // EXPECT is used because ASSERT macros return without a value and so cannot stand in a function
  // that returns one. An error answer is therefore marked as a failure here, and the read below
  // still runs on its body.
  EXPECT_TRUE(answer.ok) << answer.body;
  auto report = json::read<raw::MaterializeReport>(answer.body, json::Use::stored_data);
  // Throwing leaves the caller's test at once, with the body in the message, rather than returning
  // an empty report whose zero counters might pass some expectations.
  if (!report) throw std::runtime_error("report does not read: " + report.error().text() + "\n" + answer.body);
  return std::move(*report);
}

// Fixture that feeds the raw store directly, runs the command through the dispatcher and inspects
// the resulting tables and events. It keeps no state of its own and works on what
// VaultCommandsTest sets up.
class MaterializeTest : public VaultCommandsTest {
 protected:
  // Stores one answer under the kind and API version of the given RawKind, so the key parts match
  // those the application uses. The params must be the text that kind's own params function makes.
  // Returns the index entry, or throws if the database or the store refuses.
  template <class Params>
  vault::RawIndexEntry put(const RawKind<Params>& kind, std::string_view params, std::string_view body,
                           std::int64_t seller = 1) {
    // Two failures are possible and kept apart: the callback's return value can carry only a
    // database error, so the store's own result is carried out through this variable. It is
    // optional because it has no value until the callback runs.
    std::optional<std::expected<vault::RawIndexEntry, vault::VaultError>> entry;
    auto held = state_->db->with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
      entry.emplace(vault::raw_store::put(connection, root(), kind.kind, kind.api_version, params, seller, body,
                                          raw_answer_content_type));
      // Reports success even when the store returned an error; that error waits in entry and is
      // checked after the call.
      return {};
    });
    // The order matters: held is tested first, so entry is not dereferenced when the callback
    // never ran.
    if (!held || !*entry) throw std::runtime_error("put failed");
    return **entry;
  }

  raw::MaterializeReport materialize(std::string_view payload = "{}") {
    return materialize_report(invoke("materialize_from_raw", payload));
  }

  // For runs limited to one class. With several classes the test is marked failed and the first is
  // returned; with none, at(0) throws.
  raw::MaterializeClassStats only_class(const raw::MaterializeReport& report) {
    EXPECT_EQ(report.per_class.size(), 1u);
    return report.per_class.at(0);
  }

  // Takes a whole batch, so several statements separated by semicolons, such as old_seller_rows,
  // can go in one call. A failure throws with the SQL in its message.
  void run(std::string_view sql) {
    auto ran =
        state_->db->with_connection([&](sqlite::Connection& connection) { return connection.execute_batch(sql); });
    if (!ran) throw std::runtime_error(ran.error().message + ": " + std::string(sql));
  }

  std::vector<std::string> rows(std::string_view sql) { return db::test::rows(*state_->db, sql); }
  // Counts the rows of every seller, so a test with a second seller must filter through rows
  // instead. The table name is pasted into the SQL as it stands.
  std::int64_t count(std::string_view table) {
    return db::test::integer(*state_->db, "SELECT COUNT(*) FROM " + std::string(table));
  }

  // Picks the materialize_progress payloads out of all events the harness holds and keeps their
  // order, so tests can compare the sequence.
  std::vector<std::string> progress_events() {
    std::vector<std::string> payloads;
    for (const auto& event : harness_.events()) {
      if (event.name == "materialize_progress") payloads.push_back(event.payload);
    }
    return payloads;
  }
};

// One old row of seller 1 in each rebuilt table; the report line is not of the main report, so no
// profit-and-loss span comes of it.
inline constexpr std::string_view old_seller_rows = R"sql(
INSERT INTO financial_reports (rrd_id, rr_dt, nm_id, report_type) VALUES (900, '2023-01-05', 5, 2);
INSERT INTO orders (date, nm_id) VALUES ('2023-01-05', 5);
INSERT INTO orders_geo (date, nm_id, srid) VALUES ('2023-01-05', 5, 'old');
INSERT INTO campaign_stats (date, advert_id, nm_id, sum) VALUES ('2023-01-05', 9, 5, 1.5);
INSERT INTO analytics (date, business_date, nm_id, metric, value) VALUES ('2023-01-05', '2023-01-05', 5, 'OrderCount', 1);
INSERT INTO stocks_products (date, nm_id, stock_count) VALUES ('2023-01-05', 5, 3);
INSERT INTO supplies (wb_supply_id, create_date) VALUES (900, '2023-01-05');
INSERT INTO wb_penalties (dim_id, nm_id, dt_bonus, penalty_amount, synced_at) VALUES (900, 5, 'd', 1, 's');
INSERT INTO wb_warehouse_measurements (dim_id, nm_id, dt, synced_at) VALUES (900, 5, 'd', 's');
INSERT INTO wb_deductions (dt_bonus, nm_id, bonus_summ, synced_at) VALUES ('d', 5, 1, 's');
INSERT INTO wb_goods_labeling (amount, date, nm_id, synced_at) VALUES (1, 'd', 5, 's');
INSERT INTO wb_antifraud_orders (nm_id, sum, date_from, date_to, synced_at) VALUES (5, 1, 'a', 'b', 's');
)sql";

// The eleven rebuilt tables, in class order ("financial_reports" clears two).
inline const std::vector<std::string_view> rebuilt_tables{
    "financial_reports", "orders",        "orders_geo",        "campaign_stats",
    "analytics",         "stocks_products", "supplies",        "wb_penalties",
    "wb_warehouse_measurements", "wb_deductions", "wb_goods_labeling", "wb_antifraud_orders",
};

// The rows of each rebuilt table by its unique key, without the row ids and `supplies.synced_at`
// (the database's clock), so that two rebuilds from one store compare equal.
inline const std::vector<std::pair<std::string_view, std::string_view>> rebuilt_table_queries{
    {"financial_reports",
     "SELECT realizationreport_id, rrd_id, rr_dt, nm_id, doc_type_name, order_dt, quantity, "
     "retail_amount, ppvz_for_pay, report_type, seller_id FROM financial_reports ORDER BY rrd_id"},
    {"orders",
     "SELECT date, nm_id, product_name, quantity, total_price, order_type, seller_id FROM orders "
     "ORDER BY date, nm_id"},
    {"orders_geo", "SELECT date, nm_id, srid, total_price, region_name, seller_id FROM orders_geo ORDER BY srid"},
    {"campaign_stats",
     "SELECT date, advert_id, app_type, nm_id, nm_name, views, clicks, sum, seller_id "
     "FROM campaign_stats ORDER BY date, advert_id, app_type, nm_id"},
    {"analytics",
     "SELECT date, business_date, nm_id, brand, period, metric, value, seller_id FROM analytics "
     "ORDER BY date, business_date, nm_id, period, metric"},
    {"stocks_products",
     "SELECT date, nm_id, product_name, stock_count, orders_count, seller_id FROM stocks_products "
     "ORDER BY date, nm_id"},
    {"supplies", "SELECT wb_supply_id, status_id, create_date, seller_id FROM supplies ORDER BY wb_supply_id"},
    {"wb_penalties",
     "SELECT dim_id, nm_id, penalty_amount, photo_urls_json, raw_ref_sha, seller_id, synced_at "
     "FROM wb_penalties ORDER BY dim_id"},
    {"wb_warehouse_measurements",
     "SELECT dim_id, nm_id, volume, dt, raw_ref_sha, seller_id, synced_at "
     "FROM wb_warehouse_measurements ORDER BY dim_id"},
    {"wb_deductions",
     "SELECT dt_bonus, nm_id, bonus_summ, raw_ref_sha, seller_id, synced_at FROM wb_deductions "
     "ORDER BY dt_bonus, nm_id"},
    {"wb_goods_labeling",
     "SELECT date, nm_id, amount, raw_ref_sha, seller_id, synced_at FROM wb_goods_labeling "
     "ORDER BY date, nm_id"},
    {"wb_antifraud_orders",
     "SELECT nm_id, sum, date_from, date_to, raw_ref_sha, seller_id, synced_at "
     "FROM wb_antifraud_orders ORDER BY nm_id, date_from"},
};

}  // namespace quillon::app::test
