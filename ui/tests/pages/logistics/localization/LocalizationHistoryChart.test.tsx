// The index history chart of the overspend tab.
import { cleanup, render, screen } from "@solidjs/testing-library";
import { afterEach, describe, expect, it } from "vitest";
import LocalizationHistoryChart from "../../../../src/pages/logistics/localization/LocalizationHistoryChart";

afterEach(cleanup);

describe("index history chart", () => {
  const day = (date: string) => ({ computed_for_date: date, localization_index: 1.02, distribution_index: 0.6 });
  it("asks for a second day with one snapshot", () => {
    render(() => <LocalizationHistoryChart rows={[day("2026-12-15")]} />);
    expect(screen.getByText("Для графика нужно ≥ 2 снапшотов разных дней. Сейчас: 1.")).toBeTruthy();
    expect(screen.queryByRole("img")).toBeNull();
  });
  it("draws two points of one day but counts one day", () => {
    render(() => <LocalizationHistoryChart rows={[day("2026-12-15T10:00"), day("2026-12-15T08:00")]} />);
    expect(screen.getByRole("img").querySelectorAll("circle")).toHaveLength(4);
    expect(screen.getByText(/Копим данные/).textContent).toContain("1 из 14 дней");
  });
});
