// The spreadsheet wizard's work over a 10,000-row sheet: column detection, reconciliation and row
// building in one pass each, against a bare loop that reads every cell. Run: node bench/ui/spreadsheet_import.mjs
import { time as timeRounds, uiModules } from "./support.mjs";

const wizard = "./src/pages/finances/import/wizard";
const rules = await uiModules(`export * from "${wizard}/detectColumns"; export * from "${wizard}/reconcile"; export * from "${wizard}/buildRows";`);

const header = ["Дата", "Сумма", "Счёт", "Статья", "Контрагент", "Назначение"];
const accounts = ["Точка Банк", "Касса", "Сбер Бизнес"];
const grid = [
  header,
  ...Array.from({ length: 10_000 }, (_, i) => [
    `${String((i % 28) + 1).padStart(2, "0")}.03.2024 10:00`,
    i % 3 === 0 ? `-${(i % 997) + 1} 234,50` : (i % 991) + 0.5,
    accounts[i % 3],
    i % 7 === 0 ? "Перевод между счетами" : `Статья ${i % 40}`,
    `Контрагент ${i % 300}`,
    `Оплата по счёту ${i}`,
  ]),
];
const refs = { accounts: accounts.map((name, id) => ({ id, name })), categories: [], counterparties: [] };

const time = (label, run, rounds = 20) => timeRounds(label, run, { rounds, width: 36, digits: 2 });

const baseline = time("baseline: read every cell as text", () => {
  let length = 0;
  for (const row of grid) for (const cell of row) length += String(cell).trim().length;
  return length;
});
const wizardPass = () => {
  const mapping = rules.detectColumns(header, "signed");
  const reconciled = rules.reconcile(grid.slice(1), mapping, refs);
  return rules.buildRows(grid, 0, "signed", mapping, reconciled);
};
const pass = time("detect + reconcile + build 10,000 rows", wizardPass);
const { rows, quarantine } = wizardPass();
console.log(`rows ${rows.length}, quarantined ${quarantine.length}; wizard / baseline: ${(pass / baseline).toFixed(1)}x`);
