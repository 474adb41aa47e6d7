import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { callRequest, createClient, followPageVisits, useClient, type PageClient } from "../../src/api/client";
import { onAppLog, onCashGapCriticalAlertsCreated, onTokenChanged } from "../../src/api/events";
import { openUrl } from "../../src/api/opener";
import { FakeTransport, accepted, failed, ok } from "./fake_transport";

let transport: FakeTransport;
let client: PageClient;

beforeEach(() => {
  transport = new FakeTransport();
  client = createClient(transport, "page-1");
  useClient(client);
});

const reply = (call: number, outcome: { value?: unknown; error?: string }) =>
  JSON.stringify({ call, ok: outcome.error === undefined, ...outcome });

// Lets the client's pending awaits run.
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("invoke", () => {
  it("answers synchronous calls from the response and rejects with the native text", async () => {
    transport.answer("get_status", () => ok({ is_syncing: false }));
    transport.answer("vault_restore_snapshot", () => failed("Snapshot not found: x"));
    await expect(client.invoke("get_status")).resolves.toEqual({ is_syncing: false });
    await expect(client.invoke("vault_restore_snapshot", { id: "x" })).rejects.toBe("Snapshot not found: x");
    expect(transport.calls[0].headers["X-Quillon-Page"]).toBe("page-1");
    expect(transport.calls[0].body).toEqual({});
  });

  it("answers asynchronous calls from their reply, in any order", async () => {
    let next = 1;
    transport.answer("sync_supplies", () => accepted(next++));
    const first = client.invoke("sync_supplies", { daysBack: null });
    const second = client.invoke("sync_supplies", { daysBack: 30 });
    await settle();
    transport.stream.emit("ipc_reply", reply(2, { error: "Ошибка WB API: 401" }));
    transport.stream.emit("ipc_reply", reply(1, { value: 12 }));
    await expect(second).rejects.toBe("Ошибка WB API: 401");
    await expect(first).resolves.toBe(12);
  });

  it("takes a reply that comes before its 202, and resolves each call once", async () => {
    transport.answer("get_account_balance", async () => {
      // The reply overtakes the response that announces it.
      transport.stream.emit("ipc_reply", reply(7, { value: { current: 1 } }));
      return accepted(7);
    });
    await expect(client.invoke("get_account_balance")).resolves.toEqual({ current: 1 });
    // Sent again after a reconnect: nothing more happens.
    transport.stream.emit("ipc_reply", reply(7, { value: { current: 2 } }));
  });

  it("opens the stream before the first call, and waits through a dropped stream", async () => {
    transport.answer("refresh_skus", () => accepted(3));
    const refreshed = client.invoke("refresh_skus");
    expect(transport.streams).toHaveLength(1);
    await settle();
    // The stream is down and reconnects by itself; the shell then sends the held reply.
    transport.stream.emit("ipc_reply", reply(3, { value: 40 }));
    await expect(refreshed).resolves.toBe(40);
    // The event id it has seen goes with the next call.
    await client.invoke("get_status");
    expect(transport.calls[1].headers["X-Quillon-Seen"]).toBe("1");
  });

  it("rejects a call the shell refused or could not be reached for", async () => {
    transport.answer("get_status", () => ({ status: 403, body: "Forbidden" }));
    await expect(client.invoke("get_status")).rejects.toBe("Forbidden");
    transport.answer("get_status", () => {
      throw new TypeError("Failed to fetch");
    });
    await expect(client.invoke("get_status")).rejects.toBe("TypeError: Failed to fetch");
  });
});

describe("a call's body", () => {
  const text = async (body: string | Blob) => (typeof body === "string" ? body : body.text());

  it("is the file's own bytes when it carries one, its other arguments and their place in headers", async () => {
    const file = new File([new Uint8Array([80, 75, 0, 255])], "архив.zip");
    for (const [bytes, raw] of [
      [file, file],
      [new Uint8Array([80, 75, 0, 255]), null],
    ] as const) {
      const { body, headers } = callRequest({ args: { file_bytes: bytes, file_name: "архив.zip", replace: true } });
      if (raw) expect(body).toBe(raw);
      expect(Array.from(new Uint8Array(await (body as Blob).arrayBuffer()))).toEqual([80, 75, 0, 255]);
      expect(headers).toEqual({
        "Content-Type": "application/octet-stream",
        "X-Quillon-Args": '{"args":{"file_bytes":[],"file_name":"\\u0430\\u0440\\u0445\\u0438\\u0432.zip","replace":true}}',
        "X-Quillon-Bytes-At": '["args","file_bytes"]',
      });
      expect(JSON.parse(headers["X-Quillon-Args"]).args.file_name).toBe("архив.zip");
    }
  });

  it("stays JSON without bytes, and with several byte arrays or one inside an array", async () => {
    const cases: [Record<string, unknown>, string][] = [
      [{ id: 7, note: null }, '{"id":7,"note":null}'],
      [{ a: new Uint8Array([1]), b: { c: new Uint8Array([2, 30]) } }, '{"a":[1],"b":{"c":[2,30]}}'],
      [{ list: [new Uint8Array([255])], n: 1 }, '{"list":[[255]],"n":1}'],
    ];
    for (const [args, json] of cases) {
      const { body, headers } = callRequest(args);
      expect(headers).toEqual({ "Content-Type": "application/json" });
      expect(await text(body)).toBe(json);
    }
    expect(() => callRequest({ a: new Blob(["x"]), b: new Uint8Array([1]) })).toThrow(TypeError);
  });
});

describe("listen", () => {
  it("hands over the payload only, shares one stream and stops after unsubscribing", async () => {
    const lines: string[] = [];
    const alerts: unknown[] = [];
    const tokens = vi.fn();
    const stopLines = await onAppLog((line) => lines.push(line));
    await onCashGapCriticalAlertsCreated((payload) => alerts.push(payload));
    await onTokenChanged(tokens);
    expect(transport.streams).toHaveLength(1);

    transport.stream.emit("app_log", JSON.stringify("ℹ️  x"));
    transport.stream.emit("cash_gap_critical_alerts_created", JSON.stringify({ count: 1, source: "check" }));
    transport.stream.emit("token_changed", "true");
    expect(lines).toEqual(["ℹ️  x"]);
    expect(alerts).toEqual([{ count: 1, source: "check" }]);
    expect(tokens).toHaveBeenCalledWith();

    stopLines();
    transport.stream.emit("app_log", JSON.stringify("later"));
    expect(lines).toEqual(["ℹ️  x"]);
    expect(transport.stream.count("app_log")).toBe(0);
  });
});

describe("a page the browser keeps for its back button", () => {
  const pageEvent = (type: string, persisted: boolean) => Object.assign(new Event(type), { persisted });

  it("holds no stream while hidden, and opens it again after the last event seen when shown", async () => {
    const page = new EventTarget();
    followPageVisits(page as Window, client);
    const lines: string[] = [];
    await onAppLog((line) => lines.push(line));
    transport.answer("refresh_skus", () => accepted(3));
    const refreshed = client.invoke("refresh_skus");
    await settle();
    const [first] = transport.streams;
    first.emit("app_log", JSON.stringify("before"));

    page.dispatchEvent(pageEvent("pagehide", true));
    expect(first.closed).toBe(true);
    page.dispatchEvent(pageEvent("pageshow", false));
    expect(transport.streams).toHaveLength(1);

    page.dispatchEvent(pageEvent("pageshow", true));
    expect(transport.streams).toHaveLength(2);
    const again = transport.streams[1];
    expect(again.path).toBe("/events?page=page-1&after=1");
    again.emit("ipc_reply", reply(3, { value: 40 }));
    again.emit("app_log", JSON.stringify("after"));
    await expect(refreshed).resolves.toBe(40);
    expect(lines).toEqual(["before", "after"]);
  });
});

describe("link opener", () => {
  afterEach(() => vi.restoreAllMocks());

  it("falls back to a new window when the shell cannot open the address", async () => {
    const opened = vi.spyOn(window, "open").mockImplementation(() => null);
    await openUrl("https://example.org");
    expect(opened).not.toHaveBeenCalled();
    expect(transport.bodyOf("plugin:opener|open_url")).toEqual({ url: "https://example.org" });

    transport.answer("plugin:opener|open_url", () => failed("not allowed"));
    await openUrl("https://example.org/b");
    expect(opened).toHaveBeenCalledWith("https://example.org/b", "_blank");
  });
});

describe("notification permission", () => {
  beforeEach(() => vi.resetModules());

  const freshNotifications = async () => {
    const client = await import("../../src/api/client");
    client.useClient(client.createClient(transport, "page-1"));
    return import("../../src/api/notifications");
  };
  const asked = () => transport.calls.filter((call) => call.command === "plugin:notification|is_permission_granted");

  it("asks the shell while undecided", async () => {
    const notifications = await freshNotifications();
    transport.answer("plugin:notification|is_permission_granted", () => ok(true));
    await expect(notifications.isPermissionGranted()).resolves.toBe(true);
    expect(asked()).toHaveLength(1);
  });

  it("answers from the page's own state once decided", async () => {
    const notifications = await freshNotifications();
    transport.answer("plugin:notification|request_permission", () => ok("denied"));
    await expect(notifications.requestPermission()).resolves.toBe("denied");
    await expect(notifications.isPermissionGranted()).resolves.toBe(false);
    expect(asked()).toHaveLength(0);
  });

  it("sends a title and a body", async () => {
    const notifications = await freshNotifications();
    await notifications.sendNotification({ title: "t", body: "b" });
    await notifications.sendNotification("only a title");
    const sent = transport.calls.filter((call) => call.command === "plugin:notification|notify").map((call) => call.body);
    expect(sent).toEqual([{ title: "t", body: "b" }, { title: "only a title", body: "" }]);
  });
});
