// @vitest-environment node
// The spreadsheet library is loaded when a spreadsheet is first read or written, not with the page.
import { readdirSync, readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import { BUILD_TIMEOUT_MS, buildInterface } from "../browser/built_interface";

let app: string;
beforeAll(async () => {
  app = await buildInterface();
}, BUILD_TIMEOUT_MS);
afterAll(() => {
  if (app) rmSync(app, { recursive: true, force: true });
});

it("keeps the spreadsheet library out of the page's first chunk", () => {
  const entry = /<script type="module"[^>]*src="\/([^"]+)"/.exec(readFileSync(join(app, "index.html"), "utf8"))![1];
  const library = (file: string) => readFileSync(join(app, file), "utf8").includes("SheetJS");
  expect(library(entry)).toBe(false);
  const chunks = readdirSync(join(app, "assets")).map((file) => `assets/${file}`);
  expect(chunks.filter((file) => file.endsWith(".js") && library(file))).toHaveLength(1);
});
