// A long table drawn a window at a time: the rows in view and a few beyond, the rest standing as
// spacers of their height; a scroll draws the rows it reaches, and changed rows redraw in place.
import { cleanup, fireEvent, render, waitFor } from "@solidjs/testing-library";
import { createSignal } from "solid-js";
import { afterEach, describe, expect, it } from "vitest";
import WindowedTable, { ROW_ESTIMATE } from "../../src/shared/WindowedTable";
import { WINDOWED_TABLE_HEIGHT } from "../setup/windowed_tables";

afterEach(cleanup);

const numbers = (count: number, from = 0) => Array.from({ length: count }, (_, i) => ({ n: from + i }));
const drawn = () => [...document.querySelectorAll<HTMLTableRowElement>("tbody tr[data-index]")].map((row) => row.textContent);
const spacers = () => [...document.querySelectorAll<HTMLElement>("tbody tr[aria-hidden]")].map((row) => Number.parseFloat(row.style.height));
const scrollTo = (top: number) => {
  const scroller = document.querySelector<HTMLElement>("[data-windowed-table]")!;
  scroller.scrollTop = top;
  fireEvent.scroll(scroller);
};
const IN_VIEW = Math.ceil(WINDOWED_TABLE_HEIGHT / ROW_ESTIMATE);

function renderTable(rows: () => { n: number }[]) {
  render(() => <WindowedTable rows={rows()} head={<tr><th>n</th></tr>} cells={(row) => <td>{`№${row.n}`}</td>} />);
}

describe("WindowedTable", () => {
  it("draws the first rows in view and a few beyond, the rest as one spacer of their height", () => {
    renderTable(() => numbers(5000));
    expect(drawn().slice(0, 2)).toEqual(["№0", "№1"]);
    expect(drawn().length).toBeGreaterThanOrEqual(IN_VIEW);
    expect(drawn().length).toBeLessThan(2 * IN_VIEW);
    expect(spacers()).toEqual([(5000 - drawn().length) * ROW_ESTIMATE]);
    expect(document.querySelector("thead")?.textContent).toBe("n");
  });

  it("draws the rows a scroll reaches, with a spacer above for the rows scrolled past", async () => {
    renderTable(() => numbers(5000));
    scrollTo(2500 * ROW_ESTIMATE);
    await waitFor(() => expect(drawn()).toContain("№2500"));
    expect(drawn()).not.toContain("№0");
    expect(drawn().length).toBeLessThan(3 * IN_VIEW);
    const first = Number(drawn()[0].slice(1));
    const last = Number(drawn().at(-1)!.slice(1));
    expect(spacers()).toEqual([first * ROW_ESTIMATE, (4999 - last) * ROW_ESTIMATE]);
    scrollTo(5000 * ROW_ESTIMATE);
    await waitFor(() => expect(drawn().at(-1)).toBe("№4999"));
    expect(spacers()).toHaveLength(1);
  });

  it.each([
    ["fewer rows than the view holds", numbers(3, 100), ["№100", "№101", "№102"]],
    ["no rows", [], []],
  ])("redraws in place when the rows change, to %s without spacers", (_, next, shown) => {
    const [rows, setRows] = createSignal(numbers(5000));
    renderTable(rows);
    setRows(next);
    expect(drawn()).toEqual(shown);
    expect(spacers()).toEqual([]);
  });
});
