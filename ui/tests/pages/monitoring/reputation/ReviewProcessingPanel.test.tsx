// The review-processing panel and the bulk-queue dialog over the fake shell.
import { cleanup, fireEvent, render, screen } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import ReviewProcessingPanel from "../../../../src/pages/monitoring/reputation/ReviewProcessingPanel";
import { FakeShell, settle } from "../../../support/fake_shell";

let shell: FakeShell;
beforeEach(() => {
  shell = new FakeShell();
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function renderPanel(backlog: Record<string, unknown> | null) {
  const callbacks = { onToggleAuto: vi.fn(), onBulkDone: vi.fn(), onOpenLowRatings: vi.fn() };
  render(() => <ReviewProcessingPanel backlog={backlog} settings={null} queuePending={0} summary={null} overview={null} {...callbacks} />);
  return callbacks;
}
const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;

describe("panel", () => {
  it("without a backlog or settings: zero buckets, queueing off, cap 50", () => {
    const callbacks = renderPanel(null);
    expect(button("✅ В очередь").disabled).toBe(true);
    expect(button("В очередь").disabled).toBe(true);
    fireEvent.click(button("Открыть"));
    expect(callbacks.onOpenLowRatings).toHaveBeenCalledTimes(1);
    expect(screen.getByText("ВЫКЛ")).toBeTruthy();
    expect(screen.getByText(/уходить \(≤50\/день\)\./)).toBeTruthy();
  });
});

describe("bulk-queue dialog", () => {
  it("previews, queues once and closes 1 600 ms after success", async () => {
    shell.answer("preview_bulk_queue", { queued: 3, skipped_not_thankable: 0, sample_rendered: null });
    const held = shell.hold("bulk_queue_answers");
    const callbacks = renderPanel({ by_rating: [0, 0, 0, 0, 3], total_unanswered: 3 });
    fireEvent.click(button("✅ В очередь"));
    await settle();
    expect(shell.callsOf("preview_bulk_queue")).toEqual([{ ratingMin: 5, ratingMax: 5 }]);
    expect(screen.getByText(/^Будет поставлено/).textContent).toBe("Будет поставлено в очередь автоответа: 3 отзыва.");
    vi.useFakeTimers({ toFake: ["setTimeout"] });
    fireEvent.click(button("Поставить 3 в очередь"));
    fireEvent.click(button("Ставлю…"));
    await settle();
    expect(held.waiting()).toBe(1);
    held.release({ queued: 3, auto_send_enabled: false });
    await settle();
    expect(screen.getByText(/Автоответчик/, { selector: "p" })).toBeTruthy();
    vi.advanceTimersByTime(1599);
    expect(callbacks.onBulkDone).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    await settle();
    expect(callbacks.onBulkDone).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
