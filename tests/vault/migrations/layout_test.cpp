// The layout of every table that versions 2 to 13 create or extend, read back from SQLite: a file
// format that the features, older vaults and exported archives rely on.

#include <expected>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/sqlite/row.h"
#include "tests/vault/migrations/migration_test_support.h"
#include "vault/migrations/versions/version_16.h"
#include "vault/migrations/versions/version_17.h"
#include "vault/vault_queries.h"

namespace quillon::vault::test {
namespace {

// A column as "name TYPE[ nn][ default][ pkN]"; a foreign key as "column->table(column)"; a unique
// key as its columns joined by ","; an index as "name ON table(column[ DESC], ...)[ WHERE condition]".
struct TableLayout {
  // Taken from the caller rather than read back from SQLite, so it cannot differ in a comparison;
  // it is there to say which table a printed layout belongs to.
  std::string name;
  // In table order, which makes a moved column a difference. The default is the SQL text of the
  // definition, so a text default keeps its quotes: "status TEXT nn 'pending'". The number after
  // pk is the column's place in the primary key, counted from 1, as in sync_cursors with pk1 for
  // endpoint and pk2 for seller_id. A key column shows nn just where SQLite reports it as NOT
  // NULL, hence "id INTEGER pk1" without it.
  std::vector<std::string> columns;
  // Holds the keys written as UNIQUE constraints inside CREATE TABLE, sorted by their text. An
  // index made by a statement of its own goes to indexes, and the primary key shows in columns.
  std::vector<std::string> unique_keys;
  // One entry for each referencing column. What happens on delete or update is not part of the
  // text. The tables listed here have at most one foreign key, so the order of entries plays no
  // part.
  std::vector<std::string> foreign_keys;
  // In the order in which sqlite_master holds them, which for the expected lists is the order of
  // creation. An index created earlier or later than its neighbours therefore counts as a
  // difference.
  std::vector<std::string> indexes;

  // Compares the name and then the four lists element by element, so both the content and the
  // order of every list matter.
  bool operator==(const TableLayout&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// TableLayout. Without it a failed comparison would show the bytes of the struct instead of its
// lists.
void PrintTo(const TableLayout& layout, std::ostream* out) {
  *out << layout.name << ": " << ::testing::PrintToString(layout.columns) << " unique "
       << ::testing::PrintToString(layout.unique_keys) << " foreign " << ::testing::PrintToString(layout.foreign_keys)
       << " indexes " << ::testing::PrintToString(layout.indexes);
}

// The tables of versions 4 to 13 in order of creation, with the columns later versions add to them.
std::vector<TableLayout> created_tables() {
  // Each entry gives the name, columns, unique keys, foreign keys and indexes, in that order; an
  // empty {} claims that the table has none of the kind. The state described is the one after
  // version 16, where the Layout fixture stops. ALTER TABLE ADD COLUMN puts a column last, so one
  // added that way belongs at the end of its list, even after seller_id. Where an index's text
  // runs over two literals, as for idx_wb_reviews_unanswered, the missing comma joins them into
  // one entry.
  return {
      {"raw_index",
       {"sha256 TEXT pk1", "endpoint TEXT nn", "api_version TEXT", "params_json TEXT nn", "seller_id INTEGER nn 1",
        "fetched_at TEXT nn", "size_bytes INTEGER nn", "compressed_bytes INTEGER nn",
        "content_type TEXT", "stored_again_at TEXT"},
       {},
       {},
       {"idx_raw_index_endpoint_date ON raw_index(endpoint, fetched_at DESC)",
        "idx_raw_index_seller ON raw_index(seller_id, fetched_at DESC)"}},
      {"sync_cursors",
       {"endpoint TEXT nn pk1", "seller_id INTEGER nn 1 pk2", "last_success_date TEXT", "last_cursor_token TEXT",
        "overlap_days INTEGER nn 3", "last_attempt_at TEXT", "last_error TEXT"},
       {},
       {},
       {}},
      {"wb_promotions",
       {"promo_id INTEGER pk1", "name TEXT nn", "description TEXT", "advantages_json TEXT", "promo_type TEXT nn",
        "start_date TEXT nn", "end_date TEXT nn", "in_promo_action_total INTEGER",
        "in_promo_action_leftovers INTEGER", "not_in_promo_action_total INTEGER",
        "not_in_promo_action_leftovers INTEGER", "participation_percentage INTEGER",
        "exception_products_count INTEGER", "ranging_json TEXT", "raw_ref_sha TEXT", "synced_at TEXT nn",
        "seller_id INTEGER nn 1"},
       {},
       {},
       {"idx_wb_promotions_dates ON wb_promotions(start_date, end_date)",
        "idx_wb_promotions_type ON wb_promotions(promo_type)",
        "idx_wb_promotions_seller ON wb_promotions(seller_id)"}},
      {"wb_promotion_products",
       {"id INTEGER pk1", "promo_id INTEGER nn", "nm_id INTEGER nn", "in_action INTEGER nn 0", "current_price REAL",
        "plan_price REAL", "current_discount_pct INTEGER", "plan_discount_pct INTEGER", "currency_code TEXT",
        "cost_price REAL", "cost_price_source TEXT", "current_commission_pct REAL", "current_profit_per_unit REAL",
        "promo_profit_per_unit REAL", "profit_delta_per_unit REAL", "margin_pct_current REAL",
        "margin_pct_promo REAL", "abc_class TEXT", "orders_30d INTEGER", "verdict TEXT nn", "recommendation TEXT",
        "computed_at TEXT nn", "raw_ref_sha TEXT", "seller_id INTEGER nn 1"},
       {"promo_id,nm_id,seller_id"},
       {"promo_id->wb_promotions(promo_id)"},
       {"idx_wb_promo_products_promo ON wb_promotion_products(promo_id)",
        "idx_wb_promo_products_nm ON wb_promotion_products(nm_id)",
        "idx_wb_promo_products_verdict ON wb_promotion_products(verdict)",
        "idx_wb_promo_products_seller ON wb_promotion_products(seller_id)"}},
      {"wb_promotion_uploads",
       {"upload_id INTEGER pk1", "promo_id INTEGER nn", "upload_now INTEGER nn 0", "nm_ids_json TEXT nn",
        "created_at TEXT nn", "status TEXT nn", "last_checked_at TEXT", "errors_json TEXT", "seller_id INTEGER nn 1"},
       {},
       {"promo_id->wb_promotions(promo_id)"},
       {"idx_wb_promo_uploads_promo ON wb_promotion_uploads(promo_id)",
        "idx_wb_promo_uploads_status ON wb_promotion_uploads(status)",
        "idx_wb_promo_uploads_seller ON wb_promotion_uploads(seller_id)"}},
      {"wb_penalties",
       {"dim_id INTEGER pk1", "nm_id INTEGER nn", "subject_name TEXT", "prc_over REAL", "volume REAL",
        "width INTEGER", "length INTEGER", "height INTEGER", "volume_sup REAL", "width_sup INTEGER",
        "length_sup INTEGER", "height_sup INTEGER", "photo_urls_json TEXT", "dt_bonus TEXT nn", "is_valid INTEGER",
        "is_valid_dt TEXT", "reversal_amount REAL", "penalty_amount REAL nn", "raw_ref_sha TEXT",
        "seller_id INTEGER nn 1", "synced_at TEXT nn"},
       {},
       {},
       {"idx_wb_penalties_date ON wb_penalties(dt_bonus DESC)", "idx_wb_penalties_nm ON wb_penalties(nm_id)",
        "idx_wb_penalties_seller ON wb_penalties(seller_id)"}},
      {"wb_warehouse_measurements",
       {"dim_id INTEGER pk1", "nm_id INTEGER nn", "subject_name TEXT", "volume REAL", "width INTEGER",
        "length INTEGER", "height INTEGER", "photo_urls_json TEXT", "dt TEXT nn", "raw_ref_sha TEXT",
        "seller_id INTEGER nn 1", "synced_at TEXT nn"},
       {},
       {},
       {"idx_wb_warehouse_measurements_date ON wb_warehouse_measurements(dt DESC)",
        "idx_wb_warehouse_measurements_nm ON wb_warehouse_measurements(nm_id)",
        "idx_wb_warehouse_measurements_seller ON wb_warehouse_measurements(seller_id)"}},
      {"wb_deductions",
       {"id INTEGER pk1", "dt_bonus TEXT nn", "nm_id INTEGER nn", "old_shk_id INTEGER", "old_color TEXT",
        "old_size TEXT", "old_sku TEXT", "old_vendor_code TEXT", "new_shk_id INTEGER", "new_color TEXT",
        "new_size TEXT", "new_sku TEXT", "new_vendor_code TEXT", "bonus_summ REAL nn", "bonus_type TEXT",
        "photo_urls_json TEXT", "raw_ref_sha TEXT", "seller_id INTEGER nn 1", "synced_at TEXT nn"},
       {"dt_bonus,nm_id,old_shk_id,new_shk_id,seller_id"},
       {},
       {"idx_wb_deductions_date ON wb_deductions(dt_bonus DESC)", "idx_wb_deductions_nm ON wb_deductions(nm_id)",
        "idx_wb_deductions_seller ON wb_deductions(seller_id)"}},
      {"wb_goods_labeling",
       {"id INTEGER pk1", "amount REAL nn", "date TEXT nn", "income_id INTEGER", "nm_id INTEGER nn", "shk_id INTEGER",
        "sku TEXT", "photo_urls_json TEXT", "raw_ref_sha TEXT", "seller_id INTEGER nn 1", "synced_at TEXT nn"},
       {"date,nm_id,shk_id,income_id,seller_id"},
       {},
       {"idx_wb_goods_labeling_date ON wb_goods_labeling(date DESC)",
        "idx_wb_goods_labeling_nm ON wb_goods_labeling(nm_id)",
        "idx_wb_goods_labeling_seller ON wb_goods_labeling(seller_id)"}},
      {"wb_antifraud_orders",
       {"id INTEGER pk1", "nm_id INTEGER nn", "sum REAL nn", "currency TEXT", "date_from TEXT nn", "date_to TEXT nn",
        "raw_ref_sha TEXT", "seller_id INTEGER nn 1", "synced_at TEXT nn"},
       {"nm_id,date_from,date_to,seller_id"},
       {},
       {"idx_wb_antifraud_orders_period ON wb_antifraud_orders(date_from, date_to)",
        "idx_wb_antifraud_orders_nm ON wb_antifraud_orders(nm_id)",
        "idx_wb_antifraud_orders_seller ON wb_antifraud_orders(seller_id)"}},
      {"notifications",
       {"id INTEGER pk1", "type TEXT nn", "severity TEXT nn", "source_table TEXT nn", "source_id TEXT nn",
        "title TEXT nn", "body TEXT nn", "action_url TEXT", "metadata_json TEXT", "created_at TEXT nn",
        "read_at TEXT", "dismissed_at TEXT", "seller_id INTEGER nn 1"},
       {"source_table,source_id,seller_id"},
       {},
       {"idx_notifications_unread ON notifications(seller_id, read_at) WHERE read_at IS NULL",
        "idx_notifications_type_date ON notifications(type, created_at DESC)",
        "idx_notifications_severity ON notifications(severity, created_at DESC)"}},
      {"wb_reviews",
       {"id TEXT pk1", "nm_id INTEGER nn", "rating INTEGER nn", "text TEXT", "pros TEXT", "cons TEXT",
        "user_name TEXT", "created_date TEXT nn", "answer_text TEXT", "answer_state TEXT", "answer_create_date TEXT",
        "photo_links_json TEXT", "video_link TEXT", "video_preview TEXT", "matching_size TEXT", "order_status TEXT",
        "was_viewed INTEGER nn 0", "bables_json TEXT", "product_name TEXT", "supplier_article TEXT",
        "brand_name TEXT", "size TEXT", "subject_id INTEGER", "subject_name TEXT", "color TEXT",
        "last_order_shk_id INTEGER", "last_order_created_at TEXT", "parent_feedback_id TEXT",
        "child_feedback_id TEXT", "supplier_feedback_valuation INTEGER", "supplier_product_valuation INTEGER",
        "raw_ref_sha TEXT", "seller_id INTEGER nn 1", "synced_at TEXT nn"},
       {},
       {},
       {"idx_wb_reviews_date ON wb_reviews(created_date DESC)",
        "idx_wb_reviews_rating ON wb_reviews(rating, created_date DESC)", "idx_wb_reviews_nm ON wb_reviews(nm_id)",
        "idx_wb_reviews_seller ON wb_reviews(seller_id)",
        "idx_wb_reviews_unanswered ON wb_reviews(seller_id, created_date DESC) "
        "WHERE answer_state IS NULL OR answer_state = 'none'"}},
      {"wb_questions",
       {"id TEXT pk1", "nm_id INTEGER nn", "text TEXT", "state TEXT", "answer_text TEXT", "answer_create_date TEXT",
        "created_date TEXT nn", "was_viewed INTEGER nn 0", "is_warned INTEGER nn 0", "product_name TEXT",
        "supplier_article TEXT", "brand_name TEXT", "raw_ref_sha TEXT", "seller_id INTEGER nn 1",
        "synced_at TEXT nn"},
       {},
       {},
       {"idx_wb_questions_date ON wb_questions(created_date DESC)", "idx_wb_questions_nm ON wb_questions(nm_id)",
        "idx_wb_questions_seller ON wb_questions(seller_id)",
        "idx_wb_questions_unanswered ON wb_questions(seller_id, created_date DESC) "
        "WHERE answer_text IS NULL OR answer_text = ''"}},
      {"wb_seller_rating_history",
       {"date TEXT nn pk1", "seller_id INTEGER nn 1 pk2", "valuation REAL", "feedbacks_count INTEGER",
        "avg_from_db REAL", "count_from_db INTEGER", "synced_at TEXT nn"},
       {},
       {},
       {"idx_wb_rating_history_date ON wb_seller_rating_history(date DESC)"}},
      {"response_rules",
       {"id INTEGER pk1", "name TEXT nn", "priority INTEGER nn", "enabled INTEGER nn 1", "rating_min INTEGER",
        "rating_max INTEGER", "has_text INTEGER", "has_photo INTEGER", "matching_size TEXT", "order_status TEXT",
        "bable_keywords_json TEXT", "text_regex TEXT", "nm_id_filter_json TEXT", "subject_filter_json TEXT",
        "action TEXT nn", "template_group_id INTEGER", "seller_id INTEGER nn 1", "created_at TEXT nn",
        "updated_at TEXT nn"},
       {},
       {},
       {"idx_response_rules_priority ON response_rules(seller_id, enabled, priority)"}},
      {"response_template_groups",
       {"id INTEGER pk1", "name TEXT nn", "description TEXT", "seller_id INTEGER nn 1", "created_at TEXT nn"},
       {"name,seller_id"},
       {},
       {}},
      {"response_templates",
       {"id INTEGER pk1", "group_id INTEGER nn", "text TEXT nn", "enabled INTEGER nn 1", "use_count INTEGER nn 0",
        "last_used_at TEXT", "seller_id INTEGER nn 1", "created_at TEXT nn"},
       {},
       {},
       {"idx_response_templates_group ON response_templates(group_id, enabled)"}},
      {"response_queue",
       {"id INTEGER pk1", "review_id TEXT nn", "rule_id INTEGER nn", "template_id INTEGER nn",
        "rendered_text TEXT nn", "scheduled_at TEXT nn", "status TEXT nn 'pending'", "sent_at TEXT", "error TEXT",
        "seller_id INTEGER nn 1", "created_at TEXT nn", "claimed_by TEXT"},
       {"review_id,seller_id"},
       {},
       {"idx_response_queue_pending ON response_queue(seller_id, status, scheduled_at) WHERE status = 'pending'",
        "idx_response_queue_review ON response_queue(review_id)"}},
      {"response_audit",
       {"id INTEGER pk1", "review_id TEXT nn", "rule_id INTEGER", "template_id INTEGER", "action TEXT nn",
        "final_text TEXT", "actor TEXT nn 'user'", "seller_id INTEGER nn 1", "created_at TEXT nn"},
       {},
       {},
       {"idx_response_audit_review ON response_audit(review_id)",
        "idx_response_audit_date ON response_audit(seller_id, created_at DESC)"}},
      {"response_settings",
       {"seller_id INTEGER pk1", "auto_send_enabled INTEGER nn 0", "auto_send_delay_minutes INTEGER nn 10",
        "daily_auto_send_cap INTEGER nn 50", "daily_count_today INTEGER nn 0", "daily_count_date TEXT",
        "catch_up_mode INTEGER nn 0", "catch_up_started_at TEXT", "template_variability_random INTEGER nn 1",
        "updated_at TEXT nn"},
       {},
       {},
       {}},
      {"wb_warehouse_geo",
       {"id INTEGER pk1", "office_name TEXT nn", "federal_district TEXT nn", "unified_zone TEXT", "office_id INTEGER",
        "is_active INTEGER nn 1", "notes TEXT"},
       {"office_name"},
       {},
       {"idx_wwg_fo ON wb_warehouse_geo(federal_district)"}},
      {"localization_index_history",
       {"id INTEGER pk1", "computed_at TEXT nn", "computed_for_date TEXT nn", "seller_id INTEGER nn 1",
        "localization_index REAL nn", "distribution_index REAL nn", "total_orders INTEGER nn",
        "local_orders INTEGER nn", "exception_orders INTEGER nn", "source TEXT nn 'computed'"},
       {"computed_for_date,seller_id,source"},
       {},
       {"idx_lih_date ON localization_index_history(computed_for_date DESC, seller_id)"}},
      {"wb_stores_data",
       {"wh_id INTEGER pk1", "name TEXT nn", "office_name TEXT nn", "type INTEGER nn", "transit INTEGER",
        "country TEXT nn", "is_virtual INTEGER nn 0", "synced_at TEXT nn"},
       {},
       {},
       {"idx_wb_stores_office ON wb_stores_data(office_name)", "idx_wb_stores_country ON wb_stores_data(country)"}},
      {"wb_dest_catalog",
       {"dest_id INTEGER pk1", "region_id INTEGER nn", "region_name TEXT nn", "city_name TEXT nn", "address TEXT",
        "population_thousand INTEGER nn", "is_seo INTEGER nn 0", "federal_district TEXT"},
       {},
       {},
       {"idx_wb_dest_region ON wb_dest_catalog(region_id)",
        "idx_wb_dest_seo ON wb_dest_catalog(is_seo) WHERE is_seo = 1"}},
      {"wb_warehouse_speed_snapshot",
       {"id INTEGER pk1", "refresh_id INTEGER nn", "seller_id INTEGER nn 1", "nm_id INTEGER nn", "dest_id INTEGER nn",
        "wh_id INTEGER nn", "time1_days INTEGER nn", "time2_hours INTEGER nn", "dist_km INTEGER nn",
        "priority INTEGER nn", "qty INTEGER nn", "is_top_choice INTEGER nn 0"},
       {"refresh_id,nm_id,dest_id,wh_id,seller_id"},
       {},
       {"idx_wsnap_refresh ON wb_warehouse_speed_snapshot(refresh_id)",
        "idx_wsnap_seller_wh ON wb_warehouse_speed_snapshot(seller_id, wh_id)",
        "idx_wsnap_top ON wb_warehouse_speed_snapshot(seller_id, dest_id, is_top_choice) WHERE is_top_choice = 1"}},
      {"wb_warehouse_speed_refresh",
       {"id INTEGER pk1", "seller_id INTEGER nn 1", "started_at TEXT nn", "completed_at TEXT",
        "skus_total INTEGER nn", "dests_total INTEGER nn", "requests_sent INTEGER nn 0",
        "requests_failed INTEGER nn 0", "duration_ms INTEGER", "status TEXT nn 'pending'", "error_message TEXT",
        "warnings_json TEXT"},
       {},
       {},
       {"idx_wrefresh_seller_started ON wb_warehouse_speed_refresh(seller_id, started_at DESC)"}},
      {"cash_bridge_scenario",
       {"id INTEGER pk1", "seller_id INTEGER nn 1", "name TEXT nn", "horizon_weeks INTEGER nn 8",
        "anchor_date TEXT nn", "opening_balance_override_kopecks INTEGER", "included_account_ids_json TEXT",
        "buffer_kopecks INTEGER nn 0", "reserve_kopecks INTEGER nn 0", "wb_payouts_json TEXT",
        "sales_assumption_kopecks_per_week INTEGER", "planned_outflows_json TEXT", "recurring_overrides_json TEXT",
        "last_rolled_at TEXT", "created_at TEXT nn", "updated_at TEXT nn", "personal_goal_kopecks INTEGER nn 0",
        "loan_json TEXT", "accelerated_withdrawals_json TEXT", "accelerated_fee_bps INTEGER nn 250"},
       {},
       {},
       {"idx_cbs_seller ON cash_bridge_scenario(seller_id)"}},
      {"cash_bridge_recurring",
       {"id INTEGER pk1", "seller_id INTEGER nn 1", "label TEXT nn", "counterparty TEXT", "category TEXT",
        "amount_kopecks INTEGER nn", "cadence TEXT nn", "day_of_month INTEGER", "weeks_per_month REAL 4.33",
        "expense_class TEXT nn 'floating_mandatory'", "source TEXT nn", "confidence REAL", "active INTEGER nn 1",
        "created_at TEXT nn"},
       {},
       {},
       {"idx_cbr_seller ON cash_bridge_recurring(seller_id, active)"}},
  };
}

// pragma_table_info's name, type, notnull, dflt_value and pk, in the form of TableLayout.
std::expected<std::string, sqlite::Error> column_text(const sqlite::Row& row) {
  // The numbers are positions in the SELECT of read_layout, not names, so a change to the order of
  // that SELECT has to be made here as well.
  auto name = row.get<std::string>(0);
  auto type = row.get<std::string>(1);
  auto not_null = row.get<bool>(2);
  // A column without a default has NULL here, so the value is an optional inside an expected:
  // !fallback means the read failed, *fallback asks whether there is a default, and **fallback is
  // its text.
  auto fallback = row.get<std::optional<std::string>>(3);
  auto key_position = row.get<int>(4);
  // Each value is checked before the text is built, because dereferencing an expected that holds
  // an error is undefined. When several reads fail, the first in column order is the one reported.
  if (!name) return std::unexpected(name.error());
  if (!type) return std::unexpected(type.error());
  if (!not_null) return std::unexpected(not_null.error());
  if (!fallback) return std::unexpected(fallback.error());
  if (!key_position) return std::unexpected(key_position.error());
  // For a row of seller_id, INTEGER, 1, '1' and 0 the text grows from "seller_id INTEGER" to
  // "seller_id INTEGER nn" and then "seller_id INTEGER nn 1"; the 0 adds nothing.
  std::string text = *name + ' ' + *type;
  if (*not_null) text += " nn";
  if (*fallback) text += ' ' + **fallback;
  // pk is 0 for a column outside the primary key and otherwise its place in the key, so a key of
  // one column gives pk1.
  if (*key_position > 0) text += fmt::format(" pk{}", *key_position);
  return text;
}

std::vector<std::string> read_rows(sqlite::Connection& connection, std::string_view sql, std::string_view table,
                                   auto reader) {
  auto rows = query_row_list(connection, sql, {table}, reader);
  // The streamed part is evaluated just when the expectation fails, which is what makes the call
  // to error() valid: on a successful result it would be undefined.
  EXPECT_TRUE(rows) << sql << ": " << rows.error().message();
  // After a failed query the caller gets an empty list and goes on. The failure is already
  // recorded with its SQL, and the comparison that follows may report a second one.
  return rows.value_or(std::vector<std::string>{});
}

// A partial index's condition is the text after WHERE in its definition; a key that is an
// expression has no name and is left out of the list (an index keyed on expressions alone lists none).
TableLayout read_layout(sqlite::Connection& connection, std::string_view table) {
  // Sets the name alone; the four lists start empty and are filled by one query each.
  TableLayout layout{std::string(table)};
  // A name that matches no table gives no rows and no error, so a missing table shows up as an
  // empty column list against the expected one. The quotes around notnull are needed because
  // NOTNULL is an operator in SQLite. ORDER BY cid gives the columns in table order.
  layout.columns = read_rows(connection,
                             "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1) ORDER BY cid",
                             table, column_text);
  // Origin 'u' marks the indexes that SQLite makes for UNIQUE constraints; 'pk' marks those for
  // primary keys and 'c' those from CREATE INDEX. The join lists each index's columns and GROUP BY
  // folds them into one string per key, such as "promo_id,nm_id,seller_id". Sorting by that string
  // keeps the generated index names out of the result.
  layout.unique_keys = read_rows(connection,
                                 "SELECT group_concat(i.name, ',') FROM pragma_index_list(?1) l, "
                                 "pragma_index_info(l.name) i WHERE l.origin = 'u' GROUP BY l.name ORDER BY 1",
                                 table, text_reader);
  // from, table and to are SQL keywords and need their quotes as column names. A row of promo_id,
  // wb_promotions and promo_id becomes "promo_id->wb_promotions(promo_id)".
  layout.foreign_keys = read_rows(
      connection, "SELECT \"from\" || '->' || \"table\" || '(' || \"to\" || ')' FROM pragma_foreign_key_list(?1)",
      table, text_reader);
  // index_xinfo is used because it tells which columns are DESC; it also lists columns that are
  // stored but not part of the key, which x.key drops. An expression's NULL name makes its whole
  // term NULL, and group_concat skips it; ifnull covers a list with nothing left. ' WHERE ' has 7
  // characters, so position + 7 is the first one of the condition. instr is case-sensitive, so the
  // definition must write WHERE in capitals with a space on either side. Ordering by
  // sqlite_master's rowid gives the order described for indexes.
  layout.indexes = read_rows(
      connection,
      "SELECT l.name || ' ON ' || ?1 || '(' || "
      "ifnull((SELECT group_concat(x.name || CASE WHEN x.\"desc\" THEN ' DESC' ELSE '' END, ', ') "
      " FROM pragma_index_xinfo(l.name) x WHERE x.key), '') || ')' || "
      "CASE WHEN l.partial THEN ' WHERE ' || substr(m.sql, instr(m.sql, ' WHERE ') + 7) ELSE '' END "
      "FROM pragma_index_list(?1) l JOIN sqlite_master m ON m.name = l.name WHERE l.origin = 'c' ORDER BY m.rowid",
      table, text_reader);
  return layout;
}

// Gives each test a vault taken from version 1 to version 16 before its body starts. The tests
// read from it or add to it freely, as every test has a fixture object of its own.
class Layout : public MigrationTest {
 protected:
  void SetUp() override {
    // The file has to be in place before migrated is called, since that opens the connection,
    // which is then kept for the rest of the test.
    set_up_version_1();
    // created_tables describes this version. Raising the target means bringing the expected lists
    // in line with what the further versions add.
    migrated(16);
  }
};

// Walks the expected list, not the tables in the file: a table that exists but is not listed goes
// unnoticed, so a new table needs an entry in created_tables.
TEST_F(Layout, EveryCreatedTableHasItsColumnsKeysAndIndexes) {
  for (const TableLayout& table : created_tables()) {
    // An expectation rather than an assertion, so that one differing table does not hide the ones
    // after it. The printed layouts carry the table's name, so no trace is needed here.
    EXPECT_EQ(read_layout(connection(), table.name), table);
  }
}

// Looks at the end of each column list rather than at the whole, because here the point is the
// column that the migrations append to tables they did not create.
TEST_F(Layout, VersionOneTablesEndInTheSellerColumn) {
  // dds_transactions is left out because its last column is a different one; it is checked on its
  // own after the loop.
  const std::string_view seller_tables[] = {
      "product_attributes", "plan_values", "chart_events", "event_skus", "event_campaigns", "dds_accounts",
      "dds_categories", "dds_counterparties", "dds_mapping_rules", "dds_fund_allocations", "normalized_metrics",
      "orders", "orders_geo", "financial_reports", "campaign_stats", "stocks_products", "stocks_sizes_offices",
      "analytics", "supplies", "known_skus"};
  for (std::string_view table : seller_tables) {
    // The compared strings hold no table name, so without the trace a failure would not tell which
    // table it came from.
    SCOPED_TRACE(table);
    // Reads as seller_id INTEGER NOT NULL DEFAULT 1. SQLite adds a NOT NULL column to an existing
    // table only with a default that is not NULL, and that default is what rows already there and
    // inserts that omit the column get.
    EXPECT_EQ(read_layout(connection(), table).columns.back(), "seller_id INTEGER nn 1");
  }
  // The ledger's transactions gained their link to a raw blob after the seller column.
  const std::vector<std::string> transactions = read_layout(connection(), "dds_transactions").columns;
  // Stops the test before end() - 2 could point in front of the first element, as it would with an
  // empty list after a failed read.
  ASSERT_GE(transactions.size(), 2u);
  // The round brackets after std::vector choose the constructor that copies a range; with braces
  // it would be a vector of two iterators. The brackets around the expected list keep its commas
  // from being taken as separators of macro arguments.
  EXPECT_EQ(std::vector(transactions.end() - 2, transactions.end()),
            (std::vector<std::string>{"seller_id INTEGER nn 1", "raw_ref_sha TEXT"}));
  // Compares the stored definition itself, condition included. SQLite keeps the statement's text
  // from the index name on as it was written, so a change of spacing or capitals there fails the
  // test too.
  EXPECT_EQ(texts("SELECT sql FROM sqlite_master WHERE name = 'idx_dds_tx_raw_ref'"),
            std::vector<std::string>{
                "CREATE INDEX idx_dds_tx_raw_ref ON dds_transactions(raw_ref_sha) WHERE raw_ref_sha IS NOT NULL"});
}

// Checks by inserting what the other tests read from the schema: a default fills a column left
// out, a unique key refuses a repeat, and a foreign key refuses a row without its parent.
TEST_F(Layout, DefaultsAndKeysHoldForNewRows) {
  // expense_class and weeks_per_month are left out, so the values read next come from the
  // defaults. In the layout the first is 'floating_mandatory' with quotes, as SQL text; in a row
  // it is the bare word.
  run("INSERT INTO cash_bridge_recurring (label, amount_kopecks, cadence, source, created_at) "
      "VALUES ('Аренда', 5000000, 'monthly', 'manual', '2025-03-07')");
  EXPECT_EQ(text("SELECT expense_class || ' ' || weeks_per_month FROM cash_bridge_recurring"),
            "floating_mandatory 4.33");

  // Kept in a constant because the same statement runs twice. It does not name seller_id, so both
  // runs take the default 1 and clash on ('stocks', '42', 1).
  constexpr std::string_view notification =
      "INSERT INTO notifications (type, severity, source_table, source_id, title, body, created_at) "
      "VALUES ('stockout', 'critical', 'stocks', '42', 'Заканчивается товар', 'Осталось 2 дня', '2025-03-07')";
  run(notification);
  // Called directly instead of through run, which would record the expected refusal as a failure
  // of the test.
  auto repeated = execute_statement(connection(), notification);
  // Has to be an assertion: if the repeat were accepted there would be no error to read on the
  // next line.
  ASSERT_FALSE(repeated);
  // SQLite names the columns of the violated key in their order, so the message also shows which
  // key refused the row and that seller_id is part of it.
  EXPECT_EQ(repeated.error().message(),
            "SQLite error: UNIQUE constraint failed: notifications.source_table, notifications.source_id, "
            "notifications.seller_id");

  // SQLite holds this switch per connection, not in the file, and ignores a change to it inside a
  // transaction, so it is set here, between statements.
  run("PRAGMA foreign_keys = ON;");
  // No promotion 404 exists. verdict and computed_at are given because they are NOT NULL without a
  // default; in_action and seller_id have one. That leaves the foreign key as the one rule the row
  // breaks.
  auto orphan = execute_statement(connection(),
                                  "INSERT INTO wb_promotion_products (promo_id, nm_id, verdict, computed_at) "
                                  "VALUES (404, 42, 'skip', '2025-03-07')");
  ASSERT_FALSE(orphan);
  EXPECT_EQ(orphan.error().message(), "SQLite error: FOREIGN KEY constraint failed");
}

// Has no SetUp of its own: each test builds version 1 itself, stops at the version it needs,
// inserts rows as that version allows and then migrates on.
class ExistingRows : public MigrationTest {};

// The rows go in at versions 4, 12 and 13 and are read after 15. The order is the point of the
// test: inserted after the last step, they would show the defaults for new rows rather than what
// the migrations do to rows already there.
TEST_F(ExistingRows, RowsFromBeforeAVersionTakeItsDefaults) {
  set_up_version_1();
  migrated(4);
  // Neither insert names the columns checked at the end: content_type and stored_again_at of
  // raw_index, and raw_ref_sha of dds_transactions.
  run("INSERT INTO raw_index (sha256, endpoint, params_json, fetched_at, size_bytes, compressed_bytes) "
        "VALUES ('ab', 'wb_orders', '{}', '2025-03-01T00:00:00Z', 10, 5);"
        "INSERT INTO dds_transactions (date, direction, amount) VALUES ('2025-03-01', 'income', 100.0);");
  migrated(12);
  run("INSERT INTO cash_bridge_scenario (name, anchor_date, created_at, updated_at) "
        "VALUES ('База', '2025-03-03', '2025-03-07', '2025-03-07')");
  migrated(13);
  // The status is given as 'sending' because the default is 'pending', and claimed_by is left out,
  // which makes the row a claim without an owner.
  run("INSERT INTO response_queue (review_id, rule_id, template_id, rendered_text, scheduled_at, status, created_at) "
      "VALUES ('r', 1, 1, 'Спасибо', '2025-03-07', 'sending', '2025-03-07')");
  migrated(15);
  // created_tables lists content_type without a default, so this value was written into the
  // existing row by a migration; a row inserted now without it would hold NULL.
  EXPECT_EQ(text("SELECT content_type FROM raw_index"), "application/json");
  // quote() turns NULL into the four letters NULL, which can be read and compared as text.
  EXPECT_EQ(text("SELECT quote(raw_ref_sha) FROM dds_transactions"), "NULL");
  // The parts are joined by ||, where one bare NULL would make the whole result NULL; quote()
  // keeps the two empty columns visible beside 0 and 250.
  EXPECT_EQ(text("SELECT personal_goal_kopecks || ' ' || accelerated_fee_bps || ' ' || quote(loan_json) || ' ' || "
                   "quote(accelerated_withdrawals_json) FROM cash_bridge_scenario"),
            "0 250 NULL NULL");
  // A claim made before claims were stamped counts as another process's.
  EXPECT_EQ(text("SELECT status || ' ' || quote(claimed_by) FROM response_queue"), "sending NULL");
  // An answer kept before the clean-up learnt of puts that store it again counts from its fetch.
  EXPECT_EQ(text("SELECT quote(stored_again_at) FROM raw_index"), "NULL");
}

// The stock by size and office as the releases before version 16 kept it: the product's rows under
// size 0 and a size's summary under office 0, told apart from real sizes and offices by nothing.
constexpr std::string_view stock_table_before_16 = R"sql(
DROP TABLE stocks_sizes_offices;
CREATE TABLE stocks_sizes_offices (
  id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT NOT NULL, nm_id INTEGER NOT NULL,
  product_name TEXT NOT NULL DEFAULT '', brand_name TEXT NOT NULL DEFAULT '', size_name TEXT NOT NULL DEFAULT '',
  chrt_id INTEGER NOT NULL DEFAULT 0, region_name TEXT NOT NULL DEFAULT '', office_id INTEGER NOT NULL DEFAULT 0,
  office_name TEXT NOT NULL DEFAULT '', orders_count INTEGER NOT NULL DEFAULT 0, orders_sum REAL NOT NULL DEFAULT 0.0,
  buyout_count INTEGER NOT NULL DEFAULT 0, buyout_sum REAL NOT NULL DEFAULT 0.0, buyout_percent REAL NOT NULL DEFAULT 0.0,
  stock_count INTEGER NOT NULL DEFAULT 0, stock_sum REAL NOT NULL DEFAULT 0.0, sale_rate_days INTEGER NOT NULL DEFAULT 0,
  avg_stock_turnover_days INTEGER NOT NULL DEFAULT 0, lost_orders_count REAL NOT NULL DEFAULT 0.0,
  lost_buyouts_count REAL NOT NULL DEFAULT 0.0, avg_orders REAL NOT NULL DEFAULT 0.0,
  to_client_count INTEGER NOT NULL DEFAULT 0, orders_count_office INTEGER NOT NULL DEFAULT -1,
  orders_sum_office REAL NOT NULL DEFAULT -1.0, buyout_count_office INTEGER NOT NULL DEFAULT -1,
  buyout_sum_office REAL NOT NULL DEFAULT -1.0, buyout_percent_office REAL NOT NULL DEFAULT -1.0,
  stock_count_office INTEGER NOT NULL DEFAULT -1, stock_sum_office REAL NOT NULL DEFAULT -1.0,
  sale_rate_days_office INTEGER NOT NULL DEFAULT -1, avg_stock_turnover_days_office INTEGER NOT NULL DEFAULT -1,
  lost_orders_count_office REAL NOT NULL DEFAULT -1.0, lost_buyouts_count_office REAL NOT NULL DEFAULT -1.0,
  avg_orders_office REAL NOT NULL DEFAULT -1.0, to_client_count_office INTEGER NOT NULL DEFAULT -1,
  UNIQUE(date, nm_id, chrt_id, office_id)
);
CREATE INDEX idx_sso_date ON stocks_sizes_offices(date);
CREATE INDEX idx_sso_nm ON stocks_sizes_offices(nm_id);
)sql";

// Puts the older table in place, fills it under version 15 and lets version 16 convert it. The
// checks cover the values carried over, the kind given to each row, the wider key, the indexes and
// a second run of the migration.
TEST_F(ExistingRows, StockRowsFromBeforeVersion16KeepTheirValuesAndTellTheirKind) {
  set_up_version_1();
  // Must come before the migrations: the older table has no seller_id, and the insert below names
  // it, so the column has to be added on the way to 15.
  run(stock_table_before_16);
  migrated(15);
  // One row of each kind: 3 is the product's row at an office under size 0, 5 a real size at a
  // real office, 8 the size's summary under office 0. The ids have gaps and the sellers differ, so
  // renumbered rows or a seller reset to 1 would show. Row 8 leaves stock_count_office to its
  // default of -1.
  run("INSERT INTO stocks_sizes_offices (id, date, nm_id, size_name, chrt_id, region_name, office_id, office_name, "
      "stock_count, stock_count_office, seller_id) VALUES "
      "(3, '2025-03-01', 11, '<Общий по складу (nmID)>', 0, 'Центр', 507, 'Коледино', 50, 50, 2), "
      "(5, '2025-03-01', 11, '50', 321, 'Центр', 507, 'Коледино', 50, 20, 1), "
      "(8, '2025-03-01', 11, '50', 321, 'Все склады (Размер)', 0, '', 50, -1, 1)");
  migrated(16);
  // The last number is row_kind: 1 for the product's row, 0 for a real size at an office, 2 for
  // the summary. Row 3 thus ends in "50 2 1", which is office stock 50, seller 2, kind 1.
  EXPECT_EQ(texts("SELECT id || ' ' || size_name || ' ' || office_id || ' ' || stock_count_office || ' ' || "
                  "seller_id || ' ' || row_kind FROM stocks_sizes_offices ORDER BY id"),
            (std::vector<std::string>{"3 <Общий по складу (nmID)> 507 50 2 1", "5 50 507 20 1 0",
                                      "8 50 0 -1 1 2"}));
  // A size and an office numbered 0 stand beside the rows of the product and of the summary.
  run("INSERT INTO stocks_sizes_offices (date, nm_id, size_name, chrt_id, region_name, office_id, office_name) VALUES "
      "('2025-03-01', 11, '0', 0, 'Центр', 507, 'Коледино'), ('2025-03-01', 11, '50', 321, 'Центр', 0, 'Склад 0')");
  // Three rows carried over and two new ones. Under the older key of date, nm_id, chrt_id and
  // office_id the new ones would have clashed with rows 3 and 8, so the count shows that the key
  // now tells them apart.
  EXPECT_EQ(integer("SELECT count(*) FROM stocks_sizes_offices"), 5);
  // Dropping a table in SQLite drops its indexes too, so this makes sure both are there after the
  // change. The name pattern leaves out the index that SQLite makes for the UNIQUE constraint.
  EXPECT_EQ(texts("SELECT name FROM sqlite_master WHERE tbl_name = 'stocks_sizes_offices' AND type = 'index' "
                  "AND name LIKE 'idx_%' ORDER BY name"),
            (std::vector<std::string>{"idx_sso_date", "idx_sso_nm"}));
  // A table that has the column already, as a new vault's has, is left as it is.
  ASSERT_TRUE(migrate_v16(connection()));
  // Still five after the second run: nothing was lost or doubled.
  EXPECT_EQ(integer("SELECT count(*) FROM stocks_sizes_offices"), 5);
}

// Rebuilds the state before version 17 by hand, adds charges that do and do not have a district to
// find, and checks which of them the migration fills.
TEST_F(ExistingRows, ChargesFromBeforeVersion17KeepTheDistrictsOfTheirOrders) {
  set_up_version_1();
  // Leaves version 17 still to run. In the batch below the triggers and the index go before the
  // column, because SQLite refuses to drop a column that an index or trigger still uses. The drops
  // have no IF EXISTS, so they also rely on these objects being there at version 16.
  migrated(16);
  // As an earlier release left it: no triggers keep the districts, nor the column holds them.
  run("DROP TRIGGER trg_fr_charge_district_insert; DROP TRIGGER trg_fr_charge_district_update;"
      "DROP TRIGGER trg_og_charge_district_insert; DROP TRIGGER trg_og_charge_district_update;"
      "DROP TRIGGER trg_og_charge_district_delete; DROP INDEX idx_fr_logistics_charges_day;"
      "ALTER TABLE financial_reports DROP COLUMN order_district;"
      "CREATE INDEX idx_fr_logistics_day ON financial_reports(substr(rr_dt, 1, 10), srid);");
  // Order 'a' has a district and 'b' an empty one. Report 1 is a logistics charge for 'a', 2 one
  // for 'b', 3 one for an order that does not exist, 4 one without an order, and 5 a sale for 'a',
  // which is not a logistics charge.
  run("INSERT INTO orders_geo (date, srid, oblast_okrug_name) VALUES ('2025-03-01', 'a', 'Центральный'), "
      "('2025-03-01', 'b', '');"
      "INSERT INTO financial_reports (rrd_id, rr_dt, supplier_oper_name, report_type, srid) VALUES "
      "(1, '2025-03-02', 'Логистика', 1, 'a'), (2, '2025-03-02', 'Логистика', 1, 'b'), "
      "(3, '2025-03-02', 'Логистика', 1, 'c'), (4, '2025-03-02', 'Логистика', 1, ''), "
      "(5, '2025-03-02', 'Продажа', 1, 'a');");
  migrated(17);
  // Only report 1 is both a logistics charge and tied to an order with a district. Report 2 shows
  // that an empty district is kept as NULL: an empty string would read as "2 " here. ifnull is
  // needed because || with NULL would lose the rrd_id as well.
  EXPECT_EQ(texts("SELECT rrd_id || ' ' || ifnull(order_district, 'NULL') FROM financial_reports ORDER BY rrd_id"),
            (std::vector<std::string>{"1 Центральный", "2 NULL", "3 NULL", "4 NULL", "5 NULL"}));
  // The index of the charges goes, to be made again at the open with the district among its columns.
  EXPECT_EQ(integer("SELECT count(*) FROM sqlite_master WHERE name = 'idx_fr_logistics_day'"), 0);
  // A table that has the column already is filled again, the same.
  ASSERT_TRUE(migrate_v17(connection()));
  // Report 1 is still the only one with a district, so running the migration again neither clears
  // it nor fills the others.
  EXPECT_EQ(integer("SELECT count(*) FROM financial_reports WHERE order_district IS NOT NULL"), 1);
}

}  // namespace
}  // namespace quillon::vault::test
