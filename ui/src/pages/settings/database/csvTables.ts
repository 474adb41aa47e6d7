// The tables offered for CSV export in their four groups, and choosing among them. The choice is
// a list in the order of choosing, which is the order the files are written in.
export interface CsvTable {
  name: string;
  label: string;
}

export interface CsvGroup {
  title: string;
  tables: CsvTable[];
}

const table = (name: string, label: string): CsvTable => ({ name, label });

export const CSV_GROUPS: CsvGroup[] = [
  {
    title: "WB данные",
    tables: [
      table("financial_reports", "Финансовый отчёт"),
      table("orders", "Заказы (sales)"),
      table("orders_geo", "География заказов"),
      table("analytics", "Аналитика (sales-funnel)"),
      table("campaign_stats", "Статистика рекламы"),
      table("stocks_products", "Остатки (по товарам)"),
      table("stocks_sizes_offices", "Остатки (размер × склад)"),
      table("supplies", "Поставки FBW"),
      table("normalized_metrics", "Нормализованные метрики"),
      table("known_skus", "Список SKU"),
    ],
  },
  {
    title: "Настройки и события",
    tables: [
      table("product_attributes", "Атрибуты товаров (cost_price)"),
      table("plan_values", "Планы"),
      table("global_constants", "Константы"),
      table("chart_events", "События графика"),
      table("event_skus", "События × SKU"),
      table("event_campaigns", "События × кампании"),
    ],
  },
  {
    title: "ДДС / Cash Flow",
    tables: [
      table("dds_accounts", "Счета"),
      table("dds_categories", "Категории"),
      table("dds_counterparties", "Контрагенты"),
      table("dds_transactions", "Транзакции"),
      table("dds_mapping_rules", "Правила автоклассификации"),
      table("dds_fund_allocations", "Распределение по фондам"),
    ],
  },
  {
    title: "Штрафы и комплаенс",
    tables: [
      table("wb_penalties", "Штрафы за габариты"),
      table("wb_warehouse_measurements", "Замеры склада"),
      table("wb_deductions", "Удержания (подмены)"),
      table("wb_goods_labeling", "Штрафы за маркировку"),
      table("wb_antifraud_orders", "Антифрод (подозр. заказы)"),
      table("notifications", "Журнал уведомлений"),
    ],
  },
];

export const ALL_CSV_TABLES: string[] = CSV_GROUPS.flatMap((group) => group.tables.map((entry) => entry.name));

export const toggleTable = (chosen: string[], name: string): string[] =>
  chosen.includes(name) ? chosen.filter((other) => other !== name) : [...chosen, name];

export const groupAllChosen = (chosen: string[], group: CsvGroup): boolean =>
  group.tables.every((entry) => chosen.includes(entry.name));

/** "снять группу" removes all of the group's tables; "выбрать группу" adds only the missing ones. */
export function toggleGroup(chosen: string[], group: CsvGroup): string[] {
  const names = group.tables.map((entry) => entry.name);
  if (groupAllChosen(chosen, group)) return chosen.filter((name) => !names.includes(name));
  return [...chosen, ...names.filter((name) => !chosen.includes(name))];
}

export interface CsvReport {
  directory: string;
  files: { table: string; row_count: number; size_bytes: number }[];
  skipped_missing: string[];
  total_rows: number;
  total_size_bytes: number;
}
