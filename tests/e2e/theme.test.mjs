import assert from "node:assert/strict";
import { after, afterEach, before, test } from "node:test";
import { launchBrowser, openPage, startApp, stopAll } from "./harness.mjs";

let app;
let browser;
before(async () => {
  app = await startApp();
  browser = await launchBrowser();
});
after(stopAll);

// Each case gets a context of its own, closed after it.
let open = [];
afterEach(async () => {
  await Promise.all(open.map((context) => context.close()));
  open = [];
});

const storageScripts = {
  dark: () => localStorage.setItem("ql:theme", "dark"),
  light: () => localStorage.setItem("ql:theme", "light"),
  Dark: () => localStorage.setItem("ql:theme", "Dark"),
  empty: () => localStorage.setItem("ql:theme", ""),
  none: () => {},
  throwing: () =>
    Object.defineProperty(window, "localStorage", {
      get() {
        throw new Error("storage denied");
      },
    }),
};

async function loadTheme({ stored, system, preloadOnly }) {
  const { page, context, problems } = await openPage(browser, { colorScheme: system });
  open.push(context);
  await page.addInitScript(storageScripts[stored]);
  if (preloadOnly) await page.route("**/assets/*.js", (route) => route.abort());
  await page.goto(app.url, { waitUntil: "load" });
  if (!preloadOnly) await page.waitForFunction(() => document.getElementById("root").childElementCount > 0);
  const read = await page.evaluate(() => {
    const style = getComputedStyle(document.documentElement);
    const token = (name) => style.getPropertyValue(name).trim();
    return {
      attribute: document.documentElement.getAttribute("data-color-scheme"),
      background: token("--color-background"),
      primary: token("--color-primary"),
      insetShadow: token("--shadow-inset-sm"),
      sidebar: token("--sidebar-bg"),
    };
  });
  return { ...read, pageErrors: problems.pageErrors };
}

const LIGHT_INSET = "inset 0 1px 0 #ffffff1f, inset 0 -1px 0 #00000008";
const DARK_INSET = "inset 0 1px 0 #ffffff0f, inset 0 -1px 0 #0003";

const preloadCases = [
  { stored: "dark", system: "light", attribute: "dark", background: "#0b0f19", primary: "#2dd4bf", insetShadow: LIGHT_INSET },
  { stored: "Dark", system: "light", attribute: null, background: "#f5f5f4", insetShadow: LIGHT_INSET },
  { stored: "empty", system: "light", attribute: null, background: "#f5f5f4" },
  { stored: "Dark", system: "dark", attribute: null, background: "#0b0f19", insetShadow: DARK_INSET },
  { stored: "empty", system: "dark", attribute: null, background: "#0b0f19" },
  { stored: "throwing", system: "light", attribute: null, background: "#f5f5f4" },
  { stored: "throwing", system: "dark", attribute: null, background: "#0b0f19" },
];

for (const expected of preloadCases) {
  test(`pre-load only: stored ${expected.stored}, system ${expected.system}`, async () => {
    const seen = await loadTheme({ stored: expected.stored, system: expected.system, preloadOnly: true });
    assert.equal(seen.attribute, expected.attribute);
    assert.equal(seen.background, expected.background);
    if (expected.primary) assert.equal(seen.primary, expected.primary);
    if (expected.insetShadow) assert.equal(seen.insetShadow, expected.insetShadow);
    assert.deepEqual(seen.pageErrors, []);
  });
}

const startCases = [
  { stored: "light", system: "dark", attribute: "light", background: "#f5f5f4" },
  { stored: "dark", system: "light", attribute: "dark", background: "#0b0f19" },
  { stored: "none", system: "dark", attribute: "dark", background: "#0b0f19" },
  { stored: "Dark", system: "light", attribute: "light", background: "#f5f5f4" },
  { stored: "none", system: "light", attribute: "light", background: "#f5f5f4" },
];

for (const expected of startCases) {
  test(`with the main script: stored ${expected.stored}, system ${expected.system}`, async () => {
    const seen = await loadTheme({ stored: expected.stored, system: expected.system, preloadOnly: false });
    assert.equal(seen.attribute, expected.attribute);
    assert.equal(seen.background, expected.background);
    assert.equal(seen.sidebar, "#1c1917");
    assert.deepEqual(seen.pageErrors, []);
  });
}
