import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { connect } from "node:net";
import { join } from "node:path";
import { afterEach, test } from "node:test";
import { brotliDecompressSync } from "node:zlib";
import { freePort, request, startApp, stopAll, stopApp, UI_DIST } from "./harness.mjs";

afterEach(stopAll);

const builtPage = () => readFileSync(join(UI_DIST, "index.html"));

test("serves the page compressed to br clients and decoded to others", async () => {
  const app = await startApp();
  const compressed = await request(app, "/", { headers: { "Accept-Encoding": "gzip, br" } });
  assert.equal(compressed.status, 200);
  assert.equal(compressed.headers["content-encoding"], "br");
  assert.deepEqual(brotliDecompressSync(compressed.body), builtPage());

  const plain = await request(app, "/");
  assert.equal(plain.status, 200);
  assert.equal(plain.headers["content-encoding"], undefined);
  assert.deepEqual(plain.body, builtPage());

  const route = await request(app, "/monitoring?tab=reputation");
  assert.deepEqual(route.body, builtPage());
});

test("takes --port and listens on 127.0.0.1 only", async () => {
  const port = await freePort();
  const app = await startApp({ args: ["--port", String(port)] });
  assert.equal(app.origin, `http://127.0.0.1:${port}/`);
  const refused = await new Promise((resolve) => {
    const socket = connect({ host: "127.0.0.2", port }, () => resolve(false));
    socket.on("error", () => resolve(true));
  });
  assert.ok(refused, "127.0.0.2 must not reach the server");
});

for (const signal of ["SIGINT", "SIGTERM"]) {
  test(`${signal} ends the process with exit code 0`, async () => {
    const app = await startApp();
    assert.deepEqual(await stopApp(app, signal), { code: 0, signal: null });
  });
}

test("the page's head, body and asset references", async () => {
  const app = await startApp();
  const html = (await request(app, "/")).body.toString("utf8");
  assert.match(html, /<html lang="ru">/);
  const head = /<head>([\s\S]*)<\/head>/.exec(html)[1];
  const order = [
    /<meta charset="UTF-8"/,
    /<meta name="viewport" content="width=device-width, initial-scale=1.0"/,
    /<title>Quillon<\/title>/,
    /<script>[\s\S]*?ql:theme[\s\S]*?<\/script>/,
    /<script type="module" crossorigin src="\/assets\/[^"]+\.js"><\/script>/,
    /<link rel="stylesheet" crossorigin href="\/assets\/[^"]+\.css">/,
  ].map((pattern) => head.search(pattern));
  assert.ok(order.every((position) => position >= 0), `missing head parts: ${order}`);
  assert.deepEqual([...order].sort((a, b) => a - b), order);
  assert.match(html, /<body>\s*<div id="root"><\/div>\s*<\/body>/);

  const references = [...html.matchAll(/(?:src|href)="([^"]+)"/g)].map((match) => match[1]);
  const script = references.find((reference) => reference.endsWith(".js"));
  const scriptText = (await request(app, script)).body.toString("utf8");
  const dynamic = [...scriptText.matchAll(/import\(\s*["']\.\/([^"']+)["']\s*\)/g)].map((m) => `/assets/${m[1]}`);
  for (const reference of [...references, ...dynamic]) {
    assert.ok(reference.startsWith("/assets/"), `not absolute: ${reference}`);
    const asset = await request(app, reference);
    assert.notEqual(asset.headers["content-type"], "text/html", `${reference} is not in the table`);
  }
});
