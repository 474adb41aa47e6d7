// The seller-cabinet wipe through the real `quillon --headless`: on a vault with two raw answers,
// cursors with progress and a profile connected under two sellers, the tables, the raw store, the
// cursors, the connection and the status's seller go; the ledger gets a new vault's accounts and
// categories; constants, help texts and the profile's other keys stay.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, test } from "node:test";
import { call, makeHome, startApp, stopAll, stopApp } from "./harness.mjs";

afterEach(stopAll);

const CABINET_TABLES = [
  "normalized_metrics", "orders", "orders_geo", "financial_reports", "campaign_stats", "stocks_products",
  "stocks_sizes_offices", "analytics", "supplies", "known_skus", "sync_log", "event_skus", "event_campaigns",
  "chart_events", "dds_fund_allocations", "dds_transactions", "dds_mapping_rules", "dds_counterparties",
  "plan_values", "product_attributes",
];

const sqlite = (db, sql) => execFileSync("sqlite3", [db, sql], { encoding: "utf8" }).trim();
const sortedKeys = (value) =>
  Array.isArray(value)
    ? value.map(sortedKeys)
    : value && typeof value === "object"
      ? Object.fromEntries(Object.keys(value).sort().map((key) => [key, sortedKeys(value[key])]))
      : value;

test("wipe_cabinet_data empties the cabinet and takes the marketplace connection out of the profile", async () => {
  const home = makeHome();
  const root = join(home, "Documents", "Quillon");
  const db = join(root, "data", "primary.db");
  const profile = join(root, "data", "user_profile.json");

  // The vault is made by a first start; its data is put in while no process runs.
  await stopApp(await startApp({ home }));
  mkdirSync(join(root, "raw_cache", "ab"), { recursive: true });
  const keys = ["ab".padEnd(64, "1"), "ab".padEnd(64, "2")];
  keys.forEach((key, i) => writeFileSync(join(root, "raw_cache", "ab", `${key}.json.zst`), `blob ${i}`));
  sqlite(
    db,
    "INSERT INTO raw_index (sha256, endpoint, params_json, fetched_at, size_bytes, compressed_bytes) VALUES " +
      `('${keys[0]}', 'e', '{}', '2024-05-01T00:00:00Z', 900, 120), ('${keys[1]}', 'e', '{}', '2024-05-01T00:00:00Z', 800, 230);` +
      "UPDATE sync_cursors SET last_success_date = '2024-05-01', last_error = 'e';" +
      "INSERT INTO known_skus (nm_id, product_name) VALUES (7, 'A');" +
      "INSERT INTO normalized_metrics (date, product_id, metric, value) VALUES ('2024-05-01', 7, 'выкупы_руб', 1);" +
      "INSERT INTO plan_values (date, product_id, plan_metric) VALUES ('2024-05-01', 7, 'm');",
  );
  const wildberries = { token: "T", last_validated: null, active: true, additional_params: {} };
  writeFileSync(
    profile,
    JSON.stringify({
      sellers: [
        { id: "seller_a", name: "a", marketplaces: { wildberries } },
        { id: "seller_b", name: "b", marketplaces: { wildberries, ozon: { token: "O" } } },
      ],
      spreadsheet_id: "sheet-1",
    }),
  );

  const app = await startApp({ home });
  const wiped = await call(app, "wipe_cabinet_data");
  assert.deepEqual(
    [wiped.status, wiped.body],
    [200, '{"wb_token_cleared":true,"raw_files_deleted":2,"raw_bytes_freed":350,"raw_index_rows":2,"cursors_reset":6}'],
  );
  const status = JSON.parse((await call(app, "get_status")).body);
  assert.deepEqual(
    [status.wildberries_connected, status.message, status.wb_seller_name, status.last_sync],
    [false, "Данные кабинета удалены. Подключите новый кабинет.", null, null],
  );

  const text = readFileSync(profile, "utf8");
  const kept = JSON.parse(text);
  assert.equal(text, JSON.stringify(sortedKeys(kept), null, 2));
  assert.equal(kept.spreadsheet_id, "sheet-1");
  assert.equal(text.includes("wildberries"), false);
  assert.deepEqual(kept.sellers[1].marketplaces, { ozon: { token: "O" } });
  assert.equal(statSync(profile).mode & 0o777, 0o600);

  const counts = sqlite(db, CABINET_TABLES.map((table) => `SELECT count(*) FROM ${table};`).join(""));
  assert.deepEqual(counts.split("\n"), CABINET_TABLES.map(() => "0"));
  // The ledger's accounts and categories are a new vault's.
  assert.equal(sqlite(db, "SELECT count(*) FROM dds_accounts"), "10");
  assert.equal(sqlite(db, "SELECT count(*) FROM dds_categories"), "22");
  assert.equal(JSON.parse((await call(app, "dds_get_accounts")).body).length, 10);
  assert.notEqual(sqlite(db, "SELECT count(*) FROM global_constants"), "0");
  assert.notEqual(sqlite(db, "SELECT count(*) FROM metrics_help"), "0");
  assert.equal(sqlite(db, "SELECT count(*) FROM raw_index"), "0");
  assert.equal(sqlite(db, "SELECT count(*) FROM sync_cursors WHERE last_success_date IS NOT NULL OR last_error IS NOT NULL"), "0");

  const again = await call(app, "wipe_cabinet_data");
  assert.deepEqual(
    [again.status, again.body],
    [200, '{"wb_token_cleared":false,"raw_files_deleted":0,"raw_bytes_freed":0,"raw_index_rows":0,"cursors_reset":6}'],
  );
});
