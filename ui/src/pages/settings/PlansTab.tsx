// Plan values per day, SKU and plan metric: the form, the template over a span of days, the
// import and the table with in-place editing, 50 rows a page under its filter.
import { createEffect, createMemo, createSignal, For, on, Show } from "solid-js";
import { bulk_import_plans, clear_all_plans, delete_plan_value, get_plan_values_page, get_unique_skus, save_plan_value } from "../../api/commands";
import { errorText, withErrorPrefix } from "../../shared/errorPrefix";
import FileDropZone from "../../shared/FileDropZone";
import { createKeyedPages, type FirstPage } from "../../shared/keyedPages";
import Pager from "../../shared/Pager";
import { countRu } from "../../shared/plural";
import type { SheetRow } from "../../shared/sheet";
import { confirmed, createRowEditing, createStatus, createTabLoad, EditableValue, RowButtons, StatusLine } from "./conventions";
import { DateProductRow } from "./DateProductRow";
import ImportPreview, { type PreviewColumn } from "./ImportPreview";
import { importPlans, type PlanRow } from "./imports";
import { createNumberField, NumberGroup } from "./NumberField";
import RefusedLines from "./RefusedLines";
import { PLAN_METRICS, PLAN_PAGE, planKey, planPlace, planQuery, type StoredPlan } from "./plans";
import { createOpenDropDown, createTemplateDialog, MultiSelect } from "./TemplateParts";
import { planTemplate, skuLabel, skuNames, type Sku } from "./templates";
import styles from "./SettingsPage.module.css";

/** "1 плановое значение", "2 плановых значения", "5 плановых значений". */
export const planValues = (count: number): string => countRu(count, "плановое значение", "плановых значения", "плановых значений");

const PREVIEW_COLUMNS: PreviewColumn<PlanRow>[] = [
  { header: "Дата", cell: (row) => row.date },
  { header: "product_id", cell: (row) => row.product_id },
  { header: "Метрика", cell: (row) => row.plan_metric },
  { header: "Значение", cell: (row) => row.value },
];

/** A page of the table as `get_plan_values_page` answers it. */
interface PlansPage {
  total: number;
  matching: number;
  rows: StoredPlan[];
}

export default function PlansTab() {
  const [skus, setSkus] = createSignal<Sku[]>([]);
  // Every plan value stored, whatever the filter: the empty table's text tells the two apart.
  const [stored, setStored] = createSignal(0);
  const [date, setDate] = createSignal("");
  const [sku, setSku] = createSignal("");
  const [metric, setMetric] = createSignal(PLAN_METRICS[0].key);
  const value = createNumberField();
  const [search, setSearch] = createSignal("");
  const [dateFrom, setDateFrom] = createSignal("");
  const [dateTo, setDateTo] = createSignal("");
  const [templateFrom, setTemplateFrom] = createSignal("");
  const [templateTo, setTemplateTo] = createSignal("");
  const [templateSkus, setTemplateSkus] = createSignal<number[]>([]);
  const [templateMetrics, setTemplateMetrics] = createSignal(PLAN_METRICS.map((planMetric) => planMetric.key));
  const dropDowns = createOpenDropDown<"skus" | "metrics">();
  const [importRows, setImportRows] = createSignal<PlanRow[]>([]);
  const [refused, setRefused] = createSignal<string[]>([]);
  const [fileName, setFileName] = createSignal("");
  const editing = createRowEditing();
  const status = createStatus(3000);
  const template = createTemplateDialog(status);

  const table = createKeyedPages<StoredPlan, ReturnType<typeof planPlace>>(PLAN_PAGE, planPlace, (failure) =>
    status.error(withErrorPrefix("Ошибка: ", errorText(failure))),
  );
  const readPage = async (after: ReturnType<typeof planPlace> | null): Promise<FirstPage<StoredPlan>> => {
    const page = await get_plan_values_page<PlansPage>({ ...planQuery(search(), dateFrom(), dateTo()), after });
    setStored(page.total);
    return { rows: page.rows, total: page.matching };
  };
  const showTable = () => table.show({ first: () => readPage(null), after: readPage });
  createEffect(on([search, dateFrom, dateTo], () => void showTable(), { defer: true }));

  // The tab's first load shows the table's first page; a change reads the page shown again.
  let opened = false;
  const readTable = () => {
    const first = !opened;
    opened = true;
    return first ? showTable() : table.refresh();
  };
  const change = createTabLoad(status, async () => {
    const [known] = await Promise.all([get_unique_skus<Sku[]>(), readTable()]);
    setSkus(known);
  });

  const saveForm = async () => {
    const productId = Number.parseInt(sku(), 10);
    if (!date() || Number.isNaN(productId)) return status.error("Заполните дату и товар");
    const typed = value.read();
    if (typed === null) return status.clear();
    const row = { date: date(), product_id: productId, plan_metric: metric(), value: typed };
    if (await change(async () => (await save_plan_value(row), "План сохранён"))) value.setText("");
  };

  const saveEdit = async (row: PlanRow) => {
    const typed = editing.field.read();
    if (typed === null) return status.clear();
    const edited = { ...row, value: typed };
    if (await change(async () => (await save_plan_value(edited), "Обновлено"))) editing.stop();
  };

  const remove = (row: PlanRow) => {
    if (!confirmed(`Удалить план ${row.plan_metric} для SKU ${row.product_id} на ${row.date}?`)) return;
    void change(async () => (await delete_plan_value(row.date, row.product_id, row.plan_metric), "Удалено"));
  };

  const removeAll = () => {
    if (!confirmed("Удалить ВСЕ плановые значения? Это действие нельзя отменить.")) return;
    void change(async () => `Удалено ${planValues(await clear_all_plans())}`);
  };

  const clearImport = () => {
    setImportRows([]);
    setRefused([]);
    setFileName("");
  };

  const parsed = (rows: SheetRow[], name: string, firstLine: number) => {
    const imported = importPlans(rows, firstLine);
    clearImport();
    setRefused(imported.refused);
    if (imported.rows.length === 0) {
      status.error("Файл не содержит валидных данных. Ожидаемые колонки: date, product_id, plan_metric, value");
      return;
    }
    const missing = imported.skipped - imported.refused.length;
    if (missing > 0) status.error(`Пропущено ${countRu(missing, "строка", "строки", "строк")} без обязательных полей`);
    setImportRows(imported.rows);
    setFileName(name);
  };

  const runImport = async () => {
    const done = await change(async () => `Импортировано ${planValues(await bulk_import_plans(importRows()))}`, "Ошибка импорта: ");
    if (done) clearImport();
  };

  const openTemplate = () => {
    setTemplateSkus(skus().map((known) => known.nm_id));
    template.open();
  };

  const buildTemplate = () => {
    if (templateSkus().length === 0) return "Выберите хотя бы один товар для шаблона";
    if (templateMetrics().length === 0) return "Выберите хотя бы одну метрику для шаблона";
    return planTemplate(skus(), templateSkus(), templateMetrics(), templateFrom(), templateTo());
  };

  const names = createMemo(() => skuNames(skus()));
  const productLabel = (productId: number) => `${names().get(productId) ?? `SKU ${productId}`} (${productId})`;

  return (
    <>
      <section class={styles.section}>
        <h2 class={styles.sectionTitle}>Плановые значения</h2>
        <p class={styles.sectionDesc}>Планы продаж и финансовые цели по товарам.</p>
        <div class={styles.infoBox}>
          📖 <b>Что это такое?</b> Плановые значения — это цели по каждому SKU, дню и метрике. Раздел «План — Факт» дневного дашборда
          сравнивает их с фактическими показателями и показывает процент выполнения с небольшим графиком тренда. Планы загружаются из
          XLSX-шаблона или вводятся вручную.
        </div>
        <p class={styles.sectionDesc}>Добавьте плановые показатели вручную или импортируйте из XLSX-файла.</p>
        <DateProductRow date={date()} onDate={setDate} skus={skus()} sku={sku()} onSku={setSku} onSave={() => void saveForm()}>
          <label class={styles.formGroup}>
            <span class={styles.formLabel}>Метрика</span>
            <select class={styles.input} value={metric()} onChange={(event) => setMetric(event.currentTarget.value)}>
              <For each={PLAN_METRICS}>{(planMetric) => <option value={planMetric.key}>{planMetric.label}</option>}</For>
            </select>
          </label>
          <NumberGroup label="Значение" field={value} class={styles.inputSmall} placeholder="100" />
        </DateProductRow>
        <button type="button" class={styles.btnSecondary} onClick={openTemplate}>
          Получить шаблон
        </button>
        <Show when={!template.isOpen()}>
          <StatusLine status={status} />
        </Show>
      </section>
      <section class={styles.section}>
        <h2 class={styles.sectionTitle}>Импорт планов из XLSX</h2>
        <p class={styles.sectionDesc}>
          Загрузите заполненный шаблон или свой XLSX-файл с колонками: date, product_id, plan_metric, value.
        </p>
        <FileDropZone
          accept=".xlsx,.xls"
          label="Перетащите XLSX-файл с планами или нажмите для выбора"
          formatHint="Колонки: date, product_id, plan_metric, value"
          onParsed={parsed}
          onClear={clearImport}
        />
        <RefusedLines lines={refused()} />
        <Show when={importRows().length > 0}>
          <ImportPreview
            rows={importRows()}
            columns={PREVIEW_COLUMNS}
            heading={
              <b>
                Предпросмотр: {countRu(importRows().length, "запись", "записи", "записей")} из «{fileName()}»
              </b>
            }
            notShown={(count) => `... ещё ${countRu(count, "строка", "строки", "строк")}`}
            cancelLabel="Отмена"
            onImport={() => void runImport()}
            onCancel={clearImport}
          />
        </Show>
      </section>
      <section class={styles.section}>
        <div class={styles.sectionHeader}>
          <h2 class={styles.sectionTitle}>Таблица планов</h2>
          <div class={styles.filterInline}>
            <input placeholder="Поиск по артикулу..." class={styles.input} value={search()} onInput={(event) => setSearch(event.currentTarget.value)} />
            <input type="date" title="Дата от" class={styles.input} value={dateFrom()} onInput={(event) => setDateFrom(event.currentTarget.value)} />
            <input type="date" title="Дата до" class={styles.input} value={dateTo()} onInput={(event) => setDateTo(event.currentTarget.value)} />
            <button type="button" class={styles.btnDanger} onClick={removeAll}>
              Удалить все
            </button>
          </div>
        </div>
        <table class={styles.table}>
          <thead>
            <tr>
              <th>Дата</th>
              <th>Товар</th>
              <th>Метрика</th>
              <th>Значение</th>
              <th>Действия</th>
            </tr>
          </thead>
          <tbody>
            <For each={table.rows()}>
              {(row) => (
                <tr>
                  <td>{row.date}</td>
                  <td>{productLabel(row.product_id)}</td>
                  <td>{row.plan_metric}</td>
                  <td>
                    <EditableValue editing={editing} rowKey={planKey(row)} onSave={() => void saveEdit(row)}>
                      {row.value}
                    </EditableValue>
                  </td>
                  <td>
                    <RowButtons editing={editing} rowKey={planKey(row)} current={row.value} onSave={() => void saveEdit(row)} onDelete={() => remove(row)} />
                  </td>
                </tr>
              )}
            </For>
          </tbody>
        </table>
        <Show when={!table.loading() && table.rows().length === 0}>
          <p class={styles.muted}>{stored() === 0 ? "Нет плановых значений." : "Нет результатов по фильтру."}</p>
        </Show>
        <Pager page={table.page()} pages={table.pages()} busy={table.busy()} onPage={(page) => void table.goTo(page)} />
      </section>
      <template.Dialogs build={buildTemplate}>
        <div class={styles.formRow}>
          <label class={styles.formGroup}>
            <span class={styles.formLabel}>Дата от</span>
            <input type="date" class={styles.input} value={templateFrom()} onInput={(event) => setTemplateFrom(event.currentTarget.value)} />
          </label>
          <label class={styles.formGroup}>
            <span class={styles.formLabel}>Дата до</span>
            <input type="date" class={styles.input} value={templateTo()} onInput={(event) => setTemplateTo(event.currentTarget.value)} />
          </label>
        </div>
        <div class={styles.formGroup}>
          <span class={styles.formLabel}>Товары</span>
          <MultiSelect
            choices={skus().map((known) => ({ value: known.nm_id, label: skuLabel(known) }))}
            chosen={templateSkus()}
            onChange={setTemplateSkus}
            faces={{ none: "Выберите товары...", all: "Все товары" }}
            open={dropDowns.isOpen("skus")}
            onToggle={() => dropDowns.toggle("skus")}
          />
        </div>
        <div class={styles.formGroup}>
          <span class={styles.formLabel}>Метрики</span>
          <MultiSelect
            choices={PLAN_METRICS.map((planMetric) => ({ value: planMetric.key, label: planMetric.label }))}
            chosen={templateMetrics()}
            onChange={setTemplateMetrics}
            faces={{ none: "Выберите метрики...", all: "Все метрики" }}
            open={dropDowns.isOpen("metrics")}
            onToggle={() => dropDowns.toggle("metrics")}
          />
        </div>
      </template.Dialogs>
    </>
  );
}
