// The send queue's pages: which part of which status a page holds, and a page read from the
// counts and those parts, a status after another.
import { beforeEach, describe, expect, it } from "vitest";
import { createQueuePages, partsOfPage } from "../../../../src/pages/settings/responses/queuePages";
import { ok } from "../../../api/fake_transport";
import { FakeShell } from "../../../support/fake_shell";

const COUNTS = [
  { status: "cancelled", count: 30 },
  { status: "failed", count: 5 },
  { status: "pending", count: 70 },
  { status: "sent", count: 0 },
];

describe("parts of a page", () => {
  it.each([
    [1, [{ status: "pending", offset: 0, limit: 50 }]],
    [2, [{ status: "pending", offset: 50, limit: 20 }, { status: "failed", offset: 0, limit: 5 }, { status: "cancelled", offset: 0, limit: 25 }]],
    [3, [{ status: "cancelled", offset: 25, limit: 5 }]],
    [4, []],
  ])("page %i", (page, parts) => expect(partsOfPage(COUNTS, page)).toEqual(parts));
});

describe("queue pages", () => {
  let shell: FakeShell;
  beforeEach(() => {
    shell = new FakeShell();
    shell.answer("count_response_queue", COUNTS);
    shell.transport.answer("list_response_queue_page", (body) => {
      const { status, offset, limit } = body as { status: string; offset: number; limit: number };
      return ok(Array.from({ length: limit }, (_, i) => ({ id: 0, status, review_id: `${status}${offset + i}` })));
    });
  });

  it("reads a page as its statuses follow one another", async () => {
    const pages = createQueuePages(() => {});
    await pages.load(2);
    expect(pages.entries().map((entry) => entry.review_id).slice(18, 23)).toEqual(["pending68", "pending69", "failed0", "failed1", "failed2"]);
    expect(pages.entries()).toHaveLength(50);
    expect([pages.page(), pages.pages(), pages.total()]).toEqual([2, 3, 105]);
  });

  it("shows the last page when the queue shrank below the one shown", async () => {
    const pages = createQueuePages(() => {});
    await pages.load(3);
    shell.answer("count_response_queue", [{ status: "pending", count: 60 }]);
    await pages.load();
    expect([pages.page(), pages.entries().length]).toEqual([2, 10]);
  });

  it("reports a failed read and keeps what it showed", async () => {
    const failures: unknown[] = [];
    const pages = createQueuePages((failure) => failures.push(failure));
    await pages.load(1);
    shell.answer("count_response_queue", { error: "database is locked" });
    await pages.load(1);
    expect(failures).toHaveLength(1);
    expect(pages.entries()).toHaveLength(50);
  });
});
