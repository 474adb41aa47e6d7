// Cost prices changed after a synchronisation against the fake marketplace, the recompute on a real
// runtime and awaited by its event: the profit and loss of the days a change reaches comes out as
// a rebuild from the raw store makes it, and a rebuild afterwards changes nothing; with account-level
// rows in place, a cost of one product changes only that product's rows.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/analytics/pnl/pnl_recompute.h"
#include "platform/runtime/runtime.h"
#include "tests/app/raw/materialize_test_support.h"
#include "tests/app/sync/range_test_support.h"

namespace quillon::analytics::testing {
namespace {

using app::testing::RangeSyncTest;
using app::testing::RecordedEvent;

const std::string running = R"({"state":"running","date_from":null,"date_to":null,"error":null})";

std::string done(std::string_view from, std::string_view to) {
  return fmt::format(R"({{"state":"done","date_from":"{}","date_to":"{}","error":null}})", from, to);
}

std::string cost_row(std::string_view day, double value) {
  return fmt::format(R"({{"nm_id":7,"product_name":"Мини-печи","attribute_key":"cost_price","value":{},)"
                     R"("unit":"руб","description":"","date":"{}","wb_supply_id":null}})",
                     value, day);
}

// Cost prices changed after a run that sold product 7 on the 13th and 14th of May and product 8 on
// the 14th: `sync_with` runs it.
class CostChangeAfterSync : public RangeSyncTest {
 protected:
  static std::vector<Sale> sales() {
    return {{801, "2024-05-13", "2024-05-12T09:00:00Z", 7},
            {802, "2024-05-14", "2024-05-13T09:00:00Z", 7},
            {803, "2024-05-14", "2024-05-13T10:00:00Z", 8}};
  }

  void sync_with(const std::string& report) {
    script_finance({report});
    EXPECT_TRUE(sync("2024-05-13", "2024-05-14").ok);
    // The run answered in place; the changes from here on recompute on the runtime's threads.
    harness_.app().spawner = runtime_.spawner();
  }

  webview::Answer import(std::string_view day, double value) {
    return harness_.invoke("bulk_import_product_attributes", R"({"attrsJson":[)" + cost_row(day, value) + "]}");
  }
  webview::Answer save(std::string_view day, double value) {
    return harness_.invoke("save_product_attribute",
                           fmt::format(R"({{"nmId":7,"productName":"Мини-печи","attributeKey":"cost_price",)"
                                       R"("value":{},"unit":"руб","description":"","date":"{}","wbSupplyId":null}})",
                                       value, day));
  }
  webview::Answer remove(std::string_view day) {
    return harness_.invoke("delete_product_attribute",
                           fmt::format(R"({{"nmId":7,"attributeKey":"cost_price","date":"{}"}})", day));
  }

  // Waits until the queue is idle after `requests` requests since the test began; its last notice.
  std::string recomputed(std::size_t requests) {
    std::string last;
    const bool idle = harness_.event_sink().wait_until([&](const std::vector<RecordedEvent>& events) {
      std::size_t asked = 0;
      for (const RecordedEvent& event : events) {
        if (event.name != pnl_recompute_event) continue;
        last = event.payload;
        if (event.payload == running) ++asked;
      }
      return asked >= requests && last != running;
    });
    EXPECT_TRUE(idle) << "no end after " << requests << " requests";
    return last;
  }

  // "day|product|metric|value" of every profit-and-loss row.
  std::vector<std::string> pnl() {
    return rows("SELECT date, product_id, metric, value FROM normalized_metrics WHERE source = 'fin_report' "
                "ORDER BY date, product_id, metric");
  }
  std::vector<std::string> pnl_of(std::string_view metric) {
    return rows(fmt::format("SELECT date, product_id, value FROM normalized_metrics WHERE source = 'fin_report' "
                            "AND metric = '{}' ORDER BY date, product_id",
                            metric));
  }
  double value(std::string_view day, std::int64_t product, std::string_view metric) {
    return db::test::real(db(), fmt::format("SELECT value FROM normalized_metrics WHERE source = 'fin_report' AND "
                                            "date = '{}' AND product_id = {} AND metric = '{}'",
                                            day, product, metric));
  }

  // The rows after a rebuild of the finance report from the raw store.
  std::vector<std::string> rebuilt() {
    const auto report =
        app::test::materialize_report(harness_.invoke("materialize_from_raw", R"({"classes":["financial_reports"]})"));
    EXPECT_TRUE(report.normalized_metrics_recomputed);
    return pnl();
  }

  runtime::Runtime runtime_;
};

class CostPricesAfterSync : public CostChangeAfterSync {
 protected:
  CostPricesAfterSync() { sync_with(sales_report(sales())); }
};

TEST_F(CostPricesAfterSync, AnImportedCostReachesTheProfitAsARebuildWould) {
  const auto synced = pnl();
  const double net_13 = value("2024-05-13", 7, "чистая_прибыль_руб");
  const double net_14 = value("2024-05-14", 7, "чистая_прибыль_руб");
  const double other_net = value("2024-05-14", 8, "чистая_прибыль_руб");
  EXPECT_EQ(pnl_of("себестоимость_товара_руб"),
            (std::vector<std::string>{"2024-05-13|7|0", "2024-05-14|7|0", "2024-05-14|8|0"}));

  // The product's first cost stands for the days before it as well.
  EXPECT_EQ(import("2024-05-14", 100).body, "1");
  EXPECT_EQ(recomputed(1), done("2024-05-13", "2024-05-14"));
  EXPECT_EQ(pnl_of("себестоимость_товара_руб"),
            (std::vector<std::string>{"2024-05-13|7|100", "2024-05-14|7|100", "2024-05-14|8|0"}));
  EXPECT_DOUBLE_EQ(value("2024-05-13", 7, "чистая_прибыль_руб"), net_13 - 100);
  EXPECT_DOUBLE_EQ(value("2024-05-14", 7, "чистая_прибыль_руб"), net_14 - 100);
  EXPECT_DOUBLE_EQ(value("2024-05-14", 8, "чистая_прибыль_руб"), other_net);
  const auto imported = pnl();
  EXPECT_NE(imported, synced);
  EXPECT_EQ(rebuilt(), imported);
}

TEST_F(CostPricesAfterSync, ALaterCostReachesItsDaysAndDeletesBringTheEarlierCostsBack) {
  const auto synced = pnl();
  ASSERT_TRUE(save("2024-05-13", 100).ok);
  EXPECT_EQ(recomputed(1), done("2024-05-13", "2024-05-14"));
  const auto first_cost = pnl();

  ASSERT_TRUE(save("2024-05-14", 150).ok);
  EXPECT_EQ(recomputed(2), done("2024-05-14", "2024-05-14"));
  EXPECT_EQ(pnl_of("себестоимость_товара_руб"),
            (std::vector<std::string>{"2024-05-13|7|100", "2024-05-14|7|150", "2024-05-14|8|0"}));
  EXPECT_EQ(rebuilt(), pnl());

  ASSERT_TRUE(remove("2024-05-14").ok);
  EXPECT_EQ(recomputed(3), done("2024-05-14", "2024-05-14"));
  EXPECT_EQ(pnl(), first_cost);
  ASSERT_TRUE(remove("2024-05-13").ok);
  EXPECT_EQ(recomputed(4), done("2024-05-13", "2024-05-14"));
  EXPECT_EQ(pnl(), synced);
  EXPECT_EQ(rebuilt(), synced);
}

TEST_F(CostPricesAfterSync, SavesInQuickSuccessionEndWithTheMetricsOfTheLastState) {
  ASSERT_TRUE(save("2024-05-13", 100).ok);
  ASSERT_TRUE(save("2024-05-13", 200).ok);
  ASSERT_TRUE(save("2024-05-14", 300).ok);
  ASSERT_TRUE(save("2024-05-13", 250).ok);
  EXPECT_EQ(recomputed(4), done("2024-05-13", "2024-05-14"));
  EXPECT_EQ(pnl_of("себестоимость_товара_руб"),
            (std::vector<std::string>{"2024-05-13|7|250", "2024-05-14|7|300", "2024-05-14|8|0"}));
  EXPECT_EQ(rebuilt(), pnl());
}

// The run's report with a storage line of the whole cabinet on the 14th, of which the storage
// detail leaves nothing to the products sold, and advertising of a product that sold nothing on
// the 13th: the account-level rows of both days.
class AccountRowsAfterSync : public CostChangeAfterSync {
 protected:
  AccountRowsAfterSync() {
    run("INSERT INTO normalized_metrics (date, product_id, metric, value, unit, source) VALUES "
        "('2024-05-14', 99, 'хранение_детализация_руб', 5, 'руб', 'api_storage')");
    run("INSERT INTO campaign_stats (date, advert_id, app_type, nm_id, sum) VALUES "
        "('2024-05-13', 5, 1, 99, 25.5), ('2024-05-14', 5, 1, 8, 12.25)");
    // The marketplace's advertising of those days would add to this.
    script(R"({"method":"GET","role":"advert","path":"/adv/v3/fullstats","answers":[{"body":"[]"}]})");
    sync_with(with_storage_line(sales_report(sales()), 804, "2024-05-14", 100.3));
  }

  static std::string with_storage_line(const std::string& report, std::int64_t rrd_id, std::string_view day,
                                       double fee) {
    auto lines = json::read<json::Value>(report, json::Use::stored_data).value();
    auto& answer = *lines.get_if<json::Value::Array>();
    json::Value line = answer.front();
    auto& fields = *line.get_if<json::Value::Object>();
    fields["rrdId"] = rrd_id;
    fields["rrDate"] = std::string(day);
    fields["nmId"] = std::int64_t{0};
    fields["docTypeName"] = std::string();
    fields["sellerOperName"] = std::string("Хранение");
    fields["paidStorage"] = fee;
    answer.push_back(std::move(line));
    return json::write(lines).value();
  }

  std::vector<std::string> rows_without(std::int64_t product) {
    return rows(fmt::format("SELECT date, product_id, metric, product_name, value, unit FROM normalized_metrics "
                            "WHERE source = 'fin_report' AND product_id <> {} ORDER BY date, product_id, metric",
                            product));
  }
};

TEST_F(AccountRowsAfterSync, ACostImportedForOneProductChangesOnlyItsRowsAsARebuildWould) {
  EXPECT_EQ(rows("SELECT date, metric, value FROM normalized_metrics WHERE source = 'fin_report' AND product_id = 0 "
                 "ORDER BY date, metric"),
            (std::vector<std::string>{"2024-05-13|затраты_рекламу_руб|25.5", "2024-05-14|хранение_руб|100.3"}));
  const auto others = rows_without(7);
  const double cost_13 = value("2024-05-13", 7, "себестоимость_товара_руб");
  const double net_13 = value("2024-05-13", 7, "чистая_прибыль_руб");
  const double net_14 = value("2024-05-14", 7, "чистая_прибыль_руб");

  EXPECT_EQ(import("2024-05-13", 250.75).body, "1");
  EXPECT_EQ(recomputed(1), done("2024-05-13", "2024-05-14"));
  EXPECT_EQ(cost_13, 0);
  EXPECT_EQ(value("2024-05-13", 7, "себестоимость_товара_руб"), 250.75);
  EXPECT_EQ(value("2024-05-14", 7, "себестоимость_товара_руб"), 250.75);
  EXPECT_DOUBLE_EQ(value("2024-05-13", 7, "чистая_прибыль_руб"), net_13 - 250.75);
  EXPECT_DOUBLE_EQ(value("2024-05-14", 7, "чистая_прибыль_руб"), net_14 - 250.75);
  EXPECT_EQ(rows_without(7), others);

  const auto imported = pnl();
  EXPECT_EQ(rebuilt(), imported);
  EXPECT_EQ(rows_without(7), others);
  EXPECT_EQ(rebuilt(), imported);
}

}  // namespace
}  // namespace quillon::analytics::testing
