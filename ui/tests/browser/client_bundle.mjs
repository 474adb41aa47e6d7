// The interface's client (ui/src/api) bundled into one script that puts it on `window.quillon`,
// so that a test page, or the real page, can call the wrappers as the interface does.
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const require = createRequire(new URL("../../package.json", import.meta.url));
const esbuild = require("esbuild");

let bundled;

export async function clientBundle() {
  bundled ??= esbuild
    .build({
      entryPoints: [fileURLToPath(new URL("../../src/api/index.ts", import.meta.url))],
      bundle: true,
      format: "iife",
      globalName: "quillon",
      target: "es2022",
      write: false,
      logLevel: "silent",
    })
    .then((result) => result.outputFiles[0].text);
  return bundled;
}
