// The priority matrix counts its region × warehouse pairs in the form the count takes after «из».
import { cleanup, render, screen } from "@solidjs/testing-library";
import { afterEach, describe, expect, it } from "vitest";
import PriorityMatrix from "../../../../src/pages/logistics/priority/PriorityMatrix";
import type { PriorityCell } from "../../../../src/pages/logistics/speed/speed";

afterEach(cleanup);

const cell = (wh_id: number): PriorityCell => ({
  region_id: 1,
  region_name: "Москва",
  wh_id,
  office_name: `Склад ${wh_id}`,
  selection_rate: 0.5,
  samples: 3,
  avg_time1_days: 1,
  avg_time2_hours: 20,
});

describe("the priority matrix", () => {
  it.each([
    [1, "из 1 пары"],
    [2, "из 2 пар"],
    [21, "из 21 пары"],
  ])("over %s cells reads «%s»", (count, text) => {
    render(() => <PriorityMatrix cells={Array.from({ length: count }, (_, at) => cell(at + 1))} />);
    expect(screen.getByText(new RegExp(`\\(${text} «регион × склад»\\)`))).toBeTruthy();
  });
});
