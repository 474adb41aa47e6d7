// End-to-end harness: starts the real `quillon --headless`, reads its launch address, and drives
// Debian's Chromium through playwright-core. Everything started here is stopped by `stopAll`.
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";

// playwright-core is pinned with the interface's packages.
const require = createRequire(new URL("../../ui/package.json", import.meta.url));
const { chromium } = require("playwright-core");

export const CHROMIUM = process.env.QUILLON_CHROMIUM ?? "/usr/bin/chromium";
const BINARY = process.env.QUILLON_BIN;
export const UI_DIST = process.env.QUILLON_UI_DIST;

const running = new Set();

function requireEnvironment() {
  if (!BINARY || !existsSync(BINARY)) throw new Error(`QUILLON_BIN does not name the built binary: ${BINARY}`);
}

/** Starts the binary with a HOME of its own; resolves once it printed its launch address. */
export async function startApp({ args = [], env = {} } = {}) {
  requireEnvironment();
  const home = mkdtempSync(join(tmpdir(), "quillon-e2e-home-"));
  const child = spawn(BINARY, ["--headless", ...args], {
    env: { ...process.env, HOME: home, XDG_CONFIG_HOME: "", XDG_DATA_HOME: "", ...env },
    stdio: ["ignore", "pipe", "pipe"],
  });
  const app = { child, home, stdout: "", stderr: "", exited: null };
  app.exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal })));
  running.add(app);
  child.stderr.on("data", (chunk) => (app.stderr += chunk));
  app.url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no launch address within 30 s; stderr: ${app.stderr}`)), 30_000);
    child.stdout.on("data", (chunk) => {
      app.stdout += chunk;
      const match = /^(http:\/\/127\.0\.0\.1:\d+\/)$/m.exec(app.stdout);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    });
    app.exited.then(({ code }) => reject(new Error(`quillon exited with ${code} before its address; stderr: ${app.stderr}`)));
  });
  return app;
}

/** Sends a signal and resolves with the exit code. */
export async function stopApp(app, signal = "SIGTERM") {
  if (app.child.exitCode === null && app.child.signalCode === null) app.child.kill(signal);
  const outcome = await app.exited;
  running.delete(app);
  rmSync(app.home, { recursive: true, force: true });
  return outcome;
}

export async function launchBrowser() {
  if (!existsSync(CHROMIUM)) {
    throw new Error(`Chromium is missing at ${CHROMIUM}: install Debian's chromium (scripts/install-deps)`);
  }
  const args = [
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
  ];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  // A non-persistent launch runs on a fresh, temporary profile.
  const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args });
  running.add(browser);
  return browser;
}

/** A page that records console errors, uncaught errors and failed requests. */
export async function openPage(browser, contextOptions = {}) {
  const context = await browser.newContext(contextOptions);
  const page = await context.newPage();
  const problems = { consoleErrors: [], pageErrors: [], failedRequests: [] };
  page.on("console", (message) => message.type() === "error" && problems.consoleErrors.push(message.text()));
  page.on("pageerror", (error) => problems.pageErrors.push(String(error)));
  page.on("requestfailed", (request) => problems.failedRequests.push(request.url()));
  page.on("response", (response) => response.status() >= 400 && problems.failedRequests.push(response.url()));
  return { page, context, problems };
}

/** Ends every browser and binary still running; call after each test, failed ones too. */
export async function stopAll() {
  for (const item of [...running]) {
    if (typeof item.close === "function") {
      await item.close().catch(() => {});
      running.delete(item);
    } else {
      await stopApp(item);
    }
  }
}
