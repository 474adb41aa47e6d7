/*
 * Holds seven SQL texts that take a vault from version 1 to version 8. The first two mark existing
 * tables with a seller, the fourth and fifth versions build and extend the index of raw answers,
 * and the last three add tables for promotions, for penalties and notifications, and for reviews
 * and questions. Order matters: version 5 alters `raw_index`, which version 4 creates. No
 * statement uses IF NOT EXISTS, so a batch fits a database exactly once, and the stamped version
 * is what keeps it from running again. Each table created here has a `seller_id` that falls back
 * to 1.
 */
#include "vault/migrations/versions/sql_2_to_8.h"

namespace quillon::vault {

// Adding a column with a constant default costs no row rewrite, however full the table.
const SqlBatch sql_v2{R"sql(BEGIN TRANSACTION;
ALTER TABLE product_attributes ADD COLUMN seller_id INTEGER NOT NULL DEFAULT 1;
ALTER TABLE plan_values ADD COLUMN seller_id INTEGER NOT NULL DEFAULT 1;
ALTER TABLE chart_events ADD COLUMN seller_id INTEGER NOT NULL DEFAULT 1;
ALTER TABLE event_skus ADD COLUMN seller_id INTEGER NOT NULL DEFAULT 1;
ALTER TABLE event_campaigns ADD COLUMN seller_id INTEGER NOT NULL DEFAULT 1;
ALTER TABLE dds_accounts ADD COLUMN seller_id INTEGER NOT NULL DEFAULT 1;
ALTER TABLE dds_categories ADD COLUMN seller_id INTEGER NOT NULL DEFAULT 1;
ALTER TABLE dds_counterparties ADD COLUMN seller_id INTEGER NOT NULL DEFAULT 1;
ALTER TABLE dds_transactions ADD COLUMN seller_id INTEGER NOT NULL DEFAULT 1;
ALTER TABLE dds_mapping_rules ADD COLUMN seller_id INTEGER NOT NULL DEFAULT 1;
ALTER TABLE dds_fund_allocations ADD COLUMN seller_id INTEGER NOT NULL DEFAULT 1;
COMMIT;)sql"};

// Does for ten more tables what version 2 does for its eleven. Rows already present read as seller
// 1, and an insert that leaves the column out gets 1 too. The default cannot be dropped, because
// SQLite refuses to add a NOT NULL column without a non-null one. Adding a column leaves the
// tables' existing keys and indexes as they were, so the seller takes no part in their uniqueness.
// Schema changes are transactional in SQLite: if `known_skus` were absent, the last ALTER would
// fail, the ROLLBACK would remove the nine columns before it, and the database would stay at
// version 2.
const SqlBatch sql_v3{R"sql(BEGIN TRANSACTION;
ALTER TABLE normalized_metrics ADD COLUMN seller_id INTEGER NOT NULL DEFAULT 1;
ALTER TABLE orders ADD COLUMN seller_id INTEGER NOT NULL DEFAULT 1;
ALTER TABLE orders_geo ADD COLUMN seller_id INTEGER NOT NULL DEFAULT 1;
ALTER TABLE financial_reports ADD COLUMN seller_id INTEGER NOT NULL DEFAULT 1;
ALTER TABLE campaign_stats ADD COLUMN seller_id INTEGER NOT NULL DEFAULT 1;
ALTER TABLE stocks_products ADD COLUMN seller_id INTEGER NOT NULL DEFAULT 1;
ALTER TABLE stocks_sizes_offices ADD COLUMN seller_id INTEGER NOT NULL DEFAULT 1;
ALTER TABLE analytics ADD COLUMN seller_id INTEGER NOT NULL DEFAULT 1;
ALTER TABLE supplies ADD COLUMN seller_id INTEGER NOT NULL DEFAULT 1;
ALTER TABLE known_skus ADD COLUMN seller_id INTEGER NOT NULL DEFAULT 1;
COMMIT;)sql"};

// The hash is the key of `raw_index`, so identical content has one row, and a second insert of it
// conflicts instead of adding another. Cursors are kept per endpoint and seller. The seed rows
// name no seller and so belong to seller 1; their progress columns start as NULL, the same state
// reset_sync_cursors restores. Only `wb_financial` with 7 and `wb_stocks` with 0 differ from the
// default overlap of 3, so a row added for another seller must name those two values itself, or it
// gets 3. Table and seed rows commit together.
const SqlBatch sql_v4{R"sql(BEGIN TRANSACTION;
CREATE TABLE raw_index (
    sha256 TEXT PRIMARY KEY,
    endpoint TEXT NOT NULL,
    api_version TEXT,
    params_json TEXT NOT NULL,
    seller_id INTEGER NOT NULL DEFAULT 1,
    fetched_at TEXT NOT NULL,
    size_bytes INTEGER NOT NULL,
    compressed_bytes INTEGER NOT NULL
);
CREATE INDEX idx_raw_index_endpoint_date ON raw_index(endpoint, fetched_at DESC);
CREATE INDEX idx_raw_index_seller ON raw_index(seller_id, fetched_at DESC);
CREATE TABLE sync_cursors (
    endpoint TEXT NOT NULL,
    seller_id INTEGER NOT NULL DEFAULT 1,
    last_success_date TEXT,
    last_cursor_token TEXT,
    overlap_days INTEGER NOT NULL DEFAULT 3,
    last_attempt_at TEXT,
    last_error TEXT,
    PRIMARY KEY (endpoint, seller_id)
);
INSERT INTO sync_cursors (endpoint, overlap_days) VALUES
    ('wb_financial', 7),
    ('wb_orders', 3),
    ('wb_campaigns', 3),
    ('wb_analytics', 3),
    ('wb_stocks', 0),
    ('wb_supplies', 3);
COMMIT;)sql"};

// Every blob stored before this version is a JSON answer; statement files come as text/csv later.
const SqlBatch sql_v5{R"sql(BEGIN TRANSACTION;
ALTER TABLE dds_transactions ADD COLUMN raw_ref_sha TEXT;
CREATE INDEX idx_dds_tx_raw_ref ON dds_transactions(raw_ref_sha) WHERE raw_ref_sha IS NOT NULL;
ALTER TABLE raw_index ADD COLUMN content_type TEXT;
UPDATE raw_index SET content_type = 'application/json' WHERE content_type IS NULL;
COMMIT;)sql"};

// `promo_id` and `upload_id` are INTEGER PRIMARY KEY, so SQLite would invent a number if an insert
// left them out; the writer has to supply the real one. Products and uploads refer to a promotion.
// SQLite checks that only on connections with foreign keys switched on, where the promotion must
// be inserted first and deleted last. A product has one row per promotion and seller: a second row
// for promotion 5, product 100, seller 1 is refused, while seller 2 may have its own, so a fresh
// verdict has to replace or update the old row. Prices here are REAL, not integer kopecks.
const SqlBatch sql_v6{R"sql(BEGIN TRANSACTION;
CREATE TABLE wb_promotions (
    promo_id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    description TEXT,
    advantages_json TEXT,
    promo_type TEXT NOT NULL,
    start_date TEXT NOT NULL,
    end_date TEXT NOT NULL,
    in_promo_action_total INTEGER,
    in_promo_action_leftovers INTEGER,
    not_in_promo_action_total INTEGER,
    not_in_promo_action_leftovers INTEGER,
    participation_percentage INTEGER,
    exception_products_count INTEGER,
    ranging_json TEXT,
    raw_ref_sha TEXT,
    synced_at TEXT NOT NULL,
    seller_id INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX idx_wb_promotions_dates ON wb_promotions(start_date, end_date);
CREATE INDEX idx_wb_promotions_type ON wb_promotions(promo_type);
CREATE INDEX idx_wb_promotions_seller ON wb_promotions(seller_id);
CREATE TABLE wb_promotion_products (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    promo_id INTEGER NOT NULL REFERENCES wb_promotions(promo_id),
    nm_id INTEGER NOT NULL,
    in_action INTEGER NOT NULL DEFAULT 0,
    current_price REAL,
    plan_price REAL,
    current_discount_pct INTEGER,
    plan_discount_pct INTEGER,
    currency_code TEXT,
    cost_price REAL,
    cost_price_source TEXT,
    current_commission_pct REAL,
    current_profit_per_unit REAL,
    promo_profit_per_unit REAL,
    profit_delta_per_unit REAL,
    margin_pct_current REAL,
    margin_pct_promo REAL,
    abc_class TEXT,
    orders_30d INTEGER,
    verdict TEXT NOT NULL,
    recommendation TEXT,
    computed_at TEXT NOT NULL,
    raw_ref_sha TEXT,
    seller_id INTEGER NOT NULL DEFAULT 1,
    UNIQUE (promo_id, nm_id, seller_id)
);
CREATE INDEX idx_wb_promo_products_promo ON wb_promotion_products(promo_id);
CREATE INDEX idx_wb_promo_products_nm ON wb_promotion_products(nm_id);
CREATE INDEX idx_wb_promo_products_verdict ON wb_promotion_products(verdict);
CREATE INDEX idx_wb_promo_products_seller ON wb_promotion_products(seller_id);
CREATE TABLE wb_promotion_uploads (
    upload_id INTEGER PRIMARY KEY,
    promo_id INTEGER NOT NULL REFERENCES wb_promotions(promo_id),
    upload_now INTEGER NOT NULL DEFAULT 0,
    nm_ids_json TEXT NOT NULL,
    created_at TEXT NOT NULL,
    status TEXT NOT NULL,
    last_checked_at TEXT,
    errors_json TEXT,
    seller_id INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX idx_wb_promo_uploads_promo ON wb_promotion_uploads(promo_id);
CREATE INDEX idx_wb_promo_uploads_status ON wb_promotion_uploads(status);
CREATE INDEX idx_wb_promo_uploads_seller ON wb_promotion_uploads(seller_id);
COMMIT;)sql"};

// The marketplace gives deductions, labelling penalties and anti-fraud orders no id of their own:
// a surrogate key, and a unique key that de-duplicates repeated fetches.
const SqlBatch sql_v7{R"sql(BEGIN TRANSACTION;
CREATE TABLE wb_penalties (
    dim_id INTEGER PRIMARY KEY,
    nm_id INTEGER NOT NULL,
    subject_name TEXT,
    prc_over REAL,
    volume REAL,
    width INTEGER,
    length INTEGER,
    height INTEGER,
    volume_sup REAL,
    width_sup INTEGER,
    length_sup INTEGER,
    height_sup INTEGER,
    photo_urls_json TEXT,
    dt_bonus TEXT NOT NULL,
    is_valid INTEGER,
    is_valid_dt TEXT,
    reversal_amount REAL,
    penalty_amount REAL NOT NULL,
    raw_ref_sha TEXT,
    seller_id INTEGER NOT NULL DEFAULT 1,
    synced_at TEXT NOT NULL
);
CREATE INDEX idx_wb_penalties_date ON wb_penalties(dt_bonus DESC);
CREATE INDEX idx_wb_penalties_nm ON wb_penalties(nm_id);
CREATE INDEX idx_wb_penalties_seller ON wb_penalties(seller_id);
CREATE TABLE wb_warehouse_measurements (
    dim_id INTEGER PRIMARY KEY,
    nm_id INTEGER NOT NULL,
    subject_name TEXT,
    volume REAL,
    width INTEGER,
    length INTEGER,
    height INTEGER,
    photo_urls_json TEXT,
    dt TEXT NOT NULL,
    raw_ref_sha TEXT,
    seller_id INTEGER NOT NULL DEFAULT 1,
    synced_at TEXT NOT NULL
);
CREATE INDEX idx_wb_warehouse_measurements_date ON wb_warehouse_measurements(dt DESC);
CREATE INDEX idx_wb_warehouse_measurements_nm ON wb_warehouse_measurements(nm_id);
CREATE INDEX idx_wb_warehouse_measurements_seller ON wb_warehouse_measurements(seller_id);
CREATE TABLE wb_deductions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    dt_bonus TEXT NOT NULL,
    nm_id INTEGER NOT NULL,
    old_shk_id INTEGER,
    old_color TEXT,
    old_size TEXT,
    old_sku TEXT,
    old_vendor_code TEXT,
    new_shk_id INTEGER,
    new_color TEXT,
    new_size TEXT,
    new_sku TEXT,
    new_vendor_code TEXT,
    bonus_summ REAL NOT NULL,
    bonus_type TEXT,
    photo_urls_json TEXT,
    raw_ref_sha TEXT,
    seller_id INTEGER NOT NULL DEFAULT 1,
    synced_at TEXT NOT NULL,
    UNIQUE (dt_bonus, nm_id, old_shk_id, new_shk_id, seller_id)
);
CREATE INDEX idx_wb_deductions_date ON wb_deductions(dt_bonus DESC);
CREATE INDEX idx_wb_deductions_nm ON wb_deductions(nm_id);
CREATE INDEX idx_wb_deductions_seller ON wb_deductions(seller_id);
CREATE TABLE wb_goods_labeling (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    amount REAL NOT NULL,
    date TEXT NOT NULL,
    income_id INTEGER,
    nm_id INTEGER NOT NULL,
    shk_id INTEGER,
    sku TEXT,
    photo_urls_json TEXT,
    raw_ref_sha TEXT,
    seller_id INTEGER NOT NULL DEFAULT 1,
    synced_at TEXT NOT NULL,
    UNIQUE (date, nm_id, shk_id, income_id, seller_id)
);
CREATE INDEX idx_wb_goods_labeling_date ON wb_goods_labeling(date DESC);
CREATE INDEX idx_wb_goods_labeling_nm ON wb_goods_labeling(nm_id);
CREATE INDEX idx_wb_goods_labeling_seller ON wb_goods_labeling(seller_id);
CREATE TABLE wb_antifraud_orders (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    nm_id INTEGER NOT NULL,
    sum REAL NOT NULL,
    currency TEXT,
    date_from TEXT NOT NULL,
    date_to TEXT NOT NULL,
    raw_ref_sha TEXT,
    seller_id INTEGER NOT NULL DEFAULT 1,
    synced_at TEXT NOT NULL,
    UNIQUE (nm_id, date_from, date_to, seller_id)
);
CREATE INDEX idx_wb_antifraud_orders_period ON wb_antifraud_orders(date_from, date_to);
CREATE INDEX idx_wb_antifraud_orders_nm ON wb_antifraud_orders(nm_id);
CREATE INDEX idx_wb_antifraud_orders_seller ON wb_antifraud_orders(seller_id);
CREATE TABLE notifications (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    type TEXT NOT NULL,
    severity TEXT NOT NULL,
    source_table TEXT NOT NULL,
    source_id TEXT NOT NULL,
    title TEXT NOT NULL,
    body TEXT NOT NULL,
    action_url TEXT,
    metadata_json TEXT,
    created_at TEXT NOT NULL,
    read_at TEXT,
    dismissed_at TEXT,
    seller_id INTEGER NOT NULL DEFAULT 1,
    UNIQUE (source_table, source_id, seller_id)
);
CREATE INDEX idx_notifications_unread ON notifications(seller_id, read_at) WHERE read_at IS NULL;
CREATE INDEX idx_notifications_type_date ON notifications(type, created_at DESC);
CREATE INDEX idx_notifications_severity ON notifications(severity, created_at DESC);
COMMIT;)sql"};

// Both `unanswered` indexes are partial: they hold just the rows that meet their WHERE, and SQLite
// uses one only when the query's own condition implies it, so queries should repeat the same test.
// The tests differ: a review counts as open while `answer_state` is NULL or 'none', a question
// while `answer_text` is NULL or empty. A review updated from 'none' to another state drops out of
// its index by itself. Dates are TEXT, so the descending order is chronological only if they share
// one sortable format. The rating history keeps one row per date and seller, so a repeat must
// overwrite it.
const SqlBatch sql_v8{R"sql(BEGIN TRANSACTION;
CREATE TABLE wb_reviews (
    id TEXT PRIMARY KEY,
    nm_id INTEGER NOT NULL,
    rating INTEGER NOT NULL,
    text TEXT,
    pros TEXT,
    cons TEXT,
    user_name TEXT,
    created_date TEXT NOT NULL,
    answer_text TEXT,
    answer_state TEXT,
    answer_create_date TEXT,
    photo_links_json TEXT,
    video_link TEXT,
    video_preview TEXT,
    matching_size TEXT,
    order_status TEXT,
    was_viewed INTEGER NOT NULL DEFAULT 0,
    bables_json TEXT,
    product_name TEXT,
    supplier_article TEXT,
    brand_name TEXT,
    size TEXT,
    subject_id INTEGER,
    subject_name TEXT,
    color TEXT,
    last_order_shk_id INTEGER,
    last_order_created_at TEXT,
    parent_feedback_id TEXT,
    child_feedback_id TEXT,
    supplier_feedback_valuation INTEGER,
    supplier_product_valuation INTEGER,
    raw_ref_sha TEXT,
    seller_id INTEGER NOT NULL DEFAULT 1,
    synced_at TEXT NOT NULL
);
CREATE INDEX idx_wb_reviews_date ON wb_reviews(created_date DESC);
CREATE INDEX idx_wb_reviews_rating ON wb_reviews(rating, created_date DESC);
CREATE INDEX idx_wb_reviews_nm ON wb_reviews(nm_id);
CREATE INDEX idx_wb_reviews_seller ON wb_reviews(seller_id);
CREATE INDEX idx_wb_reviews_unanswered ON wb_reviews(seller_id, created_date DESC)
    WHERE answer_state IS NULL OR answer_state = 'none';
CREATE TABLE wb_questions (
    id TEXT PRIMARY KEY,
    nm_id INTEGER NOT NULL,
    text TEXT,
    state TEXT,
    answer_text TEXT,
    answer_create_date TEXT,
    created_date TEXT NOT NULL,
    was_viewed INTEGER NOT NULL DEFAULT 0,
    is_warned INTEGER NOT NULL DEFAULT 0,
    product_name TEXT,
    supplier_article TEXT,
    brand_name TEXT,
    raw_ref_sha TEXT,
    seller_id INTEGER NOT NULL DEFAULT 1,
    synced_at TEXT NOT NULL
);
CREATE INDEX idx_wb_questions_date ON wb_questions(created_date DESC);
CREATE INDEX idx_wb_questions_nm ON wb_questions(nm_id);
CREATE INDEX idx_wb_questions_seller ON wb_questions(seller_id);
CREATE INDEX idx_wb_questions_unanswered ON wb_questions(seller_id, created_date DESC)
    WHERE answer_text IS NULL OR answer_text = '';
CREATE TABLE wb_seller_rating_history (
    date TEXT NOT NULL,
    seller_id INTEGER NOT NULL DEFAULT 1,
    valuation REAL,
    feedbacks_count INTEGER,
    avg_from_db REAL,
    count_from_db INTEGER,
    synced_at TEXT NOT NULL,
    PRIMARY KEY (date, seller_id)
);
CREATE INDEX idx_wb_rating_history_date ON wb_seller_rating_history(date DESC);
COMMIT;)sql"};

}  // namespace quillon::vault
