// The drop zone: what it reads from a file it is handed, and what it refuses.
import { cleanup, fireEvent, render, screen, waitFor } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import FileDropZone from "../../src/shared/FileDropZone";
import { FakeShell } from "../support/fake_shell";
import { chooseFile, workbookFile } from "../pages/settings/support";

// A fresh fake shell for each test, the native side's stand-in.
beforeEach(() => {
  new FakeShell();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("FileDropZone", () => {
  function zone() {
    const parsed = vi.fn();
    const cleared = vi.fn();
    render(() => <FileDropZone accept=".xlsx,.xls" onParsed={parsed} onClear={cleared} />);
    return { parsed, cleared };
  }

  it.each([
    ["a.txt", "Неподдерживаемый формат: .txt"],
    ["README", "Неподдерживаемый формат: .readme"],
  ])("refuses %s with %s", async (name, text) => {
    const { parsed } = zone();
    chooseFile(new File(["x"], name));
    expect(await screen.findByText(text)).toBeTruthy();
    expect(parsed).not.toHaveBeenCalled();
  });

  it("reports a workbook with only a header as holding no data", async () => {
    const { parsed } = zone();
    chooseFile(workbookFile("empty.xlsx", [["nm_id", "cost_price"]]));
    expect(await screen.findByText("Файл не содержит данных")).toBeTruthy();
    expect(parsed).not.toHaveBeenCalled();
  });

  it("hands over the rows each time the same file is chosen, shows its size, and forgets it on remove", async () => {
    const { parsed, cleared } = zone();
    const file = new File([`nm_id,cost_price\n1,2\n${"x".repeat(1536 - 21)}`], "prices.csv");
    expect(file.size).toBe(1536);
    chooseFile(file);
    await waitFor(() => expect(parsed).toHaveBeenCalledTimes(1));
    expect(screen.getByText("1,5 KB")).toBeTruthy();
    expect({ ...parsed.mock.calls[0][0][0] }).toEqual({ nm_id: "1", cost_price: "2" });
    expect(parsed.mock.calls[0][1]).toBe("prices.csv");
    chooseFile(file);
    await waitFor(() => expect(parsed).toHaveBeenCalledTimes(2));
    fireEvent.click(screen.getByTitle("Убрать файл"));
    expect(cleared).toHaveBeenCalledTimes(1);
    expect(screen.queryByText("prices.csv")).toBeNull();
  });
});
