// The spreadsheet import: a file of the merchant's own ledger history with any columns, read here,
// mapped to ledger fields, reconciled with the references, previewed and committed. Going back
// keeps the grid and the mapping, so a failed import can be corrected and retried.
import { createSignal, For, Match, onMount, Show, Switch } from "solid-js";
import {
  dds_commit_import_rows,
  dds_get_accounts,
  dds_get_categories,
  dds_get_counterparties,
  dds_preview_import_rows,
  dds_save_account,
  dds_save_counterparty,
} from "../../../../api/commands";
import DropArea from "../../../../shared/DropArea";
import { errorText } from "../../../../shared/errorPrefix";
import { cellText, isBlankLine, readWorkbook, sheetExtension, type Cell, type SheetGrid } from "../../../../shared/sheet";
import { fileExtension } from "../../../../shared/FileDropZone";
import type { DdsAccountRow, DdsCategoryRow, DdsCounterpartyRow } from "../../shared/types";
import { buildRows, type BuiltRows } from "./buildRows";
import { detectColumns } from "./detectColumns";
import { mappingComplete, type AmountMode, type Mapping } from "./fields";
import { CategoryDialog, MapStep, PreviewStep, ReconcileStep, UploadStep, type PreviewAnswer } from "./steps";
import { reconcile, type Reconciliation } from "./reconcile";
import { StatusLines } from "../StatusLines";
import finance from "../../shared/finance.module.css";
import styles from "../import.module.css";

export type Step = "upload" | "map" | "reconcile" | "preview";

const STEPS: { key: Step; label: string }[] = [
  { key: "upload", label: "Файл" },
  { key: "map", label: "Колонки" },
  { key: "reconcile", label: "Справочники" },
  { key: "preview", label: "Предпросмотр" },
];

const EMPTY_RECONCILIATION: Reconciliation = { accounts: new Map(), categories: new Map(), counterparties: new Map() };

/** The bank statement import's word for a file without a line. */
const EMPTY_FILE = "Пустой файл";
/** A file, or a header row chosen, with nothing under it to import. */
const NO_DATA_ROWS = "Нет строк данных под строкой заголовков";

const filledLines = (grid: Cell[][]) => grid.filter((line) => !isBlankLine(line)).length;

export default function SpreadsheetImportWizard() {
  const [step, setStep] = createSignal<Step>("upload");
  const [sheets, setSheets] = createSignal<SheetGrid[]>([]);
  const [grid, setGrid] = createSignal<Cell[][]>([]);
  const [headerIndex, setHeaderIndex] = createSignal(0);
  const [file, setFile] = createSignal<{ bytes: Uint8Array; name: string } | null>(null);
  const [mode, setMode] = createSignal<AmountMode>("signed");
  const [mapping, setMapping] = createSignal<Mapping>({});
  const [accounts, setAccounts] = createSignal<DdsAccountRow[]>([]);
  const [categories, setCategories] = createSignal<DdsCategoryRow[]>([]);
  const [counterparties, setCounterparties] = createSignal<DdsCounterpartyRow[]>([]);
  const [refs, setRefs] = createSignal<Reconciliation>(EMPTY_RECONCILIATION);
  const [built, setBuilt] = createSignal<BuiltRows>({ rows: [], quarantine: [] });
  const [preview, setPreview] = createSignal<PreviewAnswer | null>(null);
  const [busy, setBusy] = createSignal(false);
  const [error, setError] = createSignal("");
  const [success, setSuccess] = createSignal("");
  const [articleFor, setArticleFor] = createSignal<string | null>(null);

  const loadAccounts = async () => setAccounts(await dds_get_accounts<DdsAccountRow[]>());
  const loadCategories = async () => setCategories(await dds_get_categories<DdsCategoryRow[]>());
  const loadCounterparties = async () => setCounterparties(await dds_get_counterparties<DdsCounterpartyRow[]>());
  onMount(() => Promise.all([loadAccounts(), loadCategories(), loadCounterparties()]).catch((failure) => setError(String(failure))));

  const run = async (action: () => Promise<void>) => {
    setBusy(true);
    setError("");
    try {
      await action();
    } catch (failure) {
      setError(String(failure));
    } finally {
      setBusy(false);
    }
  };

  const headers = () => (grid()[headerIndex()] ?? []).map((cell) => cellText(cell).trim());
  const dataRows = () => grid().slice(headerIndex() + 1);

  // The grid keeps the blank lines of the file, so that its rows are numbered as the file's lines;
  // the header is first taken from the first line that is not blank.
  const chooseSheet = (index: number) => {
    const lines = sheets()[index]?.grid ?? [];
    setGrid(lines);
    setHeaderIndex(Math.max(0, lines.findIndex((line) => !isBlankLine(line))));
  };
  const readFile = async (chosen: File) => {
    setError("");
    setSuccess("");
    setPreview(null);
    // A refused file leaves no rows of an earlier one to map.
    setSheets([]);
    setGrid([]);
    setBusy(true);
    try {
      const ext = sheetExtension(fileExtension(chosen.name));
      if (ext === null) throw new Error(`неподдерживаемый формат .${fileExtension(chosen.name)}`);
      const bytes = new Uint8Array(await chosen.arrayBuffer());
      setFile({ bytes, name: chosen.name });
      const book = await readWorkbook(bytes, ext);
      setSheets(book);
      if (book.length === 0) setError("В файле нет листов.");
      else if (book.every((sheet) => sheet.grid.length === 0)) setError(EMPTY_FILE);
      else if (book.every((sheet) => filledLines(sheet.grid) <= 1)) setError(NO_DATA_ROWS);
      else chooseSheet(0);
    } catch (failure) {
      setError(`Ошибка чтения файла: ${errorText(failure)}`);
    } finally {
      setBusy(false);
    }
  };

  const detect = (next: AmountMode) => {
    setMode(next);
    setMapping(detectColumns(headers(), next));
  };
  const toMap = () => {
    if (filledLines(dataRows()) === 0) return setError(NO_DATA_ROWS);
    setError("");
    detect(mode());
    setStep("map");
  };
  const toReconcile = () => {
    setRefs(reconcile(dataRows(), mapping(), { accounts: accounts(), categories: categories(), counterparties: counterparties() }));
    setStep("reconcile");
  };
  const rebuild = () => {
    const rows = buildRows(grid(), headerIndex(), mode(), mapping(), refs());
    setBuilt(rows);
    return rows;
  };
  const toPreview = () => {
    const { rows } = rebuild();
    if (rows.length === 0) {
      setError("Нет распознанных строк — проверьте маппинг колонок.");
      return;
    }
    void run(async () => {
      setPreview(await dds_preview_import_rows<PreviewAnswer>(rows));
      setStep("preview");
    });
  };
  const commit = () =>
    run(async () => {
      const { rows } = rebuild();
      const answer = await dds_commit_import_rows<{ inserted: number; total: number; skipped: number }>(rows, file()!.bytes, file()!.name);
      reset();
      setSuccess(`Импортировано ${answer.inserted} из ${answer.total}. Пропущено дубликатов: ${answer.skipped}.`);
    });
  const reset = () => {
    setStep("upload");
    setSheets([]);
    setGrid([]);
    setHeaderIndex(0);
    setFile(null);
    setMode("signed");
    setMapping({});
    setRefs(EMPTY_RECONCILIATION);
    setBuilt({ rows: [], quarantine: [] });
    setPreview(null);
  };

  const mapValue = (kind: keyof Reconciliation, value: string, id: number | null) =>
    setRefs((old) => ({ ...old, [kind]: new Map(old[kind]).set(value, id) }));
  const createAccount = (value: string) =>
    run(async () => {
      const id = await dds_save_account({ name: value, acc_type: "bank", sort_order: 0, is_active: true });
      await loadAccounts();
      mapValue("accounts", value, id);
    });
  const createCounterparty = (value: string) =>
    run(async () => {
      const id = await dds_save_counterparty({ name: value, cp_type: "supplier" });
      await loadCounterparties();
      mapValue("counterparties", value, id);
    });

  const stepIndex = () => STEPS.findIndex((s) => s.key === step());
  return (
    <section class={finance.section} data-testid="wizard">
      <div class={styles.stepper}>
        <For each={STEPS}>
          {(entry, i) => (
            <>
              <Show when={i() > 0}>→</Show>
              <span classList={{ [styles.step]: i() > stepIndex(), [styles.stepActive]: i() === stepIndex(), [styles.stepDone]: i() < stepIndex() }}>
                <span class={styles.circle}>{i() + 1}</span>
                {entry.label}
              </span>
            </>
          )}
        </For>
      </div>
      <StatusLines busy={busy()} busyText="Обработка…" error={error()} success={success()} />
      <Switch>
        <Match when={step() === "upload"}>
          <DropArea
            accept=".xlsx,.xls,.csv"
            label="Перетащите Excel-файл сюда или нажмите для выбора"
            hint="История ДДС из вашего файла учёта (.xlsx, .xls, .csv). Любые названия колонок — сопоставите на следующем шаге."
            onFile={(chosen) => void readFile(chosen)}
          />
          <UploadStep
            sheets={sheets()}
            grid={grid()}
            headerIndex={headerIndex()}
            onSheet={chooseSheet}
            onHeader={setHeaderIndex}
            onNext={toMap}
          />
        </Match>
        <Match when={step() === "map"}>
          <MapStep
            mode={mode()}
            mapping={mapping()}
            headers={headers()}
            onMode={detect}
            onMap={(field, column) => setMapping((old) => ({ ...old, [field]: column }))}
            complete={mappingComplete(mapping(), mode())}
            onBack={() => setStep("upload")}
            onNext={toReconcile}
          />
        </Match>
        <Match when={step() === "reconcile"}>
          <ReconcileStep
            refs={refs()}
            accounts={accounts()}
            categories={categories()}
            counterparties={counterparties()}
            onMap={mapValue}
            onCreateAccount={(value) => void createAccount(value)}
            onCreateCounterparty={(value) => void createCounterparty(value)}
            onCreateArticle={setArticleFor}
            onBack={() => setStep("map")}
            onNext={toPreview}
          />
        </Match>
        <Match when={step() === "preview" && preview()}>
          <PreviewStep
            built={built()}
            preview={preview()!}
            accounts={accounts()}
            categories={categories()}
            counterparties={counterparties()}
            busy={busy()}
            onBack={() => setStep("reconcile")}
            onImport={() => void commit()}
          />
        </Match>
      </Switch>
      <Show when={articleFor()}>
        {(value) => (
          <CategoryDialog
            value={value()}
            categories={categories()}
            onClose={() => setArticleFor(null)}
            onCreated={async (id) => {
              await loadCategories();
              mapValue("categories", value(), id);
              setArticleFor(null);
            }}
          />
        )}
      </Show>
    </section>
  );
}
