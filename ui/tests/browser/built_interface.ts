// The interface built as the application embeds it, into a temporary folder, once per test file.
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { build } from "vite";

const UI = resolve(__dirname, "../..");

// A production build takes a few seconds alone but minutes on a two-core machine that also runs the
// native suites; this bounds a build that hangs, not one that is slow.
export const BUILD_TIMEOUT_MS = 600_000;

export async function buildInterface(): Promise<string> {
  const outDir = mkdtempSync(join(tmpdir(), "quillon-ui-"));
  await build({
    root: UI,
    configFile: join(UI, "vite.config.ts"),
    logLevel: "silent",
    build: { outDir, emptyOutDir: true },
  });
  return outDir;
}
