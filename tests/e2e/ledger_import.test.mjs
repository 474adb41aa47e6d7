// A bank statement through the real binary: a Windows-1251 Sber file previewed, imported and listed.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, test } from "node:test";
import { call, startApp, stopAll } from "./harness.mjs";

afterEach(stopAll);

const fixtures = join(dirname(fileURLToPath(import.meta.url)), "..", "app", "ledger", "fixtures", "statements");

async function answer(app, command, args = {}) {
  const reply = await call(app, command, args);
  assert.equal(reply.status, 200, `${command}: ${reply.body}`);
  return JSON.parse(reply.body);
}

test("a Sber statement in Windows-1251 is previewed, imported and listed newest first", async () => {
  const app = await startApp();
  const fileBytes = [...readFileSync(join(fixtures, "sber_cp1251.csv"))];
  const preview = await answer(app, "dds_parse_statement", { fileBytes, bank: "сбер" });
  assert.equal(preview.bank, "sber");
  assert.deepEqual(
    preview.transactions.map((t) => [t.date, t.direction, t.amount, t.description, t.counterparty_name, t.counterparty_inn,
      t.doc_number, t.is_duplicate, t.suggested_category_id, t.suggested_counterparty_id]),
    [
      ["2024-03-15", "income", 1500, "Оплата по счету 15", "ООО Поставщик", "7701234567", "123", false, null, null],
      ["2024-03-16", "expense", 2000.5, "Аренда", "ИП Иванов", null, "124", false, null, null],
    ],
  );
  assert.deepEqual(preview.transactions.map((t) => t.import_hash), [
    "65c43f938981a3e07b962d2ec1f5ebbe5d39f14652c71f46524607f4f96010e5",
    "63f8837c6c9f6a706019c684d7fff679d84d86d87afd28e307f696081e0e98b2",
  ]);
  assert.deepEqual(preview.unknown_counterparties, ["ИП Иванов", "ООО Поставщик"]);
  assert.deepEqual([preview.total, preview.new_count, preview.duplicate_count, preview.classified_count], [2, 2, 0, 0]);

  const imported = await answer(app, "dds_import_statement", {
    transactions: preview.transactions,
    accountId: 1,
    rawRefSha: preview.raw_ref_sha,
  });
  assert.deepEqual(imported, { inserted: 2, skipped: 0, total: 2 });
  const listed = await answer(app, "dds_list_transactions", { filter: null });
  assert.deepEqual(
    listed.map((t) => [t.date, t.source, t.account_id]),
    [
      ["2024-03-16", "import_csv", 1],
      ["2024-03-15", "import_csv", 1],
    ],
  );
});
