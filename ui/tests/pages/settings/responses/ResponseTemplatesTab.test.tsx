// The automatic-answers tab over the fake shell: its loads, the settings block, the queue and log,
// the rules list and the three editors with the preview.
import { cleanup, fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import styles from "../../../../src/pages/settings/responses/ResponseTemplatesTab.module.css";
import { FakeShell, settle } from "../../../support/fake_shell";
import { openSettingsTab } from "../support";
import { answerLoads, answerQueue, rule, SETTINGS } from "./support";

let shell: FakeShell;
beforeEach(() => {
  shell = new FakeShell();
  answerLoads(shell);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const openTab = () => openSettingsTab("Шаблоны ответов");
const saveButton = () => screen.getByText(/💾 Сохранить|Сохранение…/) as HTMLButtonElement;
const rows = () => screen.getAllByTestId("rule-row");
const dialog = () => screen.getByRole("dialog");

describe("loading and the settings block", () => {
  it("sends its six loads, the log's with its page and the queue's by its counts", async () => {
    await openTab();
    expect(shell.callsOf("list_response_audit")).toEqual([{ limit: 200, offset: 0 }]);
    expect(shell.count("count_response_queue")).toBe(1);
    expect(shell.count("list_response_queue_page")).toBe(0);
    for (const command of ["get_response_settings", "get_response_rules", "get_response_template_groups", "get_response_templates"]) {
      expect(shell.count(command)).toBe(1);
    }
    expect(screen.getByText("7").closest("span")?.textContent).toBe("Сегодня отправлено: 7 / reset в 2026-12-15");
  });

  it("warns while the switch is newly on, and switching back leaves nothing to save", async () => {
    await openTab();
    const master = screen.getByLabelText(/Master switch/);
    expect(saveButton().disabled).toBe(true);
    fireEvent.click(master);
    expect(screen.getByText("⚠️ Включается автоматическая отправка. Перепроверьте шаблоны и правила перед сохранением.")).toBeTruthy();
    expect(saveButton().disabled).toBe(false);
    fireEvent.click(master);
    expect(screen.queryByText(/Включается автоматическая отправка/)).toBeNull();
    expect(saveButton().disabled).toBe(true);
  });

  it.each([
    ["0", "1"],
    ["", "1"],
    ["75", "60"],
    ["2.6", "3"],
  ])("the delay %j becomes %s", async (typed, shown) => {
    await openTab();
    const delay = screen.getByLabelText(/Задержка перед отправкой/) as HTMLInputElement;
    fireEvent.input(delay, { target: { value: typed } });
    expect(delay.value).toBe(shown);
  });

  it("saves the whole record with a fresh time, shows «✓ Сохранено» for 1.5 s, and a failure until the next save", async () => {
    await openTab();
    vi.useFakeTimers({ shouldAdvanceTime: true });
    fireEvent.input(screen.getByLabelText(/Дневной лимит отправок/), { target: { value: "300" } });
    const before = Date.now();
    fireEvent.click(saveButton());
    expect(await screen.findByText("✓ Сохранено")).toBeTruthy();
    const [{ settings }] = shell.callsOf("save_response_settings") as { settings: typeof SETTINGS }[];
    expect(settings).toEqual({ ...SETTINGS, daily_auto_send_cap: 200, updated_at: settings.updated_at });
    expect(Date.parse(settings.updated_at)).toBeGreaterThanOrEqual(before - 1000);
    expect(settings.updated_at).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    vi.advanceTimersByTime(1600);
    await waitFor(() => expect(screen.queryByText("✓ Сохранено")).toBeNull());

    shell.fail("save_response_settings", "database is locked");
    fireEvent.input(screen.getByLabelText(/Дневной лимит отправок/), { target: { value: "20" } });
    fireEvent.click(saveButton());
    expect(await screen.findByText("Ошибка: database is locked")).toBeTruthy();
    vi.advanceTimersByTime(5000);
    expect(screen.getByText("Ошибка: database is locked")).toBeTruthy();
  });
});

describe("queue and log", () => {
  const entry = (id: number, status: string, created_at: string) => ({
    id,
    review_id: `R${id}`,
    rule_id: 1,
    template_id: 1,
    rendered_text: `Ответ ${id}`,
    scheduled_at: created_at,
    status,
    sent_at: null,
    error: status === "failed" ? "HTTP 429" : null,
    seller_id: 1,
    created_at,
  });

  it("lists pending, failed, sent, and sends or cancels a pending entry after its question", async () => {
    answerLoads(shell);
    answerQueue(shell, [entry(1, "sent", "2026-12-15T10:00:00Z"), entry(2, "pending", "2026-12-15T09:00:00Z"), entry(3, "failed", "2026-12-15T11:00:00Z")]);
    const confirm = vi.spyOn(window, "confirm").mockReturnValueOnce(false).mockReturnValue(true);
    await openTab();
    const queue = screen.getAllByTestId("queue-row");
    expect(queue.map((row) => row.querySelector("span")?.textContent)).toEqual(["В очереди", "Ошибка", "Отправлено"]);
    expect(queue[1].textContent).toContain("err: HTTP 429");
    fireEvent.click(within(queue[0]).getByText("⚡ Сейчас"));
    expect(shell.count("send_queue_entry_now")).toBe(0);
    fireEvent.click(within(queue[0]).getByText("⚡ Сейчас"));
    await settle();
    expect(confirm.mock.calls.map(([question]) => question)).toEqual(["Отправить сейчас, минуя задержку?", "Отправить сейчас, минуя задержку?"]);
    expect(shell.callsOf("send_queue_entry_now")).toEqual([{ id: 2 }]);
    fireEvent.click(within(screen.getAllByTestId("queue-row")[0]).getByText("✖ Отменить"));
    await settle();
    expect(confirm).toHaveBeenLastCalledWith("Отменить отправку этого ответа?");
    expect(shell.callsOf("cancel_response_queue_entry")).toEqual([{ id: 2 }]);
    expect(shell.count("count_response_queue")).toBe(3);
    expect(shell.callsOf("list_response_queue_page").slice(0, 3)).toEqual([
      { status: "pending", offset: 0, limit: 1 },
      { status: "failed", offset: 0, limit: 1 },
      { status: "sent", offset: 0, limit: 1 },
    ]);
  });

  it("draws the queue 50 a page, the next page going on from the pending entries into the sent ones", async () => {
    const at = (minute: number) => `2026-12-15T${String(10 + Math.floor(minute / 60)).padStart(2, "0")}:${String(minute % 60).padStart(2, "0")}:00Z`;
    answerQueue(shell, [
      ...Array.from({ length: 70 }, (_, i) => entry(i + 1, "pending", at(i))),
      ...Array.from({ length: 50 }, (_, i) => entry(i + 101, "sent", at(i))),
    ]);
    await openTab();
    const badges = () => screen.getAllByTestId("queue-row").map((row) => row.querySelector("span")?.textContent);
    expect(badges()).toEqual(Array(50).fill("В очереди"));
    expect(screen.getAllByTestId("queue-row")[0].textContent).toContain("R70");
    expect(screen.getByText("Страница 1 / 3")).toBeTruthy();
    fireEvent.click(screen.getByText("Вперёд »"));
    await waitFor(() => expect(screen.getByText("Страница 2 / 3")).toBeTruthy());
    expect(badges()).toEqual([...Array(20).fill("В очереди"), ...Array(30).fill("Отправлено")]);
    expect(shell.callsOf("list_response_queue_page").slice(-2)).toEqual([
      { status: "pending", offset: 50, limit: 20 },
      { status: "sent", offset: 0, limit: 30 },
    ]);
    fireEvent.click(screen.getByText("Вперёд »"));
    await waitFor(() => expect(badges()).toEqual(Array(20).fill("Отправлено")));
    expect(screen.getAllByTestId("queue-row").at(-1)!.textContent).toContain("R101");
  });

  it("says an empty queue is normal, cuts long review ids and shows unknown actions raw", async () => {
    answerLoads(shell, {
      list_response_audit: [
        { id: 1, review_id: "ABCDEFGHIJKLMNOPQRST", rule_id: 1, template_id: 1, action: "edited", final_text: null, actor: "user", seller_id: 1, created_at: "2026-12-15T09:00:00Z" },
        { id: 2, review_id: "short", rule_id: 1, template_id: 1, action: "reassigned", final_text: "Спасибо!", actor: "system", seller_id: 1, created_at: "2026-12-15T08:00:00Z" },
      ],
    });
    await openTab();
    expect(screen.getByText("Очередь пуста. Это нормально пока master switch выключен.")).toBeTruthy();
    const [first, second] = screen.getAllByRole("row").slice(1);
    expect(within(first).getByText("ABCDEFGHIJK…")).toBeTruthy();
    expect(within(first).getByText("user")).toBeTruthy();
    expect(within(first).getByText("—")).toBeTruthy();
    expect(within(second).getByText("reassigned").className.trim()).toBe(styles.actionBadge);
  });
});

describe("rules", () => {
  it("lists by priority, and «▼» on the first sends the ids in the order of priorities 2, 1, 3", async () => {
    await openTab();
    expect(rows().map((row) => row.querySelector("[class*=priorityNumber]")?.textContent)).toEqual(["1", "2", "3"]);
    expect(within(rows()[0]).getByTitle("Переместить вверх")).toHaveProperty("disabled", true);
    expect(within(rows()[1]).getByText("→ группа: (удалена id=7)")).toBeTruthy();
    fireEvent.click(within(rows()[0]).getByTitle("Переместить вниз"));
    await settle();
    expect(shell.callsOf("reorder_response_rules")).toEqual([{ ids: [12, 11, 10] }]);
    expect(shell.count("get_response_rules")).toBe(2);
  });

  it("creates a new rule after the others; a blank name cannot be saved and emptied fields go as null", async () => {
    await openTab();
    fireEvent.click(screen.getByText("+ Новое правило"));
    const create = within(dialog()).getByText("Создать правило") as HTMLButtonElement;
    expect(create.disabled).toBe(true);
    fireEvent.input(within(dialog()).getByPlaceholderText("например: 5★ с фото"), { target: { value: "5★ с фото" } });
    const regex = within(dialog()).getByPlaceholderText("(?i)spam|купи у нас");
    fireEvent.input(regex, { target: { value: "спам" } });
    fireEvent.input(regex, { target: { value: "" } });
    fireEvent.click(create);
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    const [{ rule: saved }] = shell.callsOf("save_response_rule") as { rule: Record<string, unknown> }[];
    expect(saved).toMatchObject({ id: 0, name: "5★ с фото", priority: 4, action: "suggest", seller_id: 1, text_regex: null, enabled: true });
    expect(saved.created_at).toBe(saved.updated_at);
    expect(shell.count("get_response_rules")).toBe(2);
  });

  it("hides the group for «Только вручную» but keeps it in the saved rule, and shows a failed save in its banner", async () => {
    shell.sequence("save_response_rule", [{ error: "UNIQUE constraint failed" }, 11]);
    await openTab();
    fireEvent.click(within(rows()[0]).getByText("✏️ Изменить"));
    expect(within(dialog()).getByText("Правило #11")).toBeTruthy();
    expect(within(dialog()).getByLabelText("Группа шаблонов")).toBeTruthy();
    fireEvent.change(within(dialog()).getByLabelText(/^Действие/), { target: { value: "manual" } });
    expect(within(dialog()).queryByLabelText("Группа шаблонов")).toBeNull();
    expect(within(dialog()).getByText("Не предлагать шаблон — отображать «manual» в drill-down")).toBeTruthy();
    fireEvent.click(within(dialog()).getByText("Сохранить изменения"));
    expect(await within(dialog()).findByText("Ошибка: UNIQUE constraint failed")).toBeTruthy();
    fireEvent.click(within(dialog()).getByText("Сохранить изменения"));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    const saved = (shell.callsOf("save_response_rule") as { rule: Record<string, unknown> }[])[1].rule;
    expect(saved).toMatchObject({ id: 11, action: "manual", template_group_id: 1, created_at: "2026-12-01T00:00:00Z" });
    expect(saved.updated_at).not.toBe("2026-12-01T00:00:00Z");
  });

  it("refuses a name past its limit where it is typed and shows a pattern the native side refuses in one sentence", async () => {
    const refusal = "Регулярное выражение не компилируется: нет закрывающей скобки ), в конце выражения";
    shell.fail("save_response_rule", refusal);
    await openTab();
    fireEvent.click(screen.getByText("+ Новое правило"));
    const name = within(dialog()).getByPlaceholderText("например: 5★ с фото") as HTMLInputElement;
    fireEvent.input(name, { target: { value: "я".repeat(10_000) } });
    expect(within(dialog()).getByRole("alert").textContent).toBe("Название правила длиннее 100 символов (сейчас 10000).");
    expect(name.value).toHaveLength(10_000);
    expect((within(dialog()).getByText("Создать правило") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.input(name, { target: { value: "💚".repeat(100) } });
    expect(within(dialog()).queryByRole("alert")).toBeNull();
    fireEvent.input(name, { target: { value: "Спам" } });
    fireEvent.input(within(dialog()).getByPlaceholderText("(?i)spam|купи у нас"), { target: { value: "((((((((((" } });
    fireEvent.click(within(dialog()).getByText("Создать правило"));
    expect(await within(dialog()).findByText(`Ошибка: ${refusal}`)).toBeTruthy();
    expect(shell.callsOf("save_response_rule")).toHaveLength(1);
    fireEvent.click(screen.getByLabelText("Закрыть"));
    fireEvent.click(screen.getByText("+ Новая группа"));
    fireEvent.input(within(dialog()).getByPlaceholderText("например: thanks_5_short"), { target: { value: "x".repeat(101) } });
    expect(within(dialog()).getByRole("alert").textContent).toBe("Название группы длиннее 100 символов (сейчас 101).");
    expect((within(dialog()).getByText("Сохранить") as HTMLButtonElement).disabled).toBe(true);
  });

  it("refuses a «JSON массив» field that does not read as its list under the field, and saves once it does", async () => {
    await openTab();
    fireEvent.click(screen.getByText("+ Новое правило"));
    fireEvent.input(within(dialog()).getByPlaceholderText("например: 5★ с фото"), { target: { value: "По SKU" } });
    const skus = within(dialog()).getByPlaceholderText("[12345, 67890]");
    const create = within(dialog()).getByText("Создать правило") as HTMLButtonElement;
    fireEvent.input(skus, { target: { value: "12345, 67890" } });
    expect(within(dialog()).getByRole("alert").textContent).toBe(
      "Это не JSON: нужен список целых чисел в квадратных скобках, например [12345, 67890].",
    );
    expect(skus.getAttribute("aria-invalid")).toBe("true");
    expect(create.disabled).toBe(true);
    fireEvent.input(skus, { target: { value: "[12345, 67890]" } });
    expect(within(dialog()).queryByRole("alert")).toBeNull();
    fireEvent.click(create);
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect((shell.callsOf("save_response_rule")[0] as { rule: { nm_id_filter_json: string } }).rule.nm_id_filter_json).toBe("[12345, 67890]");
  });

  it("closes the editor on the backdrop or «✕», not on a click inside", async () => {
    await openTab();
    fireEvent.click(screen.getByText("+ Новое правило"));
    fireEvent.click(within(dialog()).getByText("Условия (AND)"));
    expect(screen.getByRole("dialog")).toBeTruthy();
    fireEvent.click(screen.getByTestId("modal-overlay"));
    expect(screen.queryByRole("dialog")).toBeNull();
    fireEvent.click(screen.getByText("+ Новое правило"));
    fireEvent.click(screen.getByLabelText("Закрыть"));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("switches a rule by saving it with only its flag changed", async () => {
    await openTab();
    fireEvent.click(within(rows()[2]).getByLabelText("Вкл."));
    await settle();
    expect(shell.callsOf("save_response_rule")).toEqual([{ rule: { ...rule(10, 3), enabled: false } }]);
  });
});

describe("groups and variants", () => {
  const card = (name: string) => screen.getAllByTestId("group-card").find((candidate) => candidate.textContent?.includes(name))!;

  it("counts the variants, folds open, and deletes a group after its question, reloading groups and variants", async () => {
    vi.spyOn(window, "confirm").mockReturnValue(true);
    await openTab();
    expect(within(card("thanks_5")).getByText("2 варианта")).toBeTruthy();
    expect(screen.queryByText("Благодарим!")).toBeNull();
    fireEvent.click(within(card("thanks_5")).getByText("thanks_5"));
    expect(screen.getByText("Благодарим!")).toBeTruthy();
    fireEvent.click(within(card("sorry_low")).getByTitle("Удалить группу"));
    await settle();
    expect(window.confirm).toHaveBeenCalledWith(
      "Удалить группу шаблонов? Все варианты внутри тоже удалятся. Правила, ссылающиеся на эту группу, получат пустой template_group_id.",
    );
    expect(shell.callsOf("delete_response_template_group")).toEqual([{ id: 2 }]);
    expect([shell.count("get_response_template_groups"), shell.count("get_response_templates")]).toEqual([2, 2]);
    expect(screen.getByText("Благодарим!")).toBeTruthy();
  });

  it("counts a variant in code points: «💚» cannot be saved, 5 000 characters can", async () => {
    await openTab();
    fireEvent.click(within(card("thanks_5")).getByText("thanks_5"));
    fireEvent.click(within(card("thanks_5")).getByText("+ Добавить вариант"));
    const text = within(dialog()).getByPlaceholderText("Спасибо, {userName}! Рады, что вам понравилось 💚");
    const create = within(dialog()).getByText("Создать вариант") as HTMLButtonElement;
    fireEvent.input(text, { target: { value: "💚" } });
    expect(within(dialog()).getByText("1 / 5000 символов")).toBeTruthy();
    expect(create.disabled).toBe(true);
    fireEvent.input(text, { target: { value: "я".repeat(5000) } });
    expect(within(dialog()).getByText("5000 / 5000 символов")).toBeTruthy();
    expect(create.disabled).toBe(false);
    fireEvent.input(text, { target: { value: "я".repeat(5001) } });
    expect(create.disabled).toBe(true);
  });

  it("previews a variant against the first review and names the rule the review falls under", async () => {
    answerLoads(shell, {
      get_response_rules: [rule(20, 1, { name: "Спам", action: "complain", text_regex: "(?i)КУПИ" }), rule(21, 2, { name: "Пятёрки", rating_min: 5 })],
    });
    shell.answer("list_reviews", [
      { id: "R1", rating: 5, user_name: "анна", text: "Купите тут дешевле" },
      { id: "R2", rating: 3, user_name: "олег", text: "Нормально" },
    ]);
    shell.answer("preview_template", { rendered: "Спасибо, Анна!", error: null, char_count: 14, review_id: "R1", matching_rule: {} });
    await openTab();
    fireEvent.click(within(card("thanks_5")).getByText("thanks_5"));
    fireEvent.click(within(card("thanks_5")).getByText("+ Добавить вариант"));
    await settle();
    expect(shell.callsOf("list_reviews")).toEqual([{ filter: { limit: 50, offset: 0 } }]);
    const samples = within(dialog()).getByLabelText("Отзыв для предпросмотра") as HTMLSelectElement;
    expect(samples.selectedOptions[0].textContent).toBe("5★ Анна · Купите тут дешевле");
    const check = within(dialog()).getByText("🔎 Проверить") as HTMLButtonElement;
    expect(check.disabled).toBe(true);
    fireEvent.input(within(dialog()).getByPlaceholderText(/Спасибо, \{userName\}/), { target: { value: "Спасибо, {userName}!" } });
    fireEvent.click(check);
    expect(await within(dialog()).findByText("Будет отправлено покупателю:")).toBeTruthy();
    expect(shell.callsOf("preview_template")).toEqual([{ template: "Спасибо, {userName}!", reviewId: "R1" }]);
    expect(within(dialog()).getByText("Спасибо, Анна!")).toBeTruthy();
    expect(within(dialog()).getByText("Подходит правило: Спам (Пожаловаться в WB)")).toBeTruthy();

    fireEvent.change(samples, { target: { value: "R2" } });
    fireEvent.click(check);
    expect(await within(dialog()).findByText("⚠️ Ни одно правило не подходит — отзыв пойдёт в manual")).toBeTruthy();

    shell.answer("preview_template", { rendered: null, error: "unknown token {foo}", char_count: null, review_id: "R2", matching_rule: {} });
    fireEvent.click(check);
    expect(await within(dialog()).findByText("Ошибка рендеринга: unknown token {foo}")).toBeTruthy();
  });
});
