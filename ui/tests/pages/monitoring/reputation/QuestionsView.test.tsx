// The questions sub-tab's previews.
import { cleanup, render, screen } from "@solidjs/testing-library";
import { afterEach, describe, expect, it } from "vitest";
import QuestionsView from "../../../../src/pages/monitoring/reputation/QuestionsView";

afterEach(cleanup);

describe("questions", () => {
  it("cuts the text at 100 characters and marks unanswered ones", () => {
    render(() => <QuestionsView loading={false} questions={[{ nm_id: 7, text: "в".repeat(101), answer_text: "", created_date: "2025-03-01" }]} />);
    expect(screen.getByText(`${"в".repeat(100)}…`)).toBeTruthy();
    expect(screen.getByText("⏳ не отвечен")).toBeTruthy();
    expect(screen.getByText("Открыть в WB Лич ↗").getAttribute("href")).toBe("https://seller.wildberries.ru/feedbacks-questions/questions");
  });
});
