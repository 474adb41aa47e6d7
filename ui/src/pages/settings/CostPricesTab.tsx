// Cost prices per SKU and date, optionally tied to one supply: the form, the template, the import
// and the table with in-place editing, drawn a window at a time.
import { createMemo, createSignal, For, Show } from "solid-js";
import {
  bulk_import_product_attributes,
  clear_all_product_attributes,
  delete_product_attribute,
  get_product_attributes,
  get_supplies,
  get_unique_skus,
  save_product_attribute,
} from "../../api/commands";
import FileDropZone from "../../shared/FileDropZone";
import { countRu } from "../../shared/plural";
import type { SheetRow } from "../../shared/sheet";
import { utcToday } from "../../shared/dates";
import WindowedTable from "../../shared/WindowedTable";
import { confirmed, createRowEditing, createStatus, createTabLoad, EditableValue, RowButtons, StatusLine } from "./conventions";
import { DateProductRow } from "./DateProductRow";
import { batchText, filterCostPrices, suppliesById, supplyLabel, type ProductAttribute, type Supply } from "./costPrices";
import ImportPreview, { type PreviewColumn } from "./ImportPreview";
import { importCostPrices, type CostPriceRow } from "./imports";
import { createNumberField, NumberGroup } from "./NumberField";
import PnlRecomputeLine from "./PnlRecomputeLine";
import RefusedLines from "./RefusedLines";
import { createTemplateDialog, MultiSelect, SkuSelect } from "./TemplateParts";
import { costPriceTemplate, skuLabel, skuNames, type Sku } from "./templates";
import styles from "./SettingsPage.module.css";

const records = (count: number) => countRu(count, "запись", "записи", "записей");
/** A cost price is never below zero. */
const COST_RULE = { atLeastZero: true };
const rowKey = (row: ProductAttribute) => [row.nm_id, row.attribute_key, row.date].join("_");
const PREVIEW_COLUMNS: PreviewColumn<CostPriceRow>[] = [
  { header: "nm_id", cell: (row) => row.nm_id },
  { header: "Товар", cell: (row) => row.product_name },
  { header: "Дата", cell: (row) => row.date },
  { header: "Себестоимость", cell: (row) => `${row.value} руб` },
];

export default function CostPricesTab() {
  const [attributes, setAttributes] = createSignal<ProductAttribute[]>([]);
  const [skus, setSkus] = createSignal<Sku[]>([]);
  const [supplies, setSupplies] = createSignal<Supply[]>([]);
  const [date, setDate] = createSignal(utcToday());
  const [sku, setSku] = createSignal("");
  const cost = createNumberField(COST_RULE);
  const [supply, setSupply] = createSignal("");
  const [skuFilter, setSkuFilter] = createSignal("");
  const [search, setSearch] = createSignal("");
  const [preview, setPreview] = createSignal<CostPriceRow[] | null>(null);
  const [refused, setRefused] = createSignal<string[]>([]);
  const [fileName, setFileName] = createSignal("");
  const [templateDate, setTemplateDate] = createSignal(utcToday());
  const [templateSkus, setTemplateSkus] = createSignal<number[]>([]);
  const [dropDownOpen, setDropDownOpen] = createSignal(false);
  const editing = createRowEditing(COST_RULE);
  const status = createStatus(4000);
  const template = createTemplateDialog(status);

  const change = createTabLoad(status, async () => {
    const [rows, known, stored] = await Promise.all([
      get_product_attributes<ProductAttribute[]>(),
      get_unique_skus<Sku[]>(),
      get_supplies<Supply[]>(),
    ]);
    setAttributes(rows);
    setSkus(known);
    setSupplies(stored);
  });

  const saveForm = async () => {
    const nmId = Number.parseInt(sku(), 10);
    if (!sku() || Number.isNaN(nmId)) return status.error("Выберите товар (SKU)");
    if (!date()) return status.error("Выберите дату");
    const value = cost.read();
    if (value === null) return status.clear();
    const batch = Number.parseInt(supply(), 10);
    const row = {
      nm_id: nmId,
      product_name: skuNames(skus()).get(nmId) ?? "",
      attribute_key: "cost_price",
      value,
      unit: "руб",
      description: "",
      date: date(),
      wb_supply_id: Number.isNaN(batch) ? null : batch,
    };
    if (await change(async () => (await save_product_attribute(row), "Себестоимость сохранена"))) cost.setText("");
  };

  const saveEdit = async (row: ProductAttribute) => {
    const value = editing.field.read();
    if (value === null) return status.clear();
    const edited = { ...row, value };
    if (await change(async () => (await save_product_attribute(edited), "Обновлено"))) editing.stop();
  };

  const remove = (row: ProductAttribute) => {
    if (!confirmed(`Удалить себестоимость для SKU ${row.nm_id} на ${row.date || "(без даты)"}?`)) return;
    void change(async () => (await delete_product_attribute(row.nm_id, row.attribute_key, row.date), "Удалено"));
  };

  const removeAll = () => {
    if (!confirmed("Удалить ВСЕ данные себестоимости? Это действие нельзя отменить.")) return;
    void change(async () => `Удалено ${records(await clear_all_product_attributes())}`);
  };

  const clearPreview = () => {
    setPreview(null);
    setRefused([]);
    setFileName("");
  };

  const parsed = (rows: SheetRow[], name: string, firstLine: number) => {
    const imported = importCostPrices(rows, firstLine);
    setPreview(imported.rows);
    setRefused(imported.refused);
    setFileName(name);
  };

  const runImport = async () => {
    const rows = preview() ?? [];
    const done = await change(
      async () => `Импортировано ${records(await bulk_import_product_attributes(rows))} себестоимости`,
      "Ошибка импорта: ",
    );
    if (done) clearPreview();
  };

  const openTemplate = () => {
    setTemplateSkus(skus().map((known) => known.nm_id));
    template.open();
  };

  const buildTemplate = () => {
    if (!templateDate()) return "Выберите дату для шаблона";
    if (templateSkus().length === 0) return "Выберите хотя бы один товар";
    return costPriceTemplate(skus(), templateSkus(), templateDate());
  };

  const shown = createMemo(() => filterCostPrices(attributes(), skuFilter(), search()));
  const batches = createMemo(() => suppliesById(supplies()));

  return (
    <>
      <section class={styles.section}>
        <h2 class={styles.sectionTitle}>Атрибуты товаров</h2>
        <p class={styles.sectionDesc}>Себестоимость по каждому товару. SKU загружаются автоматически из базы данных.</p>
        <div class={styles.infoBox}>
          📖 <b>Зачем это нужно?</b> Без себестоимости можно показать только выручку — ни маржи, ни прибыли. Каждая себестоимость
          вводится с датой: продажа берёт себестоимость с самой поздней датой не позже даты продажи. Для партионного учёта
          себестоимость можно привязать к конкретной поставке через список «Партия поставки».
        </div>
        <DateProductRow date={date()} onDate={setDate} skus={skus()} sku={sku()} onSku={setSku} onSave={() => void saveForm()}>
          <NumberGroup label="Себестоимость (руб)" field={cost} class={styles.inputSmall} placeholder="350" />
          <label class={styles.formGroup}>
            <span class={styles.formLabel}>Партия поставки (опц.)</span>
            <select
              class={styles.input}
              title="Партия поставки, к которой относится эта себестоимость. Оставьте пустым для общей записи по дате."
              value={supply()}
              onChange={(event) => setSupply(event.currentTarget.value)}
            >
              <option value="">— без привязки —</option>
              <For each={supplies()}>{(stored) => <option value={String(stored.wb_supply_id)}>{supplyLabel(stored)}</option>}</For>
            </select>
          </label>
        </DateProductRow>
        <button type="button" class={styles.btnSecondary} onClick={openTemplate}>
          Получить шаблон
        </button>
        <FileDropZone
          accept=".xlsx,.xls"
          label="Перетащите файл XLSX или нажмите для выбора"
          formatHint="Формат: nm_id | product_name | date | cost_price"
          onParsed={parsed}
          onClear={clearPreview}
        />
        <RefusedLines lines={refused()} />
        <Show when={preview()}>
          {(rows) => (
            <Show
              when={rows().length > 0}
              fallback={
                <div class={styles.statusError}>
                  Файл не содержит корректных данных. Проверьте формат: nm_id, product_name, date, cost_price
                </div>
              }
            >
              <ImportPreview
                rows={rows()}
                columns={PREVIEW_COLUMNS}
                heading={
                  <>
                    <b>Предпросмотр: {fileName()}</b>
                    <div>Найдено {records(rows().length)}</div>
                  </>
                }
                notShown={(count) => `...ещё ${records(count)}`}
                cancelLabel="Отменить"
                onImport={() => void runImport()}
                onCancel={clearPreview}
              />
            </Show>
          )}
        </Show>
        <Show when={!template.isOpen()}>
          <StatusLine status={status} />
        </Show>
        <PnlRecomputeLine />
      </section>
      <section class={styles.section}>
        <div class={styles.sectionHeader}>
          <h2 class={styles.sectionTitle}>Таблица себестоимости</h2>
          <div class={styles.filterInline}>
            <input placeholder="Поиск по артикулу..." class={styles.input} value={search()} onInput={(event) => setSearch(event.currentTarget.value)} />
            <SkuSelect skus={skus()} value={skuFilter()} onChange={setSkuFilter} first="Все SKU" />
            <button type="button" class={styles.btnDanger} onClick={removeAll}>
              Удалить все
            </button>
          </div>
        </div>
        <WindowedTable
          class={styles.table}
          rows={shown()}
          head={
            <tr>
              <th>nm_id</th>
              <th>Товар</th>
              <th>Дата</th>
              <th>Себестоимость</th>
              <th>Партия</th>
              <th>Действия</th>
            </tr>
          }
          cells={(row) => (
            <>
              <td>{row.nm_id}</td>
              <td>{row.product_name}</td>
              <td>{row.date || "—"}</td>
              <td>
                <EditableValue editing={editing} rowKey={rowKey(row)} onSave={() => void saveEdit(row)}>
                  {row.value} руб
                </EditableValue>
              </td>
              <td class={row.wb_supply_id ? undefined : styles.muted}>{batchText(row.wb_supply_id, batches())}</td>
              <td>
                <RowButtons editing={editing} rowKey={rowKey(row)} current={row.value} onSave={() => void saveEdit(row)} onDelete={() => remove(row)} />
              </td>
            </>
          )}
        />
        <Show when={shown().length === 0}>
          <p class={styles.muted}>Нет данных о себестоимости. Добавьте вручную или импортируйте XLSX.</p>
        </Show>
      </section>
      <template.Dialogs build={buildTemplate}>
        <label class={styles.formGroup}>
          <span class={styles.formLabel}>Дата</span>
          <input type="date" class={styles.input} value={templateDate()} onInput={(event) => setTemplateDate(event.currentTarget.value)} />
        </label>
        <div class={styles.formGroup}>
          <span class={styles.formLabel}>Товары</span>
          <MultiSelect
            choices={skus().map((known) => ({ value: known.nm_id, label: skuLabel(known) }))}
            chosen={templateSkus()}
            onChange={setTemplateSkus}
            faces={{ none: "Выберите товары...", all: "Все товары" }}
            open={dropDownOpen()}
            onToggle={() => setDropDownOpen((open) => !open)}
          />
        </div>
      </template.Dialogs>
    </>
  );
}
