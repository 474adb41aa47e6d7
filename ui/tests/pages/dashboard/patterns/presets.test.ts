// The patterns tab's period presets.
import { describe, expect, it } from "vitest";
import { patternRange, type PatternPreset } from "../../../../src/pages/dashboard/patterns/presets";

describe("the pattern presets", () => {
  it.each<[PatternPreset, string, string | null]>([
    ["7d", "2025-03-10", "2025-03-04"],
    ["30d", "2025-03-10", "2025-02-09"],
    ["3m", "2025-05-31", "2025-03-03"],
    ["3m", "2025-05-15", "2025-02-15"],
    ["custom", "2025-03-10", null],
  ])("%s with yesterday %s starts on %s", (preset, yesterday, from) => {
    expect(patternRange(preset, yesterday)?.from ?? null).toBe(from);
  });
});
