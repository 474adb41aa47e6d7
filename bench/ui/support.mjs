// What the interface's benchmarks share: the interface's own modules bundled for node, and a clock
// that runs a piece of work once to warm up, then `rounds` times, and prints the mean.
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import path from "node:path";
import { stopIfOnlyLoading } from "../support/load_only.mjs";

const ui = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../ui");
const { build } = createRequire(path.join(ui, "package.json"))("esbuild");

/**
 * The module whose text is `exports` (export lines naming interface sources), bundled and loaded: a
 * script loads all its interface modules in this one call, where the load check stops it.
 */
export async function uiModules(exports, { external = [] } = {}) {
  const bundle = await build({
    stdin: { contents: exports, resolveDir: ui, loader: "js" },
    bundle: true,
    external,
    format: "esm",
    platform: "node",
    write: false,
  });
  const loaded = await import(`data:text/javascript;base64,${Buffer.from(bundle.outputFiles[0].text).toString("base64")}`);
  stopIfOnlyLoading();
  return loaded;
}

/** The mean milliseconds of one round of `run`, printed after `label` padded to `width`. */
export function time(label, run, { rounds, width, digits }) {
  run();
  const start = process.hrtime.bigint();
  for (let round = 0; round < rounds; round++) run();
  const perRound = Number(process.hrtime.bigint() - start) / rounds / 1e6;
  console.log(`${label.padEnd(width)} ${perRound.toFixed(digits)} ms`);
  return perRound;
}
