// Calls through the real command dispatcher, end to end.
import assert from "node:assert/strict";
import { afterEach, test } from "node:test";
import { call, FRESH_STATUS, launchBrowser, openWithClient, request, startApp, stopAll } from "./harness.mjs";

afterEach(stopAll);

test("get_status on a fresh HOME, and names no command has", async () => {
  const app = await startApp();
  const status = await call(app, "get_status");
  assert.deepEqual([status.status, status.headers["content-type"], status.body], [200, "application/json", FRESH_STATUS]);
  for (const name of ["nope", "Get_status"]) {
    const refused = await call(app, name);
    assert.deepEqual([refused.status, refused.headers["content-type"], refused.body], [400, "text/plain; charset=utf-8", `Command ${name} not found`]);
  }
});

test("a body that is not JSON runs nothing; a bytes body reaches the command as bytes", async () => {
  const app = await startApp();
  const broken = await request(app, "/ipc/get_status", { method: "POST", body: '{"a":', headers: { "Content-Type": "application/json" } });
  assert.equal(broken.status, 400);
  assert.match(broken.body.toString(), /EOF while parsing/);
  const bytes = await request(app, "/ipc/notifications_list", {
    method: "POST",
    body: Buffer.from([1, 2, 3]),
    headers: { "Content-Type": "application/octet-stream" },
  });
  assert.equal(bytes.status, 400);
  assert.equal(
    bytes.body.toString(),
    "invalid args `unreadOnly` for command `notifications_list`: command notifications_list expected a value for key unreadOnly but the IPC call used a bytes payload",
  );
});

test("get_status through the page's own client", async () => {
  const app = await startApp();
  const browser = await launchBrowser();
  const page = await openWithClient(browser, app);
  const status = await page.evaluate(() => window.quillon.commands.get_status());
  assert.deepEqual(status, JSON.parse(FRESH_STATUS));
});
