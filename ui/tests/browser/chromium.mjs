// Debian's Chromium driven by playwright-core, for the interface's browser tests and the
// end-to-end tests alike.
import { existsSync } from "node:fs";
import { createRequire } from "node:module";

// playwright-core is pinned with the interface's packages.
const require = createRequire(new URL("../../package.json", import.meta.url));
const { chromium } = require("playwright-core");

export const CHROMIUM = process.env.QUILLON_CHROMIUM ?? "/usr/bin/chromium";

/** A headless browser on a fresh temporary profile; `userDataDir` keeps one across launches. */
export async function launchBrowser({ userDataDir } = {}) {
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
  const options = { executablePath: CHROMIUM, headless: true, args };
  if (userDataDir) {
    // A persistent context is the browser itself; closing it ends the browser.
    return chromium.launchPersistentContext(userDataDir, options);
  }
  return chromium.launch(options);
}
