// The leading inline flags of a rule's pattern, as engine flags.
import { describe, expect, it } from "vitest";
import { translateInlineFlags } from "../../../src/shared/responses/inlineFlags";

describe("inline flags", () => {
  it.each([
    ["(?i)купи", "купи", "ui"],
    ["(?is)a.b", "a.b", "uis"],
    ["(?i)(?m)^x", "^x", "uim"],
    ["plain(?i)", "plain(?i)", "u"],
  ])("%s", (pattern, source, flags) => {
    expect(translateInlineFlags(pattern)).toEqual({ source, flags });
  });
});
