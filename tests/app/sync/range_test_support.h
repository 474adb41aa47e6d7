#pragma once
// The setting of the interval synchronisation's tests: a migrated vault database in a vault
// folder, the fake marketplace with its default fixtures behind the token "T", a profile holding
// that token, a connected status, and a fake clock on Wednesday 2024-05-15 (local offset +3 h).
// Calls go through the real dispatcher; asynchronous ones (the run and its finance download) run
// at once on the calling thread unless a test hands in threads.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/state/app_state.h"
#include "app/sync/range/passes.h"
#include "core/console.h"
#include "core/json/json.h"
#include "core/json/value.h"
#include "core/time/fake_clock.h"
#include "market/wb/hosts.h"
#include "tests/app/db/store_test_support.h"
#include "tests/app/support/invoke_harness.h"
#include "tests/fakes/fake_wb/fake_wb.h"
#include "tests/support/system_test_support.h"
#include "vault/vault_layout.h"

namespace quillon::app::testing {

using namespace std::chrono_literals;

// Wednesday 2024-05-15 09:00 UTC.
inline time::UtcInstant range_test_now() { return time::UtcInstant{std::chrono::sys_days{std::chrono::year{2024} / 5 / 15}} + 9h; }

inline const std::string wb_profile_with_token =
    R"({"sellers":[{"id":"seller_a","name":"a","marketplaces":{"wildberries":{"token":"T","last_validated":null,)"
    R"("active":true,"additional_params":{}}}}],"spreadsheet_id":null})";

// Puts passes in place for a test and takes them out again.
class ScopedPasses {
 public:
  explicit ScopedPasses(RangePasses passes) : previous_(std::exchange(sync::range_passes(), std::move(passes))) {}
  ~ScopedPasses() { sync::range_passes() = std::move(previous_); }

 private:
  RangePasses previous_;
};

class RangeSyncTest : public db::test::StoreTest {
 protected:
  explicit RangeSyncTest(fakes::FakeWbOptions fake_options = {.token = "T"})
      : fake_(fakes::FakeWb::start(std::move(fake_options)).value()),
        base_(market::wb_base_url_variable, fake_->base_url().c_str()) {
    quillon::testing::write_text(vault::profile_file_path(), wb_profile_with_token);
    state_->db = shared_db();
    state_->vault_root = vault_.path();
    state_->app_status.with([](AppStatus& status) { status.wildberries_connected = true; });
  }

  webview::Answer sync(std::string_view from, std::string_view to, std::string_view options = "null") {
    return harness_.invoke("sync_data_range", std::string{R"({"dateFrom":")"} + std::string{from} +
                                                  R"(","dateTo":")" + std::string{to} + R"(","options":)" +
                                                  std::string{options} + "}");
  }

  // Every app_log line so far.
  std::vector<std::string> log_lines() const {
    std::vector<std::string> lines;
    for (const auto& event : harness_.events()) {
      if (event.name == "app_log") lines.push_back(json::read<std::string>(event.payload, json::Use::stored_data).value());
    }
    return lines;
  }

  // The requests of `path` (below the role) so far, as "METHOD role/path?query".
  std::vector<std::string> requests_to(std::string_view path) const {
    std::vector<std::string> found;
    for (const auto& request : fake_->requests()) {
      if (request.target.find(path) != std::string::npos) found.push_back(request.method + " " + request.target);
    }
    return found;
  }

  void script(const std::string& json) { ASSERT_TRUE(fake_->script_json(json).has_value()) << json; }

  void fault(const std::string& json) { ASSERT_TRUE(fake_->fault_json(json).has_value()) << json; }

  // Every request of `path` (below `role`) answered 500 from now on, after the client's tries too.
  void fail_always(std::string_view method, std::string_view role, std::string_view path) {
    fault(fmt::format(R"({{"method":"{}","role":"{}","path":"{}","status":500}})", method, role, path));
  }

  // From now on only paid storage and acceptance come back: every finance, funnel, stocks and
  // advertising request fails after the client's tries.
  void fail_all_but_storage_and_acceptance() {
    fail_always("POST", "finance", "/api/finance/v1/sales-reports/detailed");
    fail_always("POST", "analytics", "/api/analytics/v3/sales-funnel/products");
    fail_always("POST", "analytics", "/api/v2/stocks-report/products/products");
    fail_always("GET", "advert", "/adv/v1/upd");
    fail_always("GET", "advert", "/adv/v1/promotion/count");
  }

  // "reply|sync-log status|message" of a partial run whose message is `message`.
  static std::string partial_end(const std::string& message) {
    return "\"PARTIAL: " + message + "\"|partial|" + message;
  }

  // One run by `start` for each of the two advertising sets, in which that set is all that comes
  // back of the finance, funnel, stocks and advertising answers: "reply|sync-log status|message" each.
  template <class Start>
  std::vector<std::string> runs_with_only_advertising(Start start) {
    std::vector<std::string> ends;
    for (const std::string_view other_set : {"/adv/v1/upd", "/adv/v1/promotion/count"}) {
      fake_->reset();
      run("DELETE FROM sync_log");
      fail_always("POST", "finance", "/api/finance/v1/sales-reports/detailed");
      fail_always("POST", "analytics", "/api/analytics/v3/sales-funnel/products");
      fail_always("POST", "analytics", "/api/v2/stocks-report/products/products");
      fail_always("GET", "advert", other_set);
      const webview::Answer answer = start();
      for (const std::string& row : rows("SELECT status || '|' || message FROM sync_log")) ends.push_back(answer.body + "|" + row);
    }
    return ends;
  }

  // The fixture's orders, placed on `day`, for the next `times` orders requests.
  void script_orders_of(std::string_view day, int times) {
    std::string body = quillon::testing::read_text(fakes::default_wb_fixtures() / "statistics" / "api.v1.supplier.orders.json");
    for (std::size_t at = body.find("2022-03-04"); at != std::string::npos; at = body.find("2022-03-04", at)) {
      body.replace(at, 10, day);
    }
    script_orders({body}, times);
  }

  // The answers of the next orders requests, one after the other (the last one `times` times).
  void script_orders(const std::vector<std::string>& bodies, int times = 1) {
    std::string answers;
    for (const std::string& body : bodies) {
      if (!answers.empty()) answers += ',';
      answers += R"({"body":)" + json::write(body).value();
      if (&body == &bodies.back()) answers += R"(,"repeat":)" + std::to_string(times);
      answers += '}';
    }
    script(R"({"method":"GET","role":"statistics","path":"/api/v1/supplier/orders","answers":[)" + answers + "]}");
  }

  // An orders answer holding the fixture's order once per (day, srid): placed on that day, under that srid.
  static std::string orders_on(const std::vector<std::pair<std::string, std::string>>& orders) {
    const std::string fixture =
        quillon::testing::read_text(fakes::default_wb_fixtures() / "statistics" / "api.v1.supplier.orders.json");
    const std::string order = fixture.substr(fixture.find('{'), fixture.rfind('}') - fixture.find('{') + 1);
    const std::string fixture_srid = "11.rf9ef11fce1684117b0nhj96222982382.3.0";
    std::string body;
    for (const auto& [day, srid] : orders) {
      std::string one = order;
      one.replace(one.find("2022-03-04"), 10, day);
      one.replace(one.find(fixture_srid), fixture_srid.size(), srid);
      body += (body.empty() ? "[" : ",") + one;
    }
    return body.empty() ? "[]" : body + "]";
  }

  // One sale line of a realization answer: the fixture's sale under its own line id, report day,
  // order time and product.
  struct Sale {
    std::int64_t rrd_id = 0;
    std::string report_day;
    std::string order_dt;
    std::int64_t nm_id = 0;
  };

  // A realization answer holding `sales`.
  static std::string sales_report(const std::vector<Sale>& sales) {
    const std::string fixture = quillon::testing::read_text(fakes::default_wb_fixtures() / "finance" /
                                                            "api.finance.v1.sales-reports.detailed.json");
    const auto lines = json::read<json::Value>(fixture, json::Use::stored_data).value();
    const json::Value& sale = lines.get_if<json::Value::Array>()->front();
    json::Value::Array answer;
    for (const Sale& wanted : sales) {
      json::Value line = sale;
      auto& fields = *line.get_if<json::Value::Object>();
      fields["rrdId"] = wanted.rrd_id;
      fields["rrDate"] = wanted.report_day;
      fields["saleDt"] = wanted.report_day + "T00:00:00Z";
      fields["orderDt"] = wanted.order_dt;
      fields["nmId"] = wanted.nm_id;
      answer.push_back(std::move(line));
    }
    return json::write(json::Value{std::move(answer)}).value();
  }

  // The answers of the next realization report requests, one after the other.
  void script_finance(const std::vector<std::string>& bodies) {
    std::string answers;
    for (const std::string& body : bodies) {
      answers += (answers.empty() ? R"({"body":)" : R"(,{"body":)") + json::write(body).value() + "}";
    }
    script(R"({"method":"POST","role":"finance","path":"/api/finance/v1/sales-reports/detailed","answers":[)" +
           answers + "]}");
  }

  // The fixture's analytics answer of `file` with every `from` replaced by `to`.
  static std::string analytics_fixture_with(std::string_view file, std::string_view from, std::string_view to) {
    std::string body = quillon::testing::read_text(fakes::default_wb_fixtures() / "analytics" / file);
    for (std::size_t at = body.find(from); at != std::string::npos; at = body.find(from, at + to.size())) {
      body.replace(at, from.size(), to);
    }
    return body;
  }

  // The answer of the next analytics request of `path` (POST, below the role).
  void script_analytics(std::string_view path, const std::string& body) {
    script(R"({"method":"POST","role":"analytics","path":")" + std::string(path) + R"(","answers":[{"body":)" +
           json::write(body).value() + "}]}");
  }

  AppStatus status() const { return state_->app_status.copy(); }

  time::FakeClock range_clock_{range_test_now(), 3h};
  std::shared_ptr<AppState> state_ = InvokeHarness::start_state();
  InvokeHarness harness_{state_};
  std::unique_ptr<fakes::FakeWb> fake_;

 private:
  time::ScopedClock clock_in_use_{range_clock_};
  quillon::testing::TempFolder vault_;
  quillon::testing::ScopedEnv base_;
  console::Capture console_;
};

}  // namespace quillon::app::testing
