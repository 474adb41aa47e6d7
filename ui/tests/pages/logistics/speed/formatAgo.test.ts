// How long ago a time was, as the speed report says it.
import { describe, expect, it } from "vitest";
import { formatAgo } from "../../../../src/pages/logistics/speed/formatAgo";

describe("speed report", () => {
  const now = Date.parse("2026-12-15T12:00:00Z");
  it.each([
    ["", "—"],
    ["2026-12-15T11:59:30Z", "только что"],
    ["2026-12-15T10:30:00Z", "1 ч назад"],
    ["2026-12-12T11:00:00Z", "3 дн назад"],
    ["2026-12-01T12:00:00Z", "01.12"],
    ["не время", "не время"],
  ])("formatAgo(%s) = %s", (text, expected) => expect(formatAgo(text, now)).toBe(expected));
});
