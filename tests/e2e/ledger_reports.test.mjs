// The ledger's reports through the real binary: the small ledger entered through the journal
// commands, then its profit and loss, its account totals and a refused overview.
import assert from "node:assert/strict";
import { afterEach, test } from "node:test";
import { call, startApp, stopAll } from "./harness.mjs";

afterEach(stopAll);

async function answer(app, command, args = {}) {
  const reply = await call(app, command, args);
  assert.equal(reply.status, 200, `${command}: ${reply.body}`);
  return reply.body;
}

const counterparties = [{ name: "ООО Альфа", inn: "7701000001" }, { name: "ИП Борисов" }];
const transactions = [
  { date: "2024-02-05", direction: "income", amount: 400, account_id: 2, category_id: 6, counterparty_id: 1 },
  { date: "2024-02-20", direction: "expense", amount: 200, account_id: 1, category_id: 10 },
  { date: "2024-03-10", direction: "income", amount: 1000, account_id: 1, category_id: 6, counterparty_id: 1 },
  { date: "2024-03-11", direction: "expense", amount: 200, account_id: 1, category_id: 14, counterparty_id: 2 },
  { date: "2024-03-12", direction: "transfer", amount: 100, account_id: 1, to_account_id: 8, category_id: 21 },
  { date: "2024-03-12", direction: "tax", amount: 50, account_id: 1, counterparty_id: 2 },
  {
    date: "2024-03-05", direction: "income", amount: 500, account_id: 1, counterparty_id: 1,
    payment_status: "pending", expected_date: "2024-03-20", description: "Счёт 12",
  },
  { date: "2024-03-01", direction: "expense", amount: 150, account_id: 2, payment_status: "planned" },
  { date: "2024-03-18", direction: "transfer", amount: 70, to_account_id: 7 },
];

test("the profit and loss, account totals and a refused overview of a small ledger", async () => {
  const app = await startApp();
  for (const counterparty of counterparties) await answer(app, "dds_save_counterparty", { counterparty });
  for (const tx of transactions) await answer(app, "dds_save_transaction", { tx });

  assert.equal(
    await answer(app, "dds_get_pnl", { dateFrom: "2024-03-01", dateTo: "2024-03-31" }),
    '{"periods":["2024-03"],"groups":[{"key":"Revenue","label":"Выручка","row_type":"revenue","totals":[1000.0],' +
      '"total":1000.0,"categories":[{"category_id":6,"name":"Выручка WB","values":[1000.0],"total":1000.0}]},' +
      '{"key":"Variable","label":"Переменные расходы","row_type":"expense","totals":[0.0],"total":0.0,' +
      '"categories":[]},{"key":"Fixed","label":"Постоянные расходы","row_type":"expense","totals":[200.0],' +
      '"total":200.0,"categories":[{"category_id":14,"name":"Аренда","values":[200.0],"total":200.0}]},' +
      '{"key":"Taxes","label":"Налоги","row_type":"tax","totals":[50.0],"total":50.0,"categories":[{"category_id":' +
      'null,"name":"Без категории","values":[50.0],"total":50.0}]}],"derived":[{"key":"contribution_margin",' +
      '"label":"💰 Маржинальная прибыль","values":[1000.0],"total":1000.0,"is_margin":false},{"key":"ebitda",' +
      '"label":"📊 EBITDA","values":[800.0],"total":800.0,"is_margin":false},{"key":"net_profit",' +
      '"label":"✅ Чистая прибыль","values":[750.0],"total":750.0,"is_margin":false},{"key":"margin_pct",' +
      '"label":"   Рентабельность, %","values":[75.0],"total":75.0,"is_margin":true}]}',
  );

  const accounts = await answer(app, "dds_get_accounts_overview", { dateFrom: "2024-03-01", dateTo: "2024-03-31", groupBy: null });
  assert.ok(
    accounts.endsWith('"total_balance_operating":970.0,"total_balance_funds":100.0,"total_balance":1070.0}'),
    accounts,
  );

  const refused = await call(app, "dds_get_overview", { dateFrom: "2024-03-01" });
  assert.deepEqual(
    [refused.status, refused.body],
    [400, "invalid args `dateTo` for command `dds_get_overview`: command dds_get_overview missing required key dateTo"],
  );
});
