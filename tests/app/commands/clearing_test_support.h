#pragma once
// The setting of the commands that throw data away: a migrated vault database (CommandTest) with a
// vault folder for the raw store, rows in the marketplace tables, two stored raw answers and the
// migrations' six cursors with progress, and the user's own rows that some clearings keep.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/db/database.h"
#include "tests/app/commands/command_test_support.h"
#include "vault/raw_store/raw_store.h"
#include "vault/vault_layout.h"

namespace quillon::app::test {

class ClearingTest : public CommandTest {
 protected:
  ClearingTest() { state().vault_root = root(); }

  std::filesystem::path root() const { return path().parent_path() / "vault"; }
  std::filesystem::path raw_cache() const { return vault::vault_raw_cache_dir(root()); }

  // One row dated 2024-05-10 and one dated 2024-06-05 in each dated marketplace table and the
  // plans, a row of the geography, supplies and products tables, a logged run over
  // 2024-04-20..2024-06-10 and one without dates.
  void fill_marketplace_tables() {
    run("INSERT INTO normalized_metrics (date, product_id, metric) VALUES ('2024-05-10', 1, 'm'), ('2024-06-05', 1, 'm');"
        "INSERT INTO orders (date, nm_id) VALUES ('2024-05-10', 1), ('2024-06-05', 1);"
        "INSERT INTO financial_reports (rrd_id, rr_dt) VALUES (1, '2024-05-31T23:10:00'), (2, '2024-06-05');"
        "INSERT INTO campaign_stats (date, advert_id) VALUES ('2024-05-10', 1), ('2024-06-05', 1);"
        "INSERT INTO stocks_products (date, nm_id) VALUES ('2024-05-10', 1), ('2024-06-05', 1);"
        "INSERT INTO stocks_sizes_offices (date, nm_id) VALUES ('2024-05-10', 1), ('2024-06-05', 1);"
        "INSERT INTO analytics (date, business_date, metric) VALUES ('2024-05-10', '2024-05-09', 'm'), "
        "('2024-06-05', '2024-06-04', 'm');"
        "INSERT INTO plan_values (date, product_id, plan_metric) VALUES ('2024-05-10', 1, 'm'), ('2024-06-05', 1, 'm');"
        "INSERT INTO orders_geo (date, nm_id, srid) VALUES ('2024-05-10', 1, 's');"
        "INSERT INTO supplies (wb_supply_id, create_date) VALUES (1, '2024-05-10');"
        "INSERT INTO known_skus (nm_id, product_name) VALUES (1, 'A');"
        "INSERT INTO sync_log (started_at, finished_at, status, message, date_from, date_to) VALUES "
        "('2024-06-11 10:00:00', '2024-06-11 10:05:00', 'error', 'Таймаут', '2024-04-20', '2024-06-10'), "
        "('2024-06-12 10:00:00', '2024-06-12 10:05:00', 'success', 'OK', NULL, NULL)");
  }

  // A product attribute, a constant, a chart event, a ledger entry and a notification.
  void fill_user_tables() {
    ok("save_product_attribute", R"({"nmId":1,"productName":"A","attributeKey":"cost","value":5,"unit":"₽",)"
                                 R"("description":"","date":"2024-05-10"})");
    ok("save_constant", R"({"key":"tax","value":6,"unit":"%","description":"УСН"})");
    ok("save_chart_event", R"({"date":"2024-05-10","eventType":"promo","description":"","status":"planned",)"
                           R"("skuIds":[1],"campaignIds":[]})");
    ok("dds_save_transaction",
       R"({"tx":{"date":"2024-05-10","direction":"income","amount":400,"account_id":2,"category_id":6}})");
    run("INSERT INTO notifications (type, severity, source_table, source_id, title, body, created_at) "
        "VALUES ('t', 'info', 's', '1', 'T', 'B', '2024-05-10')");
  }

  // Stores two raw answers; answers the sum of their compressed sizes.
  std::int64_t store_raw_answers() {
    std::int64_t bytes = 0;
    for (std::string_view body : {R"({"cards":[{"nmID":1}]})", R"({"data":[1,2,3]})"}) {
      auto stored = db().with_connection([&](sqlite::Connection& connection) -> std::expected<std::int64_t, sqlite::Error> {
        auto entry = vault::raw_store::put(connection, root(), "content/v2/get/cards/list", "v2", body, 1, body,
                                           "application/json");
        EXPECT_TRUE(entry) << entry.error().message();
        return entry ? entry->compressed_bytes : 0;
      });
      bytes += stored.value_or(0);
    }
    return bytes;
  }

  void set_cursor_progress() {
    run("UPDATE sync_cursors SET last_success_date = '2024-06-10', last_cursor_token = 't', "
        "last_attempt_at = '2024-06-11 10:00:00', last_error = 'e'");
  }
  // The cursors that still hold any progress.
  std::int64_t cursors_with_progress() {
    return integer("SELECT count(*) FROM sync_cursors WHERE last_success_date IS NOT NULL OR last_cursor_token "
                   "IS NOT NULL OR last_attempt_at IS NOT NULL OR last_error IS NOT NULL");
  }

  std::size_t raw_files() const {
    std::size_t files = 0;
    if (!std::filesystem::exists(raw_cache())) return 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(raw_cache())) {
      files += entry.is_regular_file() ? 1 : 0;
    }
    return files;
  }
};

}  // namespace quillon::app::test
