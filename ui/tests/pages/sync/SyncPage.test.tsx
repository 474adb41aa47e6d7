// The synchronisation page over the fake shell: the catch-up loop, yesterday with its stored
// switches and the one-time invitation, the chosen period, and the token with the new-cabinet question.
import { cleanup, fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import SyncPage from "../../../src/pages/sync/SyncPage";
import { localYesterday } from "../../../src/pages/sync/syncActions";
import { appendSyncLog, clearSyncLog, setAppStatus, setSyncStatus, SyncStore } from "../../../src/stores/sync";
import { FakeShell, settle } from "../../support/fake_shell";
import { FRESH_STATUS } from "../../support/fresh_status";
import { renderPageAt } from "../../support/render_app";
import { inZones } from "../../support/time_zones";

let shell: FakeShell;
beforeEach(() => {
  shell = new FakeShell();
  localStorage.clear();
  clearSyncLog();
  setSyncStatus("idle");
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

/** The log lines without their times. */
const logTexts = () => SyncStore.syncLogs.map((line) => line.slice(9));
const click = (name: string) => fireEvent.click(screen.getByRole("button", { name }));
const openPage = () => renderPageAt("/", SyncPage);

const gaps = (ranges: [string, string][], missing_days: number, cold_start = false) => ({
  cold_start,
  yesterday: "2025-01-09",
  coverage_from: null,
  coverage_to: null,
  missing_days,
  ranges,
  total_days_to_fetch: missing_days,
});

describe("catch-up of missing days", () => {
  it.each([
    ["a cold start", gaps([], 0, true), "Данных ещё нет. Для первой загрузки выберите период ниже («Загрузить за период»).", "idle"],
    ["nothing missing", gaps([], 0), "Уже актуально — догружать нечего.", "success"],
  ])("ends without a range on %s", async (_case, answer, line, status) => {
    shell.answer("get_sync_gaps", answer);
    openPage();
    click("🔄 Синхронизировать");
    await waitFor(() => expect(logTexts().at(-1)).toBe(line));
    expect(SyncStore.syncStatus).toBe(status);
    expect(shell.count("sync_data_range")).toBe(0);
    if (status === "success") expect(screen.getByText("Актуально")).toBeTruthy();
  });

  it("loads the ranges in order with options null and stops after a cancelled one", async () => {
    shell.answer("get_sync_gaps", gaps([["2025-01-01", "2025-01-02"], ["2025-01-05", "2025-01-05"]], 3));
    shell.sequence("sync_data_range", ["CANCELLED", "done"]);
    openPage();
    click("🔄 Синхронизировать");
    await waitFor(() => expect(logTexts().at(-1)).toBe("Синхронизация отменена пользователем."));
    expect(logTexts()).toEqual([
      "━━━━━━━━ Синхронизация ━━━━━━━━",
      "Проверяю, какие дни нужно догрузить...",
      "Догружаю 3 пропущенных дня в 2 диапазонах.",
      "Диапазон 1/2: 2025-01-01 — 2025-01-02...",
      "Синхронизация отменена пользователем.",
    ]);
    expect(shell.callsOf("sync_data_range")).toEqual([{ dateFrom: "2025-01-01", dateTo: "2025-01-02", options: null }]);
    expect([SyncStore.syncStatus, SyncStore.activeSyncRange]).toEqual(["cancelled", null]);
    expect(screen.getByText("Синхронизация отменена")).toBeTruthy();
  });

  it("runs every range, then reports a failure of the next one and stops", async () => {
    const ranges: [string, string][] = [["2025-01-01", "2025-01-01"], ["2025-01-03", "2025-01-03"], ["2025-01-05", "2025-01-05"]];
    shell.answer("get_sync_gaps", gaps(ranges, 3));
    shell.sequence("sync_data_range", ["ok", { error: "❌ Не подключен к Wildberries" }]);
    openPage();
    click("🔄 Синхронизировать");
    await waitFor(() => expect(SyncStore.syncStatus).toBe("error"));
    expect(shell.callsOf("sync_data_range").map((body) => (body as { dateFrom: string }).dateFrom)).toEqual([
      "2025-01-01",
      "2025-01-03",
    ]);
    expect(logTexts().at(-1)).toBe("Ошибка: ❌ Не подключен к Wildberries");
    expect(SyncStore.syncMessage).toBe("Ошибка: ❌ Не подключен к Wildberries");
    expect(SyncStore.activeSyncRange).toBeNull();
  });

  it.each([
    [1, "пропущенный день"],
    [11, "пропущенных дней"],
    [21, "пропущенный день"],
    [22, "пропущенных дня"],
  ])("%i missing days read «%s»", async (days, words) => {
    shell.answer("get_sync_gaps", gaps([["2024-01-01", "2024-01-31"]], days));
    openPage();
    click("🔄 Синхронизировать");
    await waitFor(() => expect(logTexts()).toContain(`Догружаю ${days} ${words} в 1 диапазоне.`));
  });

  it("reports a failed gap lookup", async () => {
    shell.fail("get_sync_gaps", "нет базы");
    openPage();
    click("🔄 Синхронизировать");
    await waitFor(() => expect(logTexts().at(-1)).toBe("Ошибка детекта пропусков: нет базы"));
    expect(SyncStore.syncMessage).toBe("Ошибка: нет базы");
  });
});

describe("yesterday alone", () => {
  it("is the local calendar day before today, also just after local midnight in Tokyo", () => {
    const justAfterMidnightInTokyo = new Date("2025-03-05T15:30:00Z");
    inZones(["Asia/Tokyo"], () => expect(localYesterday(justAfterMidnightInTokyo)).toBe("2025-03-05"));
    inZones(["America/New_York"], () => expect(localYesterday(justAfterMidnightInTokyo)).toBe("2025-03-04"));
  });

  it("sends the stored switches, keeps them for the next visit and invites once", async () => {
    shell.answer("sync_data_range", "✅ done");
    openPage();
    fireEvent.click(screen.getByRole("button", { name: /Опции синхронизации/ }));
    fireEvent.click(screen.getByRole("switch", { name: "⚖️ Дозорник" }));
    fireEvent.click(screen.getByRole("switch", { name: "📬 Вестовик" }));
    expect(JSON.parse(localStorage.getItem("sync_options_v1")!)).toEqual({ loadCompliance: true, loadReputation: true });
    expect(screen.getByText("2 вкл")).toBeTruthy();

    click("📅 Только за вчера");
    expect(await screen.findByRole("dialog", { name: "Данные загружены!" })).toBeTruthy();
    const yesterday = localYesterday();
    expect(shell.callsOf("sync_data_range")).toEqual([
      { dateFrom: yesterday, dateTo: yesterday, options: { load_compliance: true, load_reputation: true } },
    ]);
    expect(logTexts().slice(1)).toEqual([`Начало синхронизации за вчера (${yesterday})...`, "Синхронизация успешно завершена!"]);
    expect(shell.callsOf("save_constant")).toEqual([
      { key: "telegram_modal_shown", value: 1, unit: "", description: "Telegram onboarding modal was shown" },
    ]);
    click("Позже");
    expect(screen.queryByRole("dialog")).toBeNull();

    cleanup();
    setSyncStatus("idle");
    shell.answer("get_constants", [{ key: "telegram_modal_shown", value: 1, unit: "", description: "" }]);
    openPage();
    fireEvent.click(screen.getByRole("button", { name: /Опции синхронизации/ }));
    expect((screen.getByRole("switch", { name: "⚖️ Дозорник" }) as HTMLInputElement).checked).toBe(true);
    expect((screen.getByRole("switch", { name: "📬 Вестовик" }) as HTMLInputElement).checked).toBe(true);
    click("📅 Только за вчера");
    await waitFor(() => expect(shell.count("get_constants")).toBe(2));
    await settle();
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(shell.count("save_constant")).toBe(1);
  });

  it("sends the local yesterday just after midnight in Tokyo", async () => {
    const pinned = process.env.TZ;
    process.env.TZ = "Asia/Tokyo";
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2025-03-05T15:30:00Z"));
    try {
      shell.answer("sync_data_range", "CANCELLED");
      openPage();
      click("📅 Только за вчера");
      await waitFor(() => expect(shell.count("sync_data_range")).toBe(1));
      expect(shell.callsOf("sync_data_range")[0]).toMatchObject({ dateFrom: "2025-03-05", dateTo: "2025-03-05" });
    } finally {
      process.env.TZ = pinned;
    }
  });

  it("never invites after a partial run, and invites after the next run that lost nothing", async () => {
    const lost = "Загружено не всё: штрафы и удержания за 2025-01-08";
    shell.answer("sync_data_range", `PARTIAL: ${lost}`);
    openPage();
    click("📅 Только за вчера");
    await waitFor(() => expect(logTexts().at(-1)).toBe(`⚠️ Синхронизация завершена частично. ${lost}`));
    await settle();
    expect(screen.queryByRole("dialog")).toBeNull();
    expect([shell.count("get_constants"), shell.count("save_constant")]).toEqual([0, 0]);

    cleanup();
    setSyncStatus("idle");
    shell.answer("sync_data_range", "OK");
    openPage();
    click("📅 Только за вчера");
    expect(await screen.findByRole("dialog", { name: "Данные загружены!" })).toBeTruthy();
    expect(shell.count("save_constant")).toBe(1);
  });

  it("never invites after a cancelled run, and reads unreadable switches as off", async () => {
    localStorage.setItem("sync_options_v1", "{not json");
    shell.answer("sync_data_range", "CANCELLED");
    openPage();
    click("📅 Только за вчера");
    await waitFor(() => expect(logTexts().at(-1)).toBe("Синхронизация отменена пользователем."));
    await settle();
    expect(shell.callsOf("sync_data_range")[0]).toMatchObject({ options: { load_compliance: false, load_reputation: false } });
    expect(shell.count("get_constants")).toBe(0);
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

describe("a chosen period", () => {
  it("asks for both dates, sends nothing and keeps the log", async () => {
    appendSyncLog("12:00:00 earlier line");
    openPage();
    fireEvent.input(screen.getByLabelText("Начало"), { target: { value: "2025-01-01" } });
    click("Загрузить");
    await settle();
    expect(logTexts()).toEqual(["earlier line", "Укажите обе даты"]);
    expect(shell.count("sync_data_range")).toBe(0);
    expect(SyncStore.syncStatus).toBe("idle");
  });

  it("loads the two dates with options null", async () => {
    const run = shell.hold("sync_data_range");
    openPage();
    fireEvent.input(screen.getByLabelText("Начало"), { target: { value: "2025-01-01" } });
    fireEvent.input(screen.getByLabelText("Окончание"), { target: { value: "2025-01-07" } });
    click("Загрузить");
    await settle();
    expect(shell.callsOf("sync_data_range")).toEqual([{ dateFrom: "2025-01-01", dateTo: "2025-01-07", options: null }]);
    expect(SyncStore.activeSyncRange).toMatchObject({ dateFrom: "2025-01-01", dateTo: "2025-01-07", estimatedSeconds: 330 });
    expect(screen.getByText("Загрузка 2025-01-01 → 2025-01-07")).toBeTruthy();
    expect(screen.getByRole("button", { name: "❌ Отменить" })).toBeTruthy();
    run.release("OK");
    await waitFor(() => expect(logTexts().at(-1)).toBe("Синхронизация за период завершена!"));
  });

  it("disables the starts while running, cancels once while a request is pending, and offers it again a second after", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const run = shell.hold("sync_data_range");
    const cancelling = shell.hold("cancel_sync");
    openPage();
    fireEvent.input(screen.getByLabelText("Начало"), { target: { value: "2025-01-01" } });
    fireEvent.input(screen.getByLabelText("Окончание"), { target: { value: "2025-01-02" } });
    click("Загрузить");
    await settle();
    for (const busy of ["Синхронизация...", "📅 Только за вчера", "Загрузить", "Подключить"]) {
      expect((screen.getByRole("button", { name: busy }) as HTMLButtonElement).disabled).toBe(true);
    }
    click("❌ Отменить");
    const pending = screen.getByRole("button", { name: "Отменяем..." }) as HTMLButtonElement;
    expect(pending.disabled).toBe(true);
    fireEvent.click(pending);
    await settle();
    expect(shell.count("cancel_sync")).toBe(1);
    expect(logTexts().at(-1)).toBe("Запрос отмены синхронизации отправлен. Ожидание остановки на ближайшей точке проверки...");
    cancelling.fail("нет связи");
    await settle();
    expect(logTexts().at(-1)).toBe("Не удалось отменить синхронизацию: нет связи");
    await vi.advanceTimersByTimeAsync(999);
    expect(screen.getByRole("button", { name: "Отменяем..." })).toBeTruthy();
    await vi.advanceTimersByTimeAsync(1);
    expect(screen.getByRole("button", { name: "❌ Отменить" })).toBeTruthy();
    run.release("CANCELLED");
    await settle();
    expect(logTexts().at(-1)).toBe("Синхронизация отменена пользователем.");
  });
});

// The store's poller is not running here, as for a run shorter than its one-second poll: the
// run's own answer ends it.
describe("a run ends with its answer", () => {
  function start(button: string) {
    shell.answer("get_sync_gaps", gaps([["2025-01-01", "2025-01-01"]], 1));
    openPage();
    fireEvent.input(screen.getByLabelText("Начало"), { target: { value: "2025-01-01" } });
    fireEvent.input(screen.getByLabelText("Окончание"), { target: { value: "2025-01-02" } });
    click(button);
  }

  it.each([
    ["📅 Только за вчера", "OK", "success", "Завершена"],
    ["📅 Только за вчера", "CANCELLED", "cancelled", "Отменена"],
    ["Загрузить", "OK", "success", "Завершена"],
    ["Загрузить", "CANCELLED", "cancelled", "Отменена"],
    ["🔄 Синхронизировать", "OK", "success", "Завершена"],
    ["🔄 Синхронизировать", "CANCELLED", "cancelled", "Отменена"],
  ])("%s answered %s: %s at once, the cancel button gone, the starts free again", async (button, answer, status, badge) => {
    const run = shell.hold("sync_data_range");
    start(button);
    await waitFor(() => expect(run.waiting()).toBe(1));
    expect(screen.getByRole("button", { name: "❌ Отменить" })).toBeTruthy();
    const answeredAt = Date.now();
    run.release(answer);
    await waitFor(() => expect(SyncStore.syncStatus).toBe(status));
    expect(screen.getByText(badge)).toBeTruthy();
    expect(screen.queryByRole("button", { name: "❌ Отменить" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Синхронизация..." })).toBeNull();
    expect((screen.getByRole("button", { name: "📅 Только за вчера" }) as HTMLButtonElement).disabled).toBe(false);
    expect(SyncStore.activeSyncRange).toBeNull();
    expect(SyncStore.lastSyncCompletedAt).toBeGreaterThanOrEqual(answeredAt);
  });

  const lost = "Загружено не всё: финансовый отчёт за 2025-01-01; аналитика за 2025-01-02";
  it.each([
    ["📅 Только за вчера", [`⚠️ Синхронизация завершена частично. ${lost}`]],
    ["Загрузить", [`⚠️ Синхронизация за период завершена частично. ${lost}`]],
    ["🔄 Синхронизировать", [`⚠️ Диапазон 1/1 загружен частично. ${lost}`, "⚠️ Инкрементальная синхронизация завершена частично."]],
  ])("%s answered PARTIAL: the badge says so and the log names what was lost", async (button, lines) => {
    shell.answer("sync_data_range", `PARTIAL: ${lost}`);
    start(button);
    await waitFor(() => expect(SyncStore.syncStatus).toBe("partial"));
    const badge = screen.getByText("⚠️ Частично");
    expect(badge.getAttribute("data-status")).toBe("partial");
    expect(logTexts().slice(-lines.length)).toEqual(lines);
    expect(logTexts()).not.toContain("Синхронизация успешно завершена!");
    expect(SyncStore.activeSyncRange).toBeNull();
  });
});

describe("the token", () => {
  const secret = "eyJhbGciOi.secret-token";

  const sku = { nm_id: 1, name: "Кружка" };
  beforeEach(() => setAppStatus(FRESH_STATUS));

  function typeToken() {
    fireEvent.input(screen.getByPlaceholderText("API токен..."), { target: { value: secret } });
    click(SyncStore.status?.wildberries_connected ? "Обновить" : "Подключить");
  }

  it.each([
    ["nothing of a cabinet", FRESH_STATUS, [], false],
    ["synchronised rows", FRESH_STATUS, [sku], true],
    ["a last synchronisation", { ...FRESH_STATUS, last_sync: "2025-01-09 10:00:00" }, [], true],
    ["a seller connected before", { ...FRESH_STATUS, wildberries_connected: true, wb_seller_name: "Мой магазин" }, [], true],
  ])("with %s in the vault, asks about a new cabinet only when there is one", async (_case, status, skus, asked) => {
    setAppStatus(status);
    shell.answer("get_unique_skus", skus);
    shell.answer("refresh_skus", 12);
    openPage();
    await settle();
    typeToken();
    if (asked) {
      expect(await screen.findByRole("dialog", { name: "Токен обновлён" })).toBeTruthy();
      expect(shell.count("refresh_skus")).toBe(0);
      return;
    }
    // The first connection of an empty vault just connects, then loads the articles.
    await waitFor(() => expect(logTexts().at(-1)).toBe("Загружено 12 артикулов"));
    expect(logTexts()).toEqual(["Автоматическая загрузка списка артикулов...", "Загружено 12 артикулов"]);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(shell.count("clear_database")).toBe(0);
  });

  it("asks about a new cabinet; «no» clears nothing and reloads the articles", async () => {
    const logged = [vi.spyOn(console, "error"), vi.spyOn(console, "warn"), vi.spyOn(console, "info"), vi.spyOn(console, "log")];
    shell.answer("get_unique_skus", [sku]);
    shell.answer("refresh_skus", 12);
    openPage();
    await settle();
    typeToken();
    expect(await screen.findByRole("dialog", { name: "Токен обновлён" })).toBeTruthy();
    expect(shell.callsOf("connect_wildberries")).toEqual([{ token: secret }]);
    expect((screen.getByPlaceholderText("API токен...") as HTMLInputElement).value).toBe("");
    click("Нет, тот же кабинет");
    await waitFor(() => expect(logTexts().at(-1)).toBe("Загружено 12 артикулов"));
    expect(logTexts()).toEqual(["Автоматическая загрузка списка артикулов...", "Загружено 12 артикулов"]);
    expect(shell.count("clear_database")).toBe(0);
    expect(shell.count("refresh_skus")).toBe(1);
    const everything = [
      ...SyncStore.syncLogs,
      ...Object.keys(localStorage).map((key) => `${key}=${localStorage.getItem(key)}`),
      ...logged.flatMap((spy) => spy.mock.calls.map((call) => call.map(String).join(" "))),
    ];
    expect(everything.some((text) => text.includes(secret))).toBe(false);
  });

  it("«yes» clears everything first; a failed refresh is logged", async () => {
    setAppStatus({ ...FRESH_STATUS, wildberries_connected: true, wb_seller_name: "Мой магазин" });
    shell.answer("clear_database", "Все данные удалены");
    shell.fail("refresh_skus", "Токен Wildberries не найден");
    openPage();
    typeToken();
    fireEvent.click(await screen.findByRole("button", { name: "Да, это новый кабинет" }));
    await waitFor(() => expect(logTexts().at(-1)).toBe("Ошибка загрузки артикулов: Токен Wildberries не найден"));
    expect(shell.callsOf("clear_database")).toEqual([{ dateFrom: null, dateTo: null }]);
    expect(logTexts()).toEqual([
      "🔄 Очистка данных предыдущего кабинета...",
      "✅ Данные предыдущего кабинета очищены",
      "Автоматическая загрузка списка артикулов...",
      "Ошибка загрузки артикулов: Токен Wildberries не найден",
    ]);
  });

  it("logs a failure in Russian without the token itself and keeps the field", async () => {
    shell.fail("connect_wildberries", `Ошибка загрузки профиля пользователя: нет файла ${secret}`);
    openPage();
    typeToken();
    await waitFor(() => expect(logTexts()).toEqual(["Ошибка загрузки профиля пользователя: нет файла ***"]));
    expect(screen.getByRole("alert", { name: "Ошибка подключения" }).textContent).toBe(
      "Ошибка загрузки профиля пользователя: нет файла ***",
    );
    expect(screen.queryByRole("dialog")).toBeNull();
    expect((screen.getByPlaceholderText("API токен...") as HTMLInputElement).value).toBe(secret);
  });

  it.each([
    ["Ошибка проверки токена: Wildberries не принял токен", "Ошибка проверки токена: Wildberries не принял токен"],
    ["Недействительный токен Wildberries", "Ошибка: Недействительный токен Wildberries"],
  ])("shows the check's failure %j once in the token card and leaves the log to the native line", async (failure, shown) => {
    shell.fail("connect_wildberries", failure);
    openPage();
    typeToken();
    await settle();
    expect(shell.count("connect_wildberries")).toBe(1);
    expect(logTexts()).toEqual([]);
    expect(screen.getAllByRole("alert").map((alert) => alert.textContent)).toEqual([shown]);
  });

  it("clears the card's failure once a token connects", async () => {
    shell.fail("connect_wildberries", "Ошибка проверки токена: Ошибка HTTP 429");
    shell.answer("refresh_skus", 0);
    openPage();
    typeToken();
    await screen.findByRole("alert", { name: "Ошибка подключения" });
    shell.answer("connect_wildberries", true);
    typeToken();
    await waitFor(() => expect(screen.queryByRole("alert", { name: "Ошибка подключения" })).toBeNull());
  });

  it("connects with Enter in the token field, once while the check runs", async () => {
    const held = shell.hold("connect_wildberries");
    openPage();
    const field = screen.getByPlaceholderText("API токен...");
    fireEvent.input(field, { target: { value: secret } });
    fireEvent.submit(field.closest("form")!);
    fireEvent.submit(field.closest("form")!);
    await settle();
    expect(held.waiting()).toBe(1);
    expect(shell.callsOf("connect_wildberries")).toEqual([{ token: secret }]);
  });
});

describe("the token's categories", () => {
  const status = (connected: boolean, missing?: string[]) => ({
    ...FRESH_STATUS,
    wildberries_connected: connected,
    ...(missing ? { wb_missing_categories: missing } : {}),
  });
  afterEach(() => setAppStatus(FRESH_STATUS));

  it("names the categories the cabinet's runs found missing, with the mend", () => {
    setAppStatus(status(true, ["Продвижение", "Финансы"]));
    openPage();
    const notice = screen.getByRole("status", { name: "Категории токена" });
    expect(notice.textContent).toBe(
      "Токен не даёт доступа к категориям: «Продвижение», «Финансы». Их данные не загружаются — создайте " +
        "токен с этими категориями и подключите его заново.",
    );
  });

  it.each([
    ["none are missing", status(true)],
    ["the list is empty", status(true, [])],
    ["the cabinet is not connected", status(false, ["Продвижение"])],
  ])("shows nothing when %s", (_case, shown) => {
    setAppStatus(shown);
    openPage();
    expect(screen.queryByRole("status", { name: "Категории токена" })).toBeNull();
  });
});
