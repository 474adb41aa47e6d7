// The review details modal and its answer block over the fake shell: stars, photos, answer state
// and portal link; the rule's variants, editing, the length limits and sending.
import { cleanup, fireEvent, render, screen, waitFor } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import styles from "../../../../src/pages/monitoring/reputation/ReputationTab.module.css";
import ReviewDetailsModal from "../../../../src/pages/monitoring/reputation/ReviewDetailsModal";
import { ok } from "../../../api/fake_transport";
import { FakeShell, settle } from "../../../support/fake_shell";

let shell: FakeShell;
beforeEach(() => {
  shell = new FakeShell();
  vi.spyOn(console, "error").mockImplementation(() => {});
  shell.answer("get_response_rules", [{ id: 3, name: "Спасибо", priority: 1, enabled: true, action: "suggest", template_group_id: 9 }]);
  shell.answer("get_response_template_groups", [{ id: 9, name: "thanks" }]);
  shell.answer("list_response_templates_for_group", [
    { id: 1, text: "A" },
    { id: 2, text: "B" },
    { id: 3, text: "C" },
  ]);
  shell.transport.answer("preview_template", (body) => ok({ rendered: `Ответ ${(body as { template: string }).template}`, error: null }));
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const base = { id: "R", nm_id: 77, rating: 5, text: "", created_date: "2025-03-10T10:00:00Z", answer_state: "none", photo_links_json: "[]" };

async function open(extra: Record<string, unknown> = {}) {
  const onAnswered = vi.fn();
  render(() => <ReviewDetailsModal review={{ ...base, ...extra }} onClose={() => {}} onAnswered={onAnswered} />);
  await settle(20);
  return onAnswered;
}

const portal = () => screen.getByText("Открыть в WB Лич ↗").getAttribute("href");
const textarea = () => screen.getByLabelText("Текст ответа") as HTMLTextAreaElement;
const sendButton = () => screen.getByText("✓ Отправить") as HTMLButtonElement;

describe("details", () => {
  it("shows three stars of five in the warning style", async () => {
    await open({ rating: 3 });
    const stars = screen.getByTestId("review-stars");
    expect(stars.textContent).toBe("★★★☆☆");
    expect(stars.className).toContain(styles.ratingWarn);
  });

  it.each([
    ["[]", 0],
    ['[{"fullSize":"https://x/f.jpg"}]', 0],
    ['[{"fullSize":"javascript:alert(1)","miniSize":"https://x/m.jpg"}]', 0],
    ['[{"fullSize":"https://x/f.jpg","miniSize":"https://x/m.jpg"}]', 1],
  ])("photos %s → %i", async (photos, count) => {
    await open({ photo_links_json: photos });
    expect(document.querySelectorAll("img[alt='Фото отзыва']")).toHaveLength(count);
  });

  it("under moderation: the answer, no suggestion, the archive link", async () => {
    await open({ answer_state: "reviewRequired", answer_text: "Спасибо!" });
    expect(document.querySelector(`.${styles.answerStateBadge}`)?.textContent).toBe("⏳ На модерации");
    expect(screen.queryByText("Предложение ответа")).toBeNull();
    expect(portal()).toBe("https://seller.wildberries.ru/feedbacks-questions/feedbacks-archive");
  });

  it("unanswered: the suggestion and the plain reviews page", async () => {
    await open();
    expect(screen.getByText("Предложение ответа")).toBeTruthy();
    expect(portal()).toBe("https://seller.wildberries.ru/feedbacks-questions/feedbacks");
  });
});

describe("answer", () => {
  it("steps the variants 1 → 2 → 3 → 1, rendering each", async () => {
    await open();
    await waitFor(() => expect(textarea().value).toBe("Ответ A"));
    for (const [step, text] of [["2 из 3", "B"], ["3 из 3", "C"], ["1 из 3", "A"]]) {
      fireEvent.click(screen.getByText("📋 Другой вариант"));
      await waitFor(() => expect(textarea().value).toBe(`Ответ ${text}`));
      expect(screen.getByText(new RegExp(step))).toBeTruthy();
    }
    expect(shell.callsOf("preview_template").at(-1)).toEqual({ template: "A", reviewId: "R" });
  });

  it.each([
    ["one letter", "я", true],
    ["one emoji", "😀", true],
    ["two letters", "ок", false],
    ["5 000 code points", "x".repeat(5000), false],
    ["5 001 code points", "x".repeat(5001), true],
  ])("%s: sending disabled %s", async (_name, text, disabled) => {
    await open();
    fireEvent.input(textarea(), { target: { value: text } });
    expect(screen.getByText("✏️ изменено")).toBeTruthy();
    expect(screen.queryByText("📋 Другой вариант")).toBeNull();
    expect(sendButton().disabled).toBe(disabled);
  });

  it("sends once and reports the answer 800 ms after success", async () => {
    const onAnswered = await open();
    await waitFor(() => expect(textarea().value).toBe("Ответ A"));
    vi.useFakeTimers({ toFake: ["setTimeout"] });
    const held = shell.hold("send_review_answer");
    fireEvent.click(sendButton());
    fireEvent.click(screen.getByText("Отправляю…"));
    await settle();
    expect(held.waiting()).toBe(1);
    expect(shell.callsOf("send_review_answer")).toEqual([{ reviewId: "R", answerText: "Ответ A" }]);
    held.release({ sent: true, error: null });
    await settle();
    expect(screen.getByText("Ответ успешно отправлен покупателю.")).toBeTruthy();
    vi.advanceTimersByTime(799);
    expect(onAnswered).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(onAnswered).toHaveBeenCalledTimes(1);
  });

  it("names an unknown failure", async () => {
    shell.answer("send_review_answer", { sent: false, error: null });
    await open();
    await waitFor(() => expect(textarea().value).toBe("Ответ A"));
    fireEvent.click(sendButton());
    await waitFor(() => expect(screen.getByText("Не удалось отправить: неизвестная ошибка")).toBeTruthy());
  });

  it("says so when no rule applies", async () => {
    shell.answer("get_response_rules", [{ id: 3, priority: 1, enabled: true, action: "suggest", rating_max: 3 }]);
    await open();
    expect(screen.getByText(/^⚠️ Ни одно правило не подходит к этому отзыву\./).textContent).toBe(
      "⚠️ Ни одно правило не подходит к этому отзыву. Зайдите в «Настройки → Шаблоны ответов» чтобы добавить правило, либо введите ответ вручную через WB Лич.",
    );
  });
});
