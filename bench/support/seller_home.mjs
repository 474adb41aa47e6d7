// The large seller's vault for the interface's benchmarks (bench/support/seller_vault.h) and the
// application started on it. The vault is the one under the HOME that SELLER_VAULT_HOME names (made
// before by build/bench/make_seller_vault, used as it is), or one made now by that command into a
// HOME of `makeHome`'s, of the size SELLER_VAULT_SIZE gives as "<products>x<days>" (default
// 1000x365).
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";

const LAUNCH_LINE = /^http:\/\/127\.0\.0\.1:(\d+)\/launch\?key=([0-9a-f]{64})$/m;

/** The database file of the vault under `home`. */
export const sellerDatabase = (home) => join(home, "Documents", "Quillon", "data", "primary.db");

/** The HOME holding the seller's vault, made now unless SELLER_VAULT_HOME names one. */
export function sellerHome(build, makeHome) {
  const kept = process.env.SELLER_VAULT_HOME;
  if (kept) return kept;
  const [products, days] = (process.env.SELLER_VAULT_SIZE ?? "1000x365").split("x");
  const home = makeHome();
  const started = performance.now();
  const made = execFileSync(join(build, "bench", "make_seller_vault"), ["--products", products, "--days", days, "--home", home], {
    encoding: "utf8",
    maxBuffer: 64 * 1024 * 1024,
  });
  const summary = made.split("\n").filter((line) => /products × |GB under/.test(line));
  console.log(`vault made in ${((performance.now() - started) / 1000).toFixed(1)} s: ${summary.join("; ")}`);
  return home;
}

/**
 * The app started on `home` as the harness starts it, waiting as long as its start takes (a vault
 * whose sums are not built yet builds them first). Ended by `app.child.kill()`, after which
 * `app.exited` resolves.
 */
export async function startOnHome(home) {
  const cwd = join(home, "cwd");
  mkdirSync(cwd, { recursive: true });
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: "", XDG_DATA_HOME: "", DISPLAY: "", WAYLAND_DISPLAY: "" };
  const child = spawn(process.env.QUILLON_BIN, ["--headless"], { cwd, env, stdio: ["ignore", "pipe", "pipe"] });
  const exited = new Promise((done) => child.on("exit", done));
  const started = performance.now();
  let stdout = "";
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const [, port, key] = await new Promise((done, fail) => {
    const read = (chunk) => {
      stdout += chunk;
      const match = LAUNCH_LINE.exec(stdout);
      if (!match) return;
      // What the app prints after its address is read and dropped.
      child.stdout.off("data", read);
      child.stdout.resume();
      done(match);
    };
    child.stdout.on("data", read);
    child.on("exit", (code) => fail(new Error(`the app exited with ${code} before its address; stderr: ${stderr}`)));
  });
  console.log(`the application's start: ${((performance.now() - started) / 1000).toFixed(1)} s`);
  return { child, exited, home, port: Number(port), origin: `http://127.0.0.1:${port}/`, cookie: `quillon_${port}=${key}` };
}
