// The five stored tables the data page browses: their commands' keys, tab labels, columns with
// their cell formats, which columns sort as numbers, and which fields the search looks into.
import { formatDecimal, formatPercent, MISSING } from "../../shared/format";

export type TableKey = "normalized_metrics" | "campaign_stats" | "stocks_products" | "stocks_sizes_offices" | "analytics";
export type DataRow = Record<string, unknown>;

export interface Column {
  label: string;
  field: string;
  /** Compared as numbers when both values are numbers; other columns compare as text. */
  numeric: boolean;
  format: (row: DataRow) => string;
}

export interface TableDefinition {
  key: TableKey;
  label: string;
  columns: Column[];
  /** Lower-cased before the search; identifiers are searched as their text. */
  searchFields: string[];
  /** A missing value of a numeric column sorts as 0. */
  missingAsZero?: boolean;
}

const grouped = new Intl.NumberFormat("ru-RU", { maximumFractionDigits: 0 });
const upToTwo = new Intl.NumberFormat("ru-RU", { maximumFractionDigits: 2 });
const isNumber = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

const text = (value: unknown) => (value === null || value === undefined ? "" : String(value));
const count = (value: unknown) => (isNumber(value) ? grouped.format(value) : text(value));
const roubles = (value: unknown) => (isNumber(value) ? `${grouped.format(value)} ₽` : text(value));
const fixed = (digits: 0 | 1 | 2 | 3, suffix = "") => (value: unknown) => (isNumber(value) ? `${formatDecimal(value, digits)}${suffix}` : text(value));
const noOfficeData = (value: unknown) => (value === -1 ? MISSING : count(value));

type Format = (value: unknown) => string;
const column = (label: string, field: string, numeric: boolean, format: Format = numeric ? count : text): Column => ({
  label,
  field,
  numeric,
  format: (row) => format(row[field]),
});
const textColumn = (label: string, field: string) => column(label, field, false);
/** An identifier: sorted as a number, shown as it is. */
const idColumn = (label: string, field: string) => column(label, field, true, text);

function metricValue(row: DataRow): string {
  const value = row.value;
  if (!isNumber(value)) return text(value);
  const unit = row.unit;
  if (unit === "%" || unit === "pct") return formatPercent(value);
  if (unit === "руб") return `${grouped.format(value)} ₽`;
  if (unit === "шт") return grouped.format(value);
  return formatDecimal(value, 2);
}

const sells = (row: DataRow) => isNumber(row.orders_per_day) && row.orders_per_day > 0;
const whenSelling = (format: Format) => (row: DataRow, field: string) => (sells(row) ? format(row[field]) : MISSING);
const rounded = (value: unknown) => (isNumber(value) ? grouped.format(Math.round(value)) : text(value));

const stockColumn = (label: string, field: string, format: (row: DataRow, field: string) => string): Column => ({
  label,
  field,
  numeric: true,
  format: (row) => format(row, field),
});

export const TABLES: TableDefinition[] = [
  {
    key: "normalized_metrics",
    label: "NormalizedMetrics",
    columns: [
      textColumn("Дата", "date"),
      idColumn("SKU", "product_id"),
      textColumn("Товар", "product_name"),
      textColumn("Метрика", "metric"),
      { label: "Значение", field: "value", numeric: true, format: metricValue },
      textColumn("Ед.", "unit"),
      textColumn("Источник", "source"),
    ],
    searchFields: ["product_name", "metric", "product_id"],
  },
  {
    key: "campaign_stats",
    label: "Campaign Stats",
    columns: [
      textColumn("Дата", "date"),
      idColumn("Advert ID", "advert_id"),
      idColumn("SKU", "nm_id"),
      textColumn("Название", "nm_name"),
      column("Показы", "views", true),
      column("Клики", "clicks", true),
      column("CTR%", "ctr", true, fixed(2, "%")),
      column("CPC", "cpc", true, roubles),
      column("Корзина", "atbs", true),
      column("Заказы", "orders", true),
      column("CR%", "cr", true, fixed(2, "%")),
      column("Штуки", "shks", true),
      column("Затраты", "sum", true, roubles),
      column("Выручка", "sum_price", true, roubles),
    ],
    searchFields: ["nm_name", "advert_id", "nm_id"],
  },
  {
    key: "stocks_products",
    label: "Stocks Products",
    columns: [
      textColumn("Дата", "date"),
      idColumn("SKU", "nm_id"),
      textColumn("Товар", "product_name"),
      textColumn("Категория", "subject_name"),
      textColumn("Бренд", "brand_name"),
      textColumn("Артикул", "vendor_code"),
      column("Остаток шт", "stock_count", true),
      column("Остаток ₽", "stock_sum", true, roubles),
      column("Заказы шт", "orders_count", true),
      column("Заказы ₽", "orders_sum", true, roubles),
      column("Выкупы шт", "buyout_count", true),
      column("Выкупы ₽", "buyout_sum", true, roubles),
      column("Выкуп %", "buyout_percent", true, fixed(1, "%")),
      stockColumn("Заказ/день", "orders_per_day", whenSelling(fixed(1))),
      stockColumn("Дней ост.", "days_left", (row, field) =>
        sells(row) && isNumber(row[field]) && (row[field] as number) < 9000 ? rounded(row[field]) : "∞",
      ),
      stockColumn("Дней до заказа", "days_till_order", whenSelling(rounded)),
      stockColumn("К заказу (шт)", "supply_plan", whenSelling(rounded)),
    ],
    searchFields: ["product_name", "vendor_code", "nm_id"],
  },
  {
    key: "stocks_sizes_offices",
    label: "Sizes / Offices",
    columns: [
      textColumn("Дата", "date"),
      idColumn("SKU", "nm_id"),
      textColumn("Товар", "product_name"),
      textColumn("Бренд", "brand_name"),
      textColumn("Размер", "size_name"),
      textColumn("Регион", "region_name"),
      textColumn("Склад", "office_name"),
      column("Заказы (размер)", "orders_count", true),
      column("Заказы (склад)", "orders_count_office", true, noOfficeData),
      column("Остаток (размер)", "stock_count", true),
      column("Остаток (склад)", "stock_count_office", true, noOfficeData),
      column("Выкупы (размер)", "buyout_count", true),
      column("Выкупы (склад)", "buyout_count_office", true, noOfficeData),
      column("Выкуп% (размер)", "buyout_percent", true, fixed(1, "%")),
      column("Выкуп% (склад)", "buyout_percent_office", true, noOfficeData),
      column("Скорость продаж (дн)", "sale_rate_days", true),
      column("Оборот (дн)", "avg_stock_turnover_days", true),
      column("Потеря заказов", "lost_orders_count", true, fixed(1)),
      column("Потеря выкупов", "lost_buyouts_count", true, fixed(1)),
      column("К клиенту", "to_client_count", true),
    ],
    searchFields: ["product_name", "size_name", "office_name", "nm_id"],
    missingAsZero: true,
  },
  {
    key: "analytics",
    label: "Analytics",
    columns: [
      textColumn("Дата", "date"),
      textColumn("Бизнес-дата", "business_date"),
      idColumn("Артикул", "nm_id"),
      textColumn("Бренд", "brand"),
      textColumn("Код продавца", "vendor_code"),
      textColumn("Категория", "subject_name"),
      textColumn("Период", "period"),
      textColumn("Метрика", "metric"),
      column("Значение", "value", true, (value) => (isNumber(value) ? upToTwo.format(value) : text(value))),
    ],
    searchFields: ["metric", "brand", "subject_name", "vendor_code", "nm_id"],
  },
];

export const tableOf = (key: TableKey): TableDefinition => TABLES.find((table) => table.key === key)!;

/** A value as the filters and the text comparison see it; missing is the empty text. */
export const valueText = (value: unknown): string => (value === null || value === undefined ? "" : String(value));
