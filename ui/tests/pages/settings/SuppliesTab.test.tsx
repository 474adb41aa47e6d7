// The supplies tab: its list.
import { cleanup, fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeShell } from "../../support/fake_shell";
import { openSettingsTab, productTabsShell, SKUS } from "./support";

let shell: FakeShell;

beforeEach(() => {
  shell = productTabsShell(SKUS);
  shell.answer("save_template_file", "/home/user/Downloads/t.xlsx");
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("SuppliesTab", () => {
  const supply = (fields: Record<string, unknown>) => ({
    wb_supply_id: 1,
    create_date: "2026-01-10T08:00:00",
    supply_date: null,
    fact_date: null,
    warehouse_name: null,
    actual_warehouse_name: null,
    acceptance_cost: null,
    status_id: 5,
    box_type_id: 1,
    ...fields,
  });

  it("syncs 90 days for an empty depth and reloads; a failure keeps its text", async () => {
    shell.answer("sync_supplies", 5);
    await openSettingsTab("Поставки");
    fireEvent.input(screen.getByLabelText("Глубина (дней)"), { target: { value: "" } });
    fireEvent.click(screen.getByText("🔄 Синхронизировать"));
    expect(await screen.findByText("✅ Синхронизировано 5 поставок из WB API")).toBeTruthy();
    expect(shell.callsOf("sync_supplies")).toEqual([{ daysBack: 90 }]);
    await waitFor(() => expect(shell.count("get_supplies")).toBe(2));
    shell.fail("sync_supplies", "token scope not allowed");
    fireEvent.click(screen.getByText("🔄 Синхронизировать"));
    expect(await screen.findByText("Ошибка синхронизации: token scope not allowed")).toBeTruthy();
  });

  it.each([
    [1, "✅ Синхронизировано 1 поставка из WB API"],
    [3, "✅ Синхронизировано 3 поставки из WB API"],
  ])("names %i synced supplies with the noun in the form the count takes", async (count, text) => {
    shell.answer("sync_supplies", count);
    await openSettingsTab("Поставки");
    fireEvent.click(screen.getByText("🔄 Синхронизировать"));
    expect(await screen.findByText(text)).toBeTruthy();
  });

  it("labels unknown codes, shows a zero cost, and loads the details of a row without a warehouse", async () => {
    shell.sequence("get_supplies", [
      [supply({ wb_supply_id: 42, status_id: 9, box_type_id: 3, acceptance_cost: 0 })],
      [supply({ wb_supply_id: 42, status_id: 9, box_type_id: 3, acceptance_cost: 0, warehouse_name: "Коледино" })],
    ]);
    shell.answer("sync_supply_details", null);
    await openSettingsTab("Поставки");
    expect(screen.getByText("Статус 9")).toBeTruthy();
    expect(screen.getByText("Тип 3")).toBeTruthy();
    expect(screen.getByText("0 ₽")).toBeTruthy();
    fireEvent.click(screen.getByText("Загрузить"));
    expect(await screen.findByText("✓ загружено")).toBeTruthy();
    expect(shell.callsOf("sync_supply_details")).toEqual([{ wbSupplyId: 42 }]);
    expect(screen.getByText("Коледино")).toBeTruthy();
    fireEvent.input(screen.getByPlaceholderText("Поиск по ID или складу..."), { target: { value: "КОЛЕД" } });
    expect(screen.getByText("Коледино")).toBeTruthy();
  });

  it("shows a failed details load", async () => {
    shell.answer("get_supplies", [supply({})]);
    shell.fail("sync_supply_details", "Ошибка WB API: 500");
    await openSettingsTab("Поставки");
    fireEvent.click(screen.getByText("Загрузить"));
    expect(await screen.findByText("Ошибка загрузки деталей: Ошибка WB API: 500")).toBeTruthy();
  });
});
