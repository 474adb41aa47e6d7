#pragma once
// The setting of the logistics tests: a migrated vault (with the seeded warehouse list) whose clock
// stands at the real current moment with a local offset of +3 hours, because the history reads
// count days from SQLite's own date('now'); commands driven through the real dispatcher with the
// events they send; and the worked data sets of orders (L) and logistics charges (O).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/analytics/reads/logistics_queries.h"
#include "market/wb/hosts.h"
#include "tests/app/db/store_test_support.h"
#include "tests/app/support/invoke_harness.h"
#include "tests/fakes/fake_wb/fake_wb.h"
#include "tests/support/system_test_support.h"

namespace quillon::logistics::test {

// One order of a data set, `days_ago` days before the local today.
struct Order {
  std::int64_t nm_id;
  std::string warehouse;
  std::string destination;
  int days_ago = 0;
  std::string srid = {};  // made up when empty
  std::string country = "Россия";
};

// One "Логистика" line of the main report, dated `days_ago` days before the local today.
struct Charge {
  std::string srid;
  std::int64_t nm_id;
  double fee;
  int days_ago = 1;
};

class LogisticsTest : public db::test::StoreTest {
 protected:
  LogisticsTest();

  webview::Answer invoke(std::string_view command, std::string_view payload = "{}") {
    return harness_.invoke(command, payload);
  }
  // The body of a successful answer; a refused one fails the test.
  std::string ok(std::string_view command, std::string_view payload = "{}");
  // The text of a refused answer; a successful one fails the test.
  std::string refused(std::string_view command, std::string_view payload = "{}");
  std::vector<app::testing::RecordedEvent> events() const { return harness_.events(); }
  // The handle the commands get, whose events events() lists.
  webview::AppHandle& app_handle() { return harness_.app(); }
  // The state the commands get.
  app::AppState& app_state() { return harness_.state(); }
  // The texts of the `app_log` events so far.
  std::vector<std::string> log_lines() const;

  // The local today shifted by `offset` days, "%Y-%m-%d".
  std::string local_day(int offset = 0);
  // The local time stamp the commands write now.
  std::string local_time_stamp();

  void add_orders(const std::vector<Order>& orders);
  void add_charges(const std::vector<Charge>& charges);
  void add_product_names();  // 101 "Шарф", 202 "Куртка"
  void set_abc_class(std::int64_t nm_id, std::string_view abc_class);

  // One row of `stocks_sizes_offices` dated `days_ago` days before the local today; each call takes
  // a size of its own.
  void add_office_stock(std::int64_t nm_id, std::string_view office, std::int64_t units, int days_ago = 0);

  // Orders L: SKUs 101, 202 and 303 within the 92 days, named, 202 of class "A".
  void add_data_set_l();
  // Charges O at Коледино; `orders_days_ago` dates their orders.
  void add_data_set_o(int orders_days_ago = 1);

 private:
  app::testing::InvokeHarness harness_;
  int next_srid_ = 0;
  int next_size_ = 0;
};

// The profile file of the process (its path is set once, as start-up does), written afresh.
std::filesystem::path profile_file();
// A profile whose first seller's "wildberries" token is "T".
inline constexpr std::string_view profile_with_token =
    R"({"sellers":[{"id":"seller_a","name":"a","marketplaces":{"wildberries":{"token":"T","last_validated":null,)"
    R"("active":true,"additional_params":{}}}}],"spreadsheet_id":null})";

// A fake marketplace that takes the token "T", every host pointed at it, and a profile holding it.
class MarketplaceTest : public LogisticsTest {
 protected:
  MarketplaceTest() { quillon::testing::write_text(profile_file(), profile_with_token); }

  // Puts `answers` (the JSON of the fake's answers, comma-separated) in front of POST
  // <analytics host><path>.
  void answer_analytics(std::string_view path, std::string_view answers);

  std::unique_ptr<fakes::FakeWb> fake_ =
      fakes::FakeWb::start({.port = 0, .fixtures = fakes::default_wb_fixtures(), .token = "T", .scripts = {}}).value();

 private:
  quillon::testing::ScopedEnv wb_override_{market::wb_base_url_variable, fake_->base_url().c_str()};
};

}  // namespace quillon::logistics::test
