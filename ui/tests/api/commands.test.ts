import { beforeEach, describe, expect, it, vi } from "vitest";
import { createClient, useClient } from "../../src/api/client";
import * as commands from "../../src/api/commands";
import { commandClasses } from "../support/command_classes";
import { FakeTransport, failed, ok } from "./fake_transport";

let transport: FakeTransport;

beforeEach(() => {
  transport = new FakeTransport();
  useClient(createClient(transport, "page"));
});

// Commands that only native code or older pages call.
const NOT_CALLED_BY_THE_INTERFACE = [
  "dds_import_statement",
  "dds_parse_statement",
  "first_time_complete",
  "get_reputation_abc",
  "get_supply_plan",
  "list_rating_history",
  "list_response_queue",
  "list_warehouse_speed_refreshes",
  "list_wb_promotion_products",
  "list_wb_promotions",
  "recompute_wb_promotion_analysis",
  "sync_data",
  "sync_wb_promotions",
  "vault_startup_log",
];

describe("wrappers", () => {
  it("cover exactly the commands the interface calls", () => {
    const called = [...commandClasses().keys()].filter((name) => !NOT_CALLED_BY_THE_INTERFACE.includes(name));
    expect(called).toHaveLength(202);
    expect(Object.keys(commands).sort()).toEqual([...called].sort());
  });

  const file = (bytes: number[], name: string) => new File([new Uint8Array(bytes)], name);

  it.each([
    ["notifications_list", () => commands.notifications_list(true), { unreadOnly: true, limit: null, offset: null }],
    ["load_dashboard_data", () => commands.load_dashboard_data(), { dateFrom: null, dateTo: null, skuId: null }],
    ["get_status", () => commands.get_status(), {}],
    [
      "get_geo_hierarchy",
      () => commands.get_geo_hierarchy("2025-01-01", "2025-01-31"),
      { dateFrom: "2025-01-01", dateTo: "2025-01-31", skuId: null, level: "country", parent: null },
    ],
    ["dds_reclassify_transactions", () => commands.dds_reclassify_transactions(), { onlyUncategorized: true }],
    [
      "dds_get_overview",
      () => commands.dds_get_overview("2025-01-01", "2025-03-31"),
      { dateFrom: "2025-01-01", dateTo: "2025-03-31", groupBy: "month" },
    ],
    ["export_to_google_sheets", () => commands.export_to_google_sheets(), { tabName: "normalized_metrics" }],
    ["vault_export", () => commands.vault_export(), { args: { include_raw: true } }],
    ["vault_create_snapshot", () => commands.vault_create_snapshot(), { args: { note: null } }],
    ["vault_gc_snapshots", () => commands.vault_gc_snapshots(), { args: { policy: null } }],
    ["vault_verify_snapshot", () => commands.vault_verify_snapshot("auto_x"), { id: "auto_x" }],
    [
      "vault_import",
      () => commands.vault_import(file([1, 2, 3], "a.zip"), true, false),
      { args: { file_bytes: [1, 2, 3], file_name: "a.zip", replace_existing: true, allow_different_vault_id: false } },
    ],
    [
      "save_product_attribute",
      () =>
        commands.save_product_attribute({
          nm_id: 5,
          product_name: "x",
          attribute_key: "cost_price",
          value: 1,
          unit: "руб",
          description: "",
          date: "2025-01-01",
          wb_supply_id: null,
        }),
      {
        nmId: 5,
        productName: "x",
        attributeKey: "cost_price",
        value: 1,
        unit: "руб",
        description: "",
        date: "2025-01-01",
        wbSupplyId: null,
      },
    ],
    [
      "save_plan_value",
      () => commands.save_plan_value({ date: "2025-01-01", product_id: 0, plan_metric: "plan_revenue", value: 10 }),
      { date: "2025-01-01", productId: 0, planMetric: "plan_revenue", value: 10 },
    ],
    [
      "save_constant",
      () => commands.save_constant({ key: "tax_rate_before", value: 6, unit: "%", description: "d" }),
      { key: "tax_rate_before", value: 6, unit: "%", description: "d" },
    ],
    ["sync_data_range", () => commands.sync_data_range("2025-01-01", "2025-01-01"), { dateFrom: "2025-01-01", dateTo: "2025-01-01", options: null }],
    ["clear_database", () => commands.clear_database(), { dateFrom: null, dateTo: null }],
    ["materialize_from_raw", () => commands.materialize_from_raw(), { classes: null, sellerId: null }],
    ["compute_cash_bridge", () => commands.compute_cash_bridge(), { scenarioId: null, stressPct: null }],
    ["get_warehouse_speed_report_v2", () => commands.get_warehouse_speed_report_v2(), { refreshId: null }],
    ["list_response_queue_page", () => commands.list_response_queue_page("pending", 50, 50), { status: "pending", offset: 50, limit: 50 }],
    ["dds_mark_transaction_paid", () => commands.dds_mark_transaction_paid(7), { id: 7, paidDate: null }],
    ["save_template_file", () => commands.save_template_file([80, 75], "t.xlsx"), { data: [80, 75], filename: "t.xlsx" }],
  ])("%s sends its arguments by the rules", async (command, call, body) => {
    await call();
    expect(transport.calls.map((recorded) => recorded.command)).toEqual([command]);
    expect(transport.bodyOf(command)).toEqual(body);
  });

  it("a large file travels as byte values without one giant text", async () => {
    const bytes = new Uint8Array(1024 * 1024 + 5).map((_, index) => index % 256);
    await commands.vault_import(new File([bytes], "big.zip"), false, false);
    const body = transport.bodyOf("vault_import") as { args: { file_bytes: number[] } };
    expect(body.args.file_bytes).toHaveLength(bytes.length);
    expect(body.args.file_bytes.slice(254, 258)).toEqual([254, 255, 0, 1]);
    // A megabyte of byte values takes seconds on a loaded machine; the default 5 s is too tight.
  }, 30_000);
});

describe("chart-event wrappers", () => {
  const changes = () => {
    const heard = vi.fn();
    window.addEventListener("events-changed", heard);
    return heard;
  };

  it.each([
    ["save_chart_event", () => commands.save_chart_event("2025-01-01", "promo", "", "planned", null, null, [], [])],
    ["update_chart_event", () => commands.update_chart_event(3, "2025-01-01", "promo", "", "planned", null, null, [1], [])],
    ["delete_chart_event", () => commands.delete_chart_event(3)],
  ])("%s announces one change when it succeeds and none when it fails", async (command, call) => {
    const heard = changes();
    transport.answer(command, () => ok(command === "save_chart_event" ? 42 : null));
    const result = await call();
    expect(heard).toHaveBeenCalledTimes(1);
    if (command === "save_chart_event") expect(result).toBe(42);

    transport.answer(command, () => failed("Ошибка: disk full"));
    await expect(call()).rejects.toBe("Ошибка: disk full");
    expect(heard).toHaveBeenCalledTimes(1);
    window.removeEventListener("events-changed", heard);
  });
});
