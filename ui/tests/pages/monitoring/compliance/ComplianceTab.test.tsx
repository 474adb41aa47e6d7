// The penalties tab on the page: its six loads for the period, each failing on its own, the
// compliance sync and its banners, the cards, the sub-tabs and the detail modal.
import { cleanup, fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import styles from "../../../../src/pages/monitoring/compliance/ComplianceTab.module.css";
import type { PostAnswer } from "../../../../src/api/client";
import MonitoringPage from "../../../../src/pages/monitoring/MonitoringPage";
import { localDateDaysAgo, nextDate } from "../../../../src/pages/monitoring/compliance/period";
import { periodDays } from "../../../../src/pages/monitoring/compliance/summary";
import { ok } from "../../../api/fake_transport";
import { FakeShell, settle } from "../../../support/fake_shell";
import { renderPageAt } from "../../../support/render_app";
import { antifraudOrder, deduction, measurement, penalty, summary } from "./records";

const LOADS = [
  "get_compliance_summary",
  "list_penalties",
  "list_warehouse_measurements",
  "list_deductions",
  "list_goods_labeling",
  "list_antifraud_orders",
];

// The sync log of a vault whose compliance was fetched for every day of the last 400, as of the
// moment it is asked.
const everyDayFetched = () => {
  const yesterday = localDateDaysAgo(1);
  return {
    cold_start: false,
    yesterday,
    coverage_from: localDateDaysAgo(400),
    coverage_to: yesterday,
    missing_days: 0,
    ranges: [],
    total_days_to_fetch: 0,
    compliance_fetched_days: periodDays(localDateDaysAgo(400), yesterday),
  };
};

let shell: FakeShell;
beforeEach(() => {
  shell = new FakeShell();
  shell.answer("get_compliance_summary", summary());
  for (const list of LOADS.slice(1)) shell.answer(list, []);
  shell.transport.answer("get_sync_gaps", () => ok(everyDayFetched()));
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const loadNames = () => shell.names().filter((name) => LOADS.includes(name));
const syncButton = () => screen.getByTitle(/^Загрузить штрафы и удержания с WB/) as HTMLButtonElement;
const subTab = (name: RegExp) => screen.getByRole("tab", { name });
const dataRows = () => document.querySelectorAll("tbody tr");

async function openTab() {
  const before = loadNames().length;
  renderPageAt("/monitoring?tab=penalties", MonitoringPage);
  await waitFor(() => expect(loadNames()).toHaveLength(before + 6));
  await settle();
}

const RESULT = { fetched: [], notifications_created: 4, notifications_critical_created: 0, warnings: [], elapsed_ms: 12_340 };

describe("loading the period", () => {
  it("asks the six data sets for 30 days back to yesterday, in local dates", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2025-03-31T02:00:00Z")); // still the 30th in New York
    await openTab();
    expect(loadNames()).toEqual(LOADS);
    for (const name of LOADS) expect(shell.callsOf(name)).toEqual([{ dateFrom: "2025-02-28", dateTo: "2025-03-29" }]);
    fireEvent.click(screen.getByText("7 дней"));
    await waitFor(() => expect(loadNames()).toHaveLength(12));
    for (const name of LOADS) expect(shell.callsOf(name)[1]).toEqual({ dateFrom: "2025-03-23", dateTo: "2025-03-29" });
  });

  it("shows a failed load in its own place while the others show their data", async () => {
    shell.fail("get_compliance_summary", "compliance_total failed: disk I/O error");
    shell.fail("list_deductions", "list_deductions failed: database is locked");
    shell.answer("list_penalties", [penalty()]);
    await openTab();
    expect(screen.getAllByRole("alert").map((alert) => alert.textContent)).toEqual(["⚠️ Ошибка загрузки: compliance_total failed: disk I/O error"]);
    expect([...document.querySelectorAll(`.${styles.kpiValue}`)].map((value) => value.textContent)).toEqual(["—", "—", "—", "—"]);
    expect(dataRows()).toHaveLength(1);
    fireEvent.click(subTab(/Удержания/));
    expect(screen.getByText("⚠️ Ошибка загрузки: list_deductions failed: database is locked")).toBeTruthy();
    fireEvent.click(subTab(/Замеры/));
    expect(screen.getByText("Замеров склада за период не зафиксировано")).toBeTruthy();
  });

  it("reloads all six when a date changes, and shows no stale rows after a failed reload", async () => {
    shell.answer("list_penalties", [penalty()]);
    await openTab();
    expect(dataRows()).toHaveLength(1);
    shell.fail("list_penalties", "list_penalties failed: gone");
    fireEvent.input(screen.getByLabelText("Период: по"), { target: { value: "2025-01-31" } });
    await waitFor(() => expect(loadNames()).toHaveLength(12));
    for (const name of LOADS) expect(shell.callsOf(name)[1]).toMatchObject({ dateTo: "2025-01-31" });
    await waitFor(() => expect(dataRows()).toHaveLength(0));
    expect(screen.getByText("⚠️ Ошибка загрузки: list_penalties failed: gone")).toBeTruthy();
  });

  it("keeps the answer for the period asked last, even when an older one arrives after it", async () => {
    // The default period's answer waits; the period asked next answers at once.
    let releaseOlder = () => {};
    const older = new Promise<PostAnswer>((resolve) => {
      releaseOlder = () => resolve(ok([penalty({ subject_name: "старый период" })]));
    });
    const newer = ok([penalty({ subject_name: "новый период" })]);
    shell.transport.answer("list_penalties", (body) => ((body as { dateFrom: string }).dateFrom === "2025-01-01" ? newer : older));
    renderPageAt("/monitoring?tab=penalties", MonitoringPage);
    fireEvent.input(screen.getByLabelText("Период: с"), { target: { value: "2025-01-01" } });
    expect(await screen.findByText("новый период")).toBeTruthy();
    releaseOlder();
    await settle();
    expect(screen.queryByText("старый период")).toBeNull();
    expect(screen.getByText("новый период")).toBeTruthy();
  });
});

describe("the sync button", () => {
  it("sends the period once, shows that it runs, then the outcome, and loads again", async () => {
    const sync = shell.hold("sync_compliance_now");
    await openTab();
    const { dateFrom, dateTo } = shell.callsOf("list_penalties")[0] as { dateFrom: string; dateTo: string };
    fireEvent.click(syncButton());
    fireEvent.click(syncButton());
    await waitFor(() => expect(sync.waiting()).toBe(1));
    expect(shell.callsOf("sync_compliance_now")).toEqual([
      { dateFromIso: `${dateFrom}T00:00:00Z`, dateToIso: `${nextDate(dateTo)}T00:00:00Z`, dateFromYmd: dateFrom, dateToYmd: dateTo },
    ]);
    expect(syncButton().textContent).toBe("⏳ Синхронизация...");
    expect(syncButton().disabled).toBe(true);
    expect(screen.getByText("Синхронизация идёт").tagName).toBe("B");
    sync.release(RESULT);
    expect(await screen.findByText("✅ Синхронизация завершена за 12,3с. 4 нотификации создано.")).toBeTruthy();
    await waitFor(() => expect(loadNames()).toHaveLength(12));
    expect(syncButton().textContent).toBe("🔄 Обновить compliance");
    expect(screen.queryByText("Синхронизация идёт")).toBeNull();
  });

  it("counts the warnings of a run that met some", async () => {
    shell.answer("sync_compliance_now", { ...RESULT, warnings: ["⚖️ Не удалось загрузить штрафы: 429", "🚨 Не удалось загрузить антифрод: 500"] });
    await openTab();
    fireEvent.click(syncButton());
    expect(await screen.findByText("⚠️ Синхронизация завершена с 2 предупреждениями. Подробности — в логе.")).toBeTruthy();
  });

  it("shows a failed run with its text, keeps the rows, and clears it on the next run", async () => {
    shell.answer("list_penalties", [penalty()]);
    shell.fail("sync_compliance_now", "Токен Wildberries не найден. Подключите кабинет на странице «Синхронизация».");
    await openTab();
    fireEvent.click(syncButton());
    expect(
      await screen.findByText("❌ Ошибка синхронизации: Токен Wildberries не найден. Подключите кабинет на странице «Синхронизация»."),
    ).toBeTruthy();
    expect(loadNames()).toHaveLength(6);
    expect(dataRows()).toHaveLength(1);
    shell.answer("sync_compliance_now", RESULT);
    fireEvent.click(syncButton());
    await screen.findByText(/^✅ Синхронизация завершена/);
    expect(screen.queryByText(/Ошибка синхронизации/)).toBeNull();
  });
});

describe("the cards and sub-tabs", () => {
  it("marks a charged total as danger, and tells an empty period that had only measurements", async () => {
    shell.answer("get_compliance_summary", summary({ total_period: 1234.6, penalties_count: 1 }));
    await openTab();
    const total = screen.getByText("Всего за период").parentElement!.querySelector(`.${styles.kpiValue}`)!;
    expect(total.textContent).toBe("\u22121\u00a0235 ₽");
    expect(total.classList.contains(styles.kpiValueDanger)).toBe(true);
    expect(screen.queryByText("За период нарушений не было")).toBeNull();
    cleanup();
    shell.answer("get_compliance_summary", summary({ warehouse_measurements_count: 4 }));
    await openTab();
    expect(screen.getByText("За период нарушений не было")).toBeTruthy();
    expect(subTab(/Замеры/).textContent).toBe("📏Замеры4");
    expect(subTab(/Габариты/).getAttribute("aria-selected")).toBe("true");
  });
});

describe("the days not loaded", () => {
  // The period is 2025-02-28 … 2025-03-29.
  const gaps = (fetched: string[] | null, owed: string[] = []) => ({
    cold_start: false,
    yesterday: "2025-03-29",
    coverage_from: "2025-02-01",
    coverage_to: "2025-03-29",
    missing_days: owed.length,
    ranges: owed.map((day) => [day, day]),
    total_days_to_fetch: owed.length,
    ...(owed.length > 0 ? { compliance_owed_days: owed } : {}),
    ...(fetched ? { compliance_fetched_days: fetched } : {}),
  });
  const period = periodDays("2025-02-28", "2025-03-29");
  const CLEAR = "За период нарушений не было";
  const PARTIAL = "Штрафы и удержания загружены не за все дни";
  const UNKNOWN = "Не удалось узнать, за какие дни загружены штрафы и удержания";
  const OWN_EMPTY = "✅ Удержаний за занижение габаритов не найдено";
  const PARTIAL_EMPTY = "Удержаний за занижение габаритов не найдено среди загруженных записей: загружены не все дни периода";
  it.each([
    ["every day fetched", gaps(period), CLEAR, null, OWN_EMPTY],
    [
      "days a synchronisation of several days covered without the pass",
      gaps(period.filter((day) => day < "2025-03-10" || day > "2025-03-14")),
      PARTIAL,
      /за 2025-03-10 — 2025-03-14 не загружались/,
      PARTIAL_EMPTY,
    ],
    ["nothing fetched at all", gaps(null), PARTIAL, /за 2025-02-28 — 2025-03-29 не загружались/, PARTIAL_EMPTY],
    [
      "a day owed",
      gaps(
        period.filter((day) => day !== "2025-03-10"),
        ["2025-03-10"],
      ),
      PARTIAL,
      /за 2025-03-10: синхронизация «Дозорника» за эти дни не завершилась/,
      PARTIAL_EMPTY,
    ],
    ["days owed before the period only", gaps(period, ["2025-02-01"]), CLEAR, null, OWN_EMPTY],
    ["the gaps cannot be read", { error: "Ошибка чтения sync_log: нет базы" }, UNKNOWN, /^Ошибка чтения sync_log: нет базы\./, PARTIAL_EMPTY],
    ["the gaps answer nothing", null, UNKNOWN, /нет ответа о синхронизированных днях/, PARTIAL_EMPTY],
  ])("%s, nothing charged", async (_case, answer, title, hint, emptyText) => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2025-03-30T12:00:00Z"));
    shell.sequence("get_sync_gaps", [answer]);
    await openTab();
    await waitFor(() => expect(shell.count("get_sync_gaps")).toBe(1));
    await settle();
    expect(screen.getByText(title)).toBeTruthy();
    for (const other of [CLEAR, PARTIAL, UNKNOWN].filter((text) => text !== title)) expect(screen.queryByText(other)).toBeNull();
    if (hint) expect(screen.getByText(hint)).toBeTruthy();
    expect(screen.getByText(emptyText)).toBeTruthy();
  });
});

describe("the tables", () => {
  it("draws a deduction's swap as the old value, the arrow and the new one", async () => {
    shell.answer("list_deductions", [deduction({ old_color: null, old_size: "42", new_color: null, new_size: "44" })]);
    await openTab();
    fireEvent.click(subTab(/Удержания/));
    const pair = dataRows()[0].children[3].firstElementChild!;
    expect([...pair.children].map((part) => part.textContent)).toEqual(["42", "44"]);
    expect(pair.textContent).toBe("42 → 44");
  });
});

describe("the detail modal", () => {
  const dialog = () => screen.getByRole("dialog");

  it("opens a row in full with its safe photos and the product's storefront page, and closes three ways", async () => {
    shell.answer("list_penalties", [penalty({ photo_urls_json: '["javascript:x", 7, "https://photos.example/1.jpg"]' })]);
    await openTab();
    fireEvent.click(dataRows()[0]);
    expect(within(dialog()).getByRole("heading", { level: 2 }).textContent).toBe("Штраф за габариты: 1\u00a0235 ₽");
    expect(within(dialog()).getByText("Фото с WB (1)")).toBeTruthy();
    const image = within(dialog()).getByAltText("WB photo") as HTMLImageElement;
    expect([image.getAttribute("src"), image.getAttribute("loading")]).toEqual(["https://photos.example/1.jpg", "lazy"]);
    const links = within(dialog()).getAllByRole("link");
    expect(links.map((link) => [link.getAttribute("href"), link.getAttribute("target"), link.getAttribute("rel")])).toEqual([
      ["https://photos.example/1.jpg", "_blank", "noopener noreferrer"],
      ["https://www.wildberries.ru/catalog/12345678/detail.aspx", "_blank", "noopener noreferrer"],
    ]);
    expect(document.querySelector('[href^="javascript"], [src^="javascript"]')).toBeNull();

    fireEvent.click(within(dialog()).getByText("Сумма штрафа"));
    expect(screen.queryByRole("dialog")).not.toBeNull();
    fireEvent.click(within(dialog()).getByLabelText("Закрыть"));
    expect(screen.queryByRole("dialog")).toBeNull();
    fireEvent.click(dataRows()[0]);
    fireEvent.click(within(dialog()).getByText("Закрыть"));
    expect(screen.queryByRole("dialog")).toBeNull();
    fireEvent.click(dataRows()[0]);
    fireEvent.click(dialog().parentElement!);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it.each([
    ["null", "list_warehouse_measurements", /Замеры/, [measurement({ photo_urls_json: "null" })]],
    ["an object", "list_deductions", /Удержания/, [deduction({ photo_urls_json: '{"a":"https://x.example/1.jpg"}' })]],
    ["invalid JSON", "list_penalties", /Габариты/, [penalty({ photo_urls_json: "[oops" })]],
  ])("shows no photos for %s", async (_kind, command, tab, rows) => {
    shell.answer(command, rows);
    await openTab();
    fireEvent.click(subTab(tab));
    fireEvent.click(dataRows()[0]);
    expect(within(dialog()).queryByText(/Фото с WB/)).toBeNull();
    expect(within(dialog()).queryByRole("img")).toBeNull();
  });

  it("has no product link for an anti-fraud week", async () => {
    shell.answer("list_antifraud_orders", [antifraudOrder()]);
    await openTab();
    fireEvent.click(subTab(/Антифрод/));
    fireEvent.click(dataRows()[0]);
    expect(within(dialog()).getByText("🚨")).toBeTruthy();
    expect(within(dialog()).queryByText("Открыть товар на WB ↗")).toBeNull();
  });

  it("shows texts from records as text", async () => {
    const markup = "<img src=x onerror=alert(1)>";
    shell.answer("list_penalties", [penalty({ subject_name: markup, photo_urls_json: null })]);
    await openTab();
    expect(screen.getByText(markup)).toBeTruthy();
    fireEvent.click(dataRows()[0]);
    expect(within(dialog()).getByText(markup)).toBeTruthy();
    expect(document.querySelector("img")).toBeNull();
  });
});
