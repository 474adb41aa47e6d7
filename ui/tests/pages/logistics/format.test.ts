// The number formats every logistics view shares.
import { describe, expect, it } from "vitest";
import { formatHours, formatRubCompact, formatRubSigned } from "../../../src/pages/logistics/format";

const NB = "\u00a0";

describe("formatters", () => {
  it.each([
    [formatRubCompact(12345), "12k ₽"],
    [formatRubCompact(-2500000), "−2,50 млн ₽"],
    [formatRubCompact(-0.3), "0 ₽"],
    [formatRubCompact(999), "999 ₽"],
    [formatRubSigned(12345), `12${NB}345 ₽`],
    [formatRubSigned(-1234.6), `−1${NB}235 ₽`],
    [formatHours(26), "1д 2ч"],
    [formatHours(48), "2д"],
    [formatHours(23.6), "24ч"],
  ])("%s = %s", (actual, expected) => expect(actual).toBe(expected));
});
