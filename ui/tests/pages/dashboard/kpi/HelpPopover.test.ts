// Where the help popover stands beside its card, inside the window.
import { describe, expect, it } from "vitest";
import { popoverPosition } from "../../../../src/pages/dashboard/kpi/HelpPopover";

describe("the help popover's place", () => {
  it.each([
    [{ left: 100, bottom: 50 }, true, { top: 56, left: 100 }],
    [{ left: 900, bottom: 50 }, true, { top: 56, left: 660 }],
    [{ left: 900, bottom: 50 }, false, { top: 56, left: 680 }],
    [{ left: 2, bottom: 0 }, false, { top: 6, left: 8 }],
  ])("an icon at %j (on a card: %s) puts the box at %j in a 1000 px window", (icon, onCard, place) =>
    expect(popoverPosition(icon, 1000, onCard)).toEqual(place),
  );
});
