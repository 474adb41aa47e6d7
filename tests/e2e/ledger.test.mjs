// The cash-flow ledger through the real binary on a fresh vault: the seeded reference data, a
// transaction saved and the ledger cleared behind its automatic snapshot.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, test } from "node:test";
import { call, startApp, stopAll } from "./harness.mjs";

afterEach(stopAll);

async function answer(app, command, args = {}) {
  const reply = await call(app, command, args);
  assert.equal(reply.status, 200, `${command}: ${reply.body}`);
  return JSON.parse(reply.body);
}

test("a fresh vault's accounts and categories, and clearing the ledger after a snapshot", async () => {
  const app = await startApp();

  const accounts = await call(app, "dds_get_accounts");
  assert.equal(accounts.status, 200);
  assert.ok(
    accounts.body.startsWith(
      '[{"id":1,"name":"Точка Банк","account_num":null,"bank_bic":null,"acc_type":"bank","sort_order":10,"is_active":true},',
    ),
    accounts.body,
  );
  const accountRows = JSON.parse(accounts.body);
  assert.equal(accountRows.length, 10);
  assert.deepEqual(
    [accountRows[9].name, accountRows[9].acc_type, accountRows[9].sort_order],
    ["Фонд развития", "fund", 100],
  );

  const categories = await call(app, "dds_get_categories");
  assert.ok(
    categories.body.startsWith(
      '[{"id":1,"parent_id":null,"name":"Выручка","flow_type":"income","pnl_group":"Revenue","sort_order":10},',
    ),
    categories.body,
  );
  const categoryRows = JSON.parse(categories.body);
  assert.equal(categoryRows.length, 22);
  assert.deepEqual(categoryRows[4], { id: 5, parent_id: null, name: "Переводы", flow_type: "transfer", pnl_group: "", sort_order: 50 });
  assert.deepEqual(categoryRows[5], { id: 6, parent_id: 1, name: "Выручка WB", flow_type: "income", pnl_group: "Revenue", sort_order: 10 });
  const parents = categoryRows.slice(5).map((row) => row.parent_id);
  assert.deepEqual(parents, [...parents].sort((a, b) => a - b));

  const id = await answer(app, "dds_save_transaction", { tx: { date: "2024-03-15", direction: "expense", amount: 100 } });
  assert.equal(id, 1);
  const refused = await call(app, "dds_save_transaction", { tx: { date: "2024-03-15", direction: "expense" } });
  assert.deepEqual([refused.status, refused.body], [400, "invalid args `tx` for command `dds_save_transaction`: missing field `amount`"]);
  assert.equal(await answer(app, "dds_clear_data"), 1);
  assert.deepEqual(await answer(app, "dds_list_transactions", { filter: null }), []);

  const index = JSON.parse(readFileSync(join(app.home, "Documents", "Quillon", "snapshots", "index.json"), "utf8"));
  assert.ok(
    index.snapshots.some((entry) => entry.reason === "auto:pre_dds_clear" && entry.id.startsWith("auto_pre_dds_clear_")),
    JSON.stringify(index),
  );
});
