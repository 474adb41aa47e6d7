#pragma once
// The setting of the compliance tests: a migrated vault database in a vault folder, the fake
// marketplace with its default fixtures behind the token "T", a profile holding that token, and a
// fake clock at 2026-12-15 12:00 UTC. Calls go through the real dispatcher; the asynchronous run
// completes on the calling thread.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/app_state.h"
#include "core/console.h"
#include "core/json/json.h"
#include "core/time/fake_clock.h"
#include "market/wb/hosts.h"
#include "tests/app/db/store_test_support.h"
#include "tests/app/support/invoke_harness.h"
#include "tests/fakes/fake_wb/fake_wb.h"
#include "tests/support/system_test_support.h"
#include "vault/vault_layout.h"

namespace quillon::compliance::testing {

using namespace std::chrono_literals;

inline time::UtcInstant compliance_test_now() {
  return time::UtcInstant{std::chrono::sys_days{std::chrono::year{2026} / 12 / 15}} + 12h;
}

inline const std::string profile_with_token =
    R"({"sellers":[{"id":"seller_a","name":"a","marketplaces":{"wildberries":{"token":"T","last_validated":null,)"
    R"("active":true,"additional_params":{}}}}],"spreadsheet_id":null})";

// The arguments of the default run.
inline const std::string default_period =
    R"({"dateFromIso":"2025-05-01T00:00:00Z","dateToIso":"2025-06-30T00:00:00Z","dateFromYmd":"2025-05-01","dateToYmd":"2025-06-30"})";

inline const std::string synced_stamp = "2026-12-15T12:00:00+00:00";

// The ten step lines of a run over the default fixtures, in order.
inline const std::vector<std::string> default_step_lines{
    "ℹ️  ⚖️ Загрузка штрафов за габариты…",     "ℹ️  ⚖️ Получено 3 штрафа",
    "ℹ️  📏 Загрузка замеров склада…",          "ℹ️  📏 Получено 2 замера",
    "ℹ️  🔄 Загрузка удержаний за подмены…",    "ℹ️  🔄 Получено 1 удержание",
    "ℹ️  🏷️ Загрузка штрафов за маркировку…",  "ℹ️  🏷️ Получено 1 запись",
    "ℹ️  🚨 Загрузка антифрод-инцидентов…",      "ℹ️  🚨 Получено 1 запись",
};

// `first`, then `lines`, then `last`.
inline std::vector<std::string> framed(std::vector<std::string> first, const std::vector<std::string>& lines,
                                       const std::vector<std::string>& last) {
  first.insert(first.end(), lines.begin(), lines.end());
  first.insert(first.end(), last.begin(), last.end());
  return first;
}

class ComplianceTest : public db::test::StoreTest {
 protected:
  ComplianceTest()
      : fake_(fakes::FakeWb::start({.token = "T"}).value()),
        base_(market::wb_base_url_variable, fake_->base_url().c_str()) {
    write_profile(profile_with_token);
    state_->db = shared_db();
    state_->vault_root = vault_.path();
  }

  void write_profile(const std::string& text) { quillon::testing::write_text(vault::profile_file_path(), text); }

  webview::Answer call(std::string_view command, std::string_view payload = "{}") {
    return harness_.invoke(command, payload);
  }

  std::vector<std::string> log_lines() const {
    std::vector<std::string> lines;
    for (const auto& event : harness_.events()) {
      if (event.name == "app_log") lines.push_back(json::read<std::string>(event.payload, json::Use::stored_data).value());
    }
    return lines;
  }

  // The events other than log lines, as "name payload".
  std::vector<std::string> other_events() const {
    std::vector<std::string> found;
    for (const auto& event : harness_.events()) {
      if (event.name != "app_log") found.push_back(event.name + " " + event.payload);
    }
    return found;
  }

  // The fake's requests as "METHOD target".
  std::vector<std::string> requests() const {
    std::vector<std::string> found;
    for (const auto& request : fake_->requests()) found.push_back(request.method + " " + request.target);
    return found;
  }

  void script(const std::string& json) { ASSERT_TRUE(fake_->script_json(json).has_value()) << json; }

  std::vector<std::chrono::nanoseconds> pauses() const { return clock_.pauses(); }

  time::FakeClock clock_{compliance_test_now()};
  std::shared_ptr<app::AppState> state_ = app::testing::InvokeHarness::start_state();
  app::testing::InvokeHarness harness_{state_};
  std::unique_ptr<fakes::FakeWb> fake_;
  quillon::testing::TempFolder vault_;

 private:
  time::ScopedClock clock_in_use_{clock_};
  quillon::testing::ScopedEnv base_;
  console::Capture console_;
};

}  // namespace quillon::compliance::testing
