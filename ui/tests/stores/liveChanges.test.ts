// The change feed the realtime store keeps: the newest eight changes.
import { describe, expect, it } from "vitest";
import { withChange, type LiveChange } from "../../src/stores/liveChanges";

describe("the change feed", () => {
  it("keeps the newest eight", () => {
    const change = (at: number): LiveChange => ({ at, orders: 1, value: 0, profit: 0, cancellations: 0 });
    const feed = Array.from({ length: 10 }, (_, at) => change(at)).reduce<LiveChange[]>((list, next) => withChange(list, next), []);
    expect(feed.map((entry) => entry.at)).toEqual([9, 8, 7, 6, 5, 4, 3, 2]);
  });
});
