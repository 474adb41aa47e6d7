// The reputation tab over the fake shell: its loads for the period, the debounced search, the
// photo filter and the pages of the list, the sync banners, the one-star notice, the deep link to a review and its
// details after an answer.
import { cleanup, fireEvent, render, screen, waitFor } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import ReputationTab from "../../../../src/pages/monitoring/reputation/ReputationTab";
import { ok } from "../../../api/fake_transport";
import { FakeShell, settle } from "../../../support/fake_shell";

let shell: FakeShell;
beforeEach(() => {
  shell = new FakeShell();
  vi.spyOn(console, "error").mockImplementation(() => {});
  for (const command of ["get_reputation_overview", "get_reviews_summary", "get_product_health", "get_reputation_insights", "get_review_backlog", "get_response_settings"])
    shell.answer(command, null);
  for (const command of ["get_rating_trend", "list_reviews", "list_questions", "count_response_queue", "get_response_rules", "get_response_template_groups"])
    shell.answer(command, []);
  shell.answer("count_reviews", 0);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const review = (id: string, extra: Record<string, unknown> = {}) => ({
  id, nm_id: 77, rating: 5, text: "ок", created_date: "2025-03-10T10:00:00Z", answer_state: "none", photo_links_json: "[]", ...extra,
});
const lastFilter = () => (shell.callsOf("list_reviews").at(-1) as { filter: Record<string, unknown> }).filter;

async function renderTab(props: Partial<Parameters<typeof ReputationTab>[0]> = {}) {
  const onCloseDrillDown = vi.fn();
  render(() => <ReputationTab onCloseDrillDown={onCloseDrillDown} {...props} />);
  await settle();
  return onCloseDrillDown;
}

function setPeriod(from: string, to: string) {
  fireEvent.input(screen.getByLabelText("Период: с"), { target: { value: from } });
  fireEvent.input(screen.getByLabelText("Период: по"), { target: { value: to } });
}

describe("loads", () => {
  it("sends the period as whole days to every period command and the list filter", async () => {
    await renderTab({ initialSubTab: "list" });
    setPeriod("2025-03-01", "2025-03-31");
    await settle();
    const bounds = { dateFrom: "2025-03-01T00:00:00Z", dateTo: "2025-03-31T23:59:59Z" };
    for (const command of ["get_reviews_summary", "get_product_health", "get_rating_trend"])
      expect(shell.callsOf(command).at(-1)).toEqual(bounds);
    // The insights draw in their own sub-tab only; they are read when it shows.
    expect(shell.count("get_reputation_insights")).toBe(0);
    fireEvent.click(screen.getByRole("tab", { name: /Инсайты/ }));
    await settle();
    expect(shell.callsOf("get_reputation_insights")).toEqual([bounds]);
    expect(lastFilter()).toEqual({
      date_from: bounds.dateFrom, date_to: bounds.dateTo, rating: null, is_answered: null, nm_id: null, search_text: null, limit: 200,
      rating_max: null, has_photo: null,
    });
    expect(shell.callsOf("count_reviews").at(-1)).toEqual({ filter: lastFilter() });
    expect(shell.callsOf("list_questions")[0]).toEqual({ filter: { is_answered: null, limit: 200 } });
    expect(shell.count("count_response_queue")).toBe(1);
  });

  it("reads the insights once for a period while their sub-tab shows, and again for a new period", async () => {
    await renderTab();
    fireEvent.click(screen.getByRole("tab", { name: /Инсайты/ }));
    await settle();
    expect(shell.count("get_reputation_insights")).toBe(1);
    fireEvent.click(screen.getByRole("tab", { name: /Распределение/ }));
    fireEvent.click(screen.getByRole("tab", { name: /Инсайты/ }));
    await settle();
    expect(shell.count("get_reputation_insights")).toBe(1);
    setPeriod("2025-03-01", "2025-03-31");
    await settle();
    expect(shell.callsOf("get_reputation_insights").at(-1)).toEqual({ dateFrom: "2025-03-01T00:00:00Z", dateTo: "2025-03-31T23:59:59Z" });
  });

  it("counts the pending answers among the queue's statuses", async () => {
    shell.answer("count_response_queue", [{ status: "pending", count: 7000 }, { status: "sent", count: 3 }]);
    await renderTab();
    expect(screen.getByText(/^в очереди/).textContent).toMatch(/^в очереди 7\s000 ·/);
  });

  it("searches 350 ms after the last keystroke, trimmed, and null when cleared", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    await renderTab({ initialSubTab: "list" });
    const field = screen.getByPlaceholderText("Например: размер, цвет, имя покупателя…");
    const calls = () => shell.count("list_reviews");
    const before = calls();
    fireEvent.input(field, { target: { value: "раз" } });
    vi.advanceTimersByTime(300);
    fireEvent.input(field, { target: { value: "размер " } });
    vi.advanceTimersByTime(300);
    await settle();
    expect(calls()).toBe(before);
    vi.advanceTimersByTime(50);
    await settle();
    expect(calls()).toBe(before + 1);
    expect(lastFilter().search_text).toBe("размер");
    fireEvent.input(field, { target: { value: "" } });
    vi.advanceTimersByTime(350);
    await settle();
    expect(lastFilter().search_text).toBeNull();
  });

  describe("over 500 reviews of which 120 have photos", () => {
    const PHOTO = '[{"fullSize":"https://x/f.jpg","miniSize":"https://x/m.jpg"}]';
    const stored = Array.from({ length: 500 }, (_, i) =>
      review(`R${String(499 - i).padStart(3, "0")}`, { photo_links_json: i % 25 < 6 ? PHOTO : "[]" }),
    );
    // The native list and count: the filter's rows in their order, a page after its `after` row.
    const kept = (filter: Record<string, any>) => stored.filter((row) => filter.has_photo == null || (row.photo_links_json === PHOTO) === filter.has_photo);
    beforeEach(() => {
      shell.transport.answer("count_reviews", (body) => ok(kept((body as { filter: Record<string, any> }).filter).length));
      shell.transport.answer("list_reviews", (body) => {
        const { filter } = body as { filter: Record<string, any> };
        const rows = kept(filter);
        const start = filter.after ? rows.findIndex((row) => row.id === filter.after.id) + 1 : 0;
        return ok(rows.slice(start, start + filter.limit));
      });
    });
    const shownIds = () => Array.from(document.querySelectorAll("tbody tr")).length;

    it("«Только с фото» asks the list for them and shows every one of the 120", async () => {
      await renderTab({ initialSubTab: "list" });
      expect(screen.getByText("Показано: 1–200 из 500 отзывов")).toBeTruthy();
      fireEvent.click(screen.getByLabelText("Только с фото"));
      await waitFor(() => expect(screen.getByText("Показано: 120 отзывов")).toBeTruthy());
      expect(shownIds()).toBe(120);
      expect(lastFilter().has_photo).toBe(true);
      expect(screen.getByRole("tab", { name: /Список отзывов/ }).textContent).toContain("120");
      expect(screen.queryByText("Вперёд »")).toBeNull();
    });

    it("reaches every review by its pages and goes back", async () => {
      await renderTab({ initialSubTab: "list" });
      const seen = new Set<string>();
      for (const [place, page] of [["1–200", 1], ["201–400", 2], ["401–500", 3]] as const) {
        await waitFor(() => expect(screen.getByText(`Показано: ${place} из 500 отзывов`)).toBeTruthy());
        expect(screen.getByText(`Страница ${page} / 3`)).toBeTruthy();
        expect(shownIds()).toBe(page < 3 ? 200 : 100);
        lastListed().forEach((id) => seen.add(id));
        if (page < 3) fireEvent.click(screen.getByText("Вперёд »"));
      }
      expect(seen.size).toBe(500);
      fireEvent.click(screen.getByText("« Назад"));
      await waitFor(() => expect(screen.getByText("Показано: 201–400 из 500 отзывов")).toBeTruthy());
    });

    // The ids of the last page the tab asked, as the fake native side answered it.
    const lastListed = () => {
      const filter = lastFilter() as Record<string, any>;
      const rows = kept(filter);
      const start = filter.after ? rows.findIndex((row) => row.id === filter.after.id) + 1 : 0;
      return rows.slice(start, start + filter.limit).map((row) => row.id);
    };
  });
});

describe("sync", () => {
  const counts = { reviews_unanswered: { fetched: 5 }, reviews_answered: { fetched: 7 }, questions_unanswered: { fetched: 1 }, questions_answered: { fetched: 2 } };
  const button = () => screen.getByTitle("Загрузить отзывы и вопросы с WB. ~10-15 секунд.") as HTMLButtonElement;

  it("runs once however often it is clicked and shows the result", async () => {
    await renderTab();
    const held = shell.hold("sync_reputation_now");
    fireEvent.click(button());
    fireEvent.click(button());
    await settle();
    expect(held.waiting()).toBe(1);
    expect(button().textContent).toBe("⏳ Синхронизация...");
    held.release({ ...counts, elapsed_ms: 8_000, notifications_created: 2, notifications_critical_created: 1, warnings: [] });
    await waitFor(() =>
      expect(screen.getByText("✅ Синхронизация завершена за 8,0с. Загружено 12 отзывов, 3 вопроса. Создано 2 нотификации (1 критичная).")).toBeTruthy(),
    );
  });

  it("shows warnings with their details, and errors", async () => {
    await renderTab();
    shell.sequence("sync_reputation_now", [{ ...counts, elapsed_ms: 8_000, warnings: ["первое", "второе"] }, { error: "нет токена" }]);
    fireEvent.click(button());
    await waitFor(() => expect(screen.getByText("⚠️ Синхронизация завершена за 8,0с с 2 предупреждениями.")).toBeTruthy());
    expect(screen.getByText("Подробнее")).toBeTruthy();
    expect(document.querySelectorAll("details li")).toHaveLength(2);
    fireEvent.click(button());
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("❌ Ошибка синхронизации: нет токена"));
  });
});

describe("one-star notice and deep link", () => {
  it("counts the backlog's unanswered 1★", async () => {
    shell.answer("get_reputation_overview", { unanswered_reviews: 9, unanswered_questions: 0, local_total_reviews: 0 });
    shell.answer("get_review_backlog", { by_rating: [21, 0, 0, 0, 0] });
    await renderTab();
    expect(screen.getByRole("alert").textContent).toContain("21 неотвеченный 1★ отзыв.");
  });

  // The store as the native list reads it: the backlog counts unanswered reviews of any date, the
  // controls beside its counts list the very reviews they count.
  describe("each backlog counter's control lists what it counts", () => {
    const stored = [
      review("old1", { rating: 1, created_date: "2023-05-01T10:00:00Z" }),
      review("old2", { rating: 2, created_date: "2023-06-01T10:00:00Z" }),
      review("new4", { rating: 4 }),
      review("new5", { rating: 5, answer_state: "wbRu" }),
    ];
    const listed = (filter: Record<string, any>) =>
      stored.filter(
        (row) =>
          (filter.date_from == null || row.created_date >= filter.date_from) &&
          (filter.date_to == null || row.created_date <= filter.date_to) &&
          (filter.rating == null || row.rating === filter.rating) &&
          (filter.rating_max == null || row.rating <= filter.rating_max) &&
          (filter.is_answered == null || (row.answer_state !== "none") === filter.is_answered),
      );

    beforeEach(() => {
      vi.useFakeTimers({ toFake: ["Date"], now: new Date("2025-03-20T12:00:00Z") });
      shell.transport.answer("list_reviews", (body) => ok(listed((body as { filter: Record<string, any> }).filter)));
      shell.answer("get_reputation_overview", { unanswered_reviews: 3, unanswered_questions: 0, local_total_reviews: 4 });
      shell.answer("get_review_backlog", { total_unanswered: 3, by_rating: [1, 1, 0, 1, 0] });
    });

    it.each([
      ["«Показать» of the one-star notice", () => fireEvent.click(screen.getByText("Показать")), ["old1"]],
      ["«Открыть» of «≤3★ — требуют человека»", () => fireEvent.click(screen.getByRole("button", { name: "Открыть" })), ["old1", "old2"]],
    ])("%s", async (_control, press, ids: string[]) => {
      await renderTab();
      press();
      await waitFor(() => expect(document.querySelectorAll("tbody tr")).toHaveLength(ids.length));
      expect(listed(lastFilter()).map((row) => row.id)).toEqual(ids);
      expect(lastFilter()).toMatchObject({ date_from: null, date_to: null, is_answered: false });
      expect(screen.getByText(/Неотвеченные за всё время/)).toBeTruthy();
      // Taking the scope away lists the period again.
      fireEvent.click(screen.getAllByText("✕ снять").at(-1)!);
      await settle();
      expect(lastFilter().date_from).toBe("2024-12-20T00:00:00Z");
    });
  });

  it("opens the named review in the list and reports its closing", async () => {
    shell.answer("get_review_details", review("R", { product_name: "Платье" }));
    const onClose = await renderTab({ initialReviewId: "R" });
    expect(shell.callsOf("get_review_details")).toEqual([{ id: "R" }]);
    expect(screen.getByRole("tab", { name: /Список отзывов/ }).getAttribute("aria-selected")).toBe("true");
    await waitFor(() => expect(screen.getByRole("dialog")).toBeTruthy());
    fireEvent.click(screen.getAllByRole("button", { name: "Закрыть" })[0]);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("shows the open review as stored once its answer was sent, not as it was opened", async () => {
    shell.answer("get_response_rules", [{ id: 3, name: "Спасибо", priority: 1, enabled: true, action: "suggest", template_group_id: 9 }]);
    shell.answer("get_response_template_groups", [{ id: 9, name: "thanks" }]);
    shell.answer("list_response_templates_for_group", [{ id: 1, text: "Спасибо за отзыв" }]);
    shell.answer("preview_template", { rendered: "Спасибо за отзыв", error: null });
    shell.answer("get_review_details", review("R"));
    await renderTab({ initialReviewId: "R" });
    const dialog = await screen.findByRole("dialog");
    expect(dialog.textContent).toContain("Не отвечен");
    await waitFor(() => expect((screen.getByLabelText("Текст ответа") as HTMLTextAreaElement).value).toBe("Спасибо за отзыв"));
    shell.answer("send_review_answer", { sent: true, error: null });
    const answered = review("R", { answer_state: "wbRu", answer_text: "Спасибо за отзыв", answer_create_date: "2025-03-11T09:00:00Z" });
    shell.answer("get_review_details", answered);
    shell.answer("list_reviews", [answered]);
    fireEvent.click(screen.getByText("✓ Отправить"));
    await waitFor(() => expect(shell.callsOf("get_review_details")).toHaveLength(2), { timeout: 2000 });
    await waitFor(() => expect(screen.getByRole("dialog").textContent).toContain("✅ Отвечен"));
    expect(screen.getByRole("dialog").textContent).not.toContain("Не отвечен");
    expect(screen.queryByText("✓ Отправить")).toBeNull();
  });
});
