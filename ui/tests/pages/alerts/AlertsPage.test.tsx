// The alerts page over the fake shell: its loads and filters, marking entries read, opening their
// sources, hiding them, and a failed load.
import { cleanup, fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import AlertsPage from "../../../src/pages/alerts/AlertsPage";
import { FakeShell, settle } from "../../support/fake_shell";
import { currentAddress, renderPageAt } from "../../support/render_app";

let shell: FakeShell;

beforeEach(() => {
  shell = new FakeShell();
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

let nextId = 1;
function alert(
  fields: Partial<{ severity: string; read_at: string | null; source_table: string; source_id: string; type: string; title: string; action_url: string | null }>,
) {
  return {
    id: nextId++,
    type: "penalty",
    severity: "warning",
    source_table: "wb_penalties",
    source_id: "1",
    title: "Штраф",
    body: "Текст",
    action_url: null,
    created_at: new Date().toISOString(),
    read_at: null,
    ...fields,
  };
}

const rows = () => screen.queryAllByRole("listitem");

async function openPage(list: unknown[]) {
  shell.answer("notifications_list", list);
  const loads = shell.count("notifications_list");
  renderPageAt("/alerts", AlertsPage);
  await waitFor(() => expect(shell.count("notifications_list")).toBe(loads + 1));
  await settle();
}

describe("AlertsPage", () => {
  it("loads 200 entries, and only the unread once that box is ticked", async () => {
    await openPage([alert({ read_at: "2025-01-01T00:00:00Z" }), alert({})]);
    expect(shell.callsOf("notifications_list")).toEqual([{ unreadOnly: false, limit: 200, offset: 0 }]);
    fireEvent.click(screen.getByLabelText("Только непрочитанные (1)"));
    await waitFor(() => expect(shell.count("notifications_list")).toBe(2));
    expect(shell.callsOf("notifications_list")[1]).toEqual({ unreadOnly: true, limit: 200, offset: 0 });
  });

  it("counts the loaded list in the chips and filters it by severity", async () => {
    await openPage([alert({ severity: "critical" }), alert({ severity: "warning" }), alert({ severity: "info" })]);
    fireEvent.click(screen.getByText("⚠️ Внимание (2)"));
    expect(rows()).toHaveLength(2);
    fireEvent.click(screen.getByText("🚨 Критичные (1)"));
    expect(rows()).toHaveLength(1);
    fireEvent.click(screen.getByText("Все (3)"));
    expect(rows()).toHaveLength(3);
  });

  it("shows under each chip as many rows as the chip counts, the unread filter on or off", async () => {
    const severities = ["critical", "warning", "warning", "info", "critical", "something_new"];
    await openPage(severities.map((severity, index) => alert({ severity, read_at: index % 2 ? "2025-01-01T00:00:00Z" : null })));
    // The chips are the buttons that end in a count: «⚠️ Внимание (3)».
    const check = () => {
      for (const chip of screen.getAllByRole("button").filter((button) => /\(\d+\)$/.test(button.textContent ?? ""))) {
        fireEvent.click(chip);
        expect(rows()).toHaveLength(Number(/\((\d+)\)$/.exec(chip.textContent ?? "")![1]));
      }
    };
    check();
    shell.answer("notifications_list", severities.filter((_, index) => index % 2 === 0).map((severity) => alert({ severity })));
    fireEvent.click(screen.getByLabelText("Только непрочитанные (3)"));
    await waitFor(() => expect(screen.getByText("Все (3)")).toBeTruthy());
    check();
  });

  it("tells a filter that hides everything from an empty feed", async () => {
    await openPage([alert({ severity: "warning" })]);
    fireEvent.click(screen.getByText("🚨 Критичные (0)"));
    expect(screen.getByText("Нет уведомлений")).toBeTruthy();
    expect(screen.getByText("Под текущий фильтр ничего не подходит. Снимите ограничения чтобы увидеть остальные.")).toBeTruthy();
    cleanup();
    await openPage([]);
    const empty = screen.getByText("Нет уведомлений").parentElement!;
    expect(empty.textContent).toMatch(/«Дозорник».*«Вестовик»/);
  });

  it("marks an unread review read, reloads, then opens it", async () => {
    const review = alert({ source_table: "wb_reviews", source_id: "a/b", type: "review_1star" });
    await openPage([review]);
    expect(rows()[0].getAttribute("title")).toBe("Клик — открыть источник + отметить прочитанным");
    fireEvent.click(screen.getByText("1★ отзыв"));
    await waitFor(() => expect(currentAddress()).toBe("/monitoring?tab=reputation&review=a%2Fb"));
    expect(shell.names().filter((name) => name.startsWith("notifications_"))).toEqual([
      "notifications_list",
      "notifications_mark_read",
      "notifications_list",
    ]);
    expect(shell.callsOf("notifications_mark_read")).toEqual([{ ids: [review.id] }]);
  });

  it("opens the review an answer notification links to", async () => {
    const sent = alert({
      source_table: "response_queue",
      source_id: "7",
      type: "response_sent",
      action_url: "/monitoring?tab=reputation&review=a%2Fb",
      read_at: "2025-01-01T00:00:00Z",
    });
    await openPage([sent]);
    fireEvent.click(screen.getByText("Автоответ отправлен"));
    await waitFor(() => expect(currentAddress()).toBe("/monitoring?tab=reputation&review=a%2Fb"));
  });

  it("opens a read entry without marking it, and only marks one without a source screen", async () => {
    await openPage([alert({ read_at: "2025-01-01T00:00:00Z", source_table: "wb_questions" })]);
    fireEvent.click(screen.getByText("Штраф"));
    await waitFor(() => expect(currentAddress()).toBe("/monitoring?tab=reputation&sub=questions"));
    expect(shell.count("notifications_mark_read")).toBe(0);
    cleanup();
    await openPage([alert({ source_table: "office_stocks", type: "stockout_warning" })]);
    fireEvent.click(screen.getByText("⚠️ Стокаут < 7 дней"));
    await waitFor(() => expect(shell.count("notifications_list")).toBe(3));
    expect(currentAddress()).toBe("/alerts");
  });

  it("navigates without the reload when the automatic mark fails", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    shell.fail("notifications_mark_read", "notifications_mark_read failed: db");
    await openPage([alert({ source_table: "localization" })]);
    fireEvent.click(screen.getByText("Штраф"));
    await waitFor(() => expect(currentAddress()).toBe("/logistics"));
    expect(shell.count("notifications_list")).toBe(1);
  });

  it("marks every unread entry at once, and hides one with ×", async () => {
    const read = alert({ read_at: "2025-01-01T00:00:00Z" });
    const unread = [alert({}), alert({})];
    await openPage([read, ...unread]);
    fireEvent.click(screen.getByText("✓ Прочитано всё"));
    await waitFor(() => expect(shell.callsOf("notifications_mark_read")).toEqual([{ ids: unread.map((entry) => entry.id) }]));
    fireEvent.click(within(rows()[0]).getByTitle("Скрыть"));
    await waitFor(() => expect(shell.callsOf("notifications_dismiss")).toEqual([{ ids: [read.id] }]));
    await waitFor(() => expect(shell.count("notifications_list")).toBe(3));
    expect(currentAddress()).toBe("/alerts");
  });

  it("offers no mark-all without an unread entry", async () => {
    await openPage([alert({ read_at: "2025-01-01T00:00:00Z" })]);
    expect((screen.getByText("✓ Прочитано всё") as HTMLButtonElement).disabled).toBe(true);
    expect(within(rows()[0]).queryByTitle("Прочитать")).toBeNull();
    expect(within(rows()[0]).queryByLabelText("не прочитано")).toBeNull();
  });

  it("shows a failed load with its text and loads again on Повторить", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    shell.fail("notifications_list", "notifications_list failed: db locked");
    renderPageAt("/alerts", AlertsPage);
    expect(await screen.findByText("⚠️ Ошибка загрузки: notifications_list failed: db locked")).toBeTruthy();
    shell.answer("notifications_list", [alert({})]);
    fireEvent.click(screen.getByText("Повторить"));
    await waitFor(() => expect(rows()).toHaveLength(1));
    expect(screen.queryByText(/Ошибка загрузки/)).toBeNull();
  });

  it("keeps the answer that arrives last", async () => {
    const loads = shell.hold("notifications_list");
    renderPageAt("/alerts", AlertsPage);
    fireEvent.click(screen.getByText("🔄 Обновить"));
    await waitFor(() => expect(loads.waiting()).toBe(2));
    loads.release([alert({ title: "пришёл первым" })]);
    await waitFor(() => expect(screen.getByText("пришёл первым")).toBeTruthy());
    loads.release([alert({ title: "пришёл последним" })]);
    await waitFor(() => expect(screen.getByText("пришёл последним")).toBeTruthy());
    expect(screen.queryByText("пришёл первым")).toBeNull();
    expect(screen.queryByText("Загрузка…")).toBeNull();
  });

  it("shows a title with markup as that text", async () => {
    await openPage([alert({ title: "<img src=x onerror=alert(1)>" })]);
    expect(screen.getByText("<img src=x onerror=alert(1)>")).toBeTruthy();
    expect(document.querySelector("img")).toBeNull();
  });
});
