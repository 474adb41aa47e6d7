// A vault carried to another one end to end: exported with its raw cache by one running binary,
// posted as bytes to a second, whose database then answers with the first's.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, test } from "node:test";
import { call, makeHome, startApp, stopAll } from "./harness.mjs";

afterEach(stopAll);

const vaultOf = (home) => join(home, "Documents", "Quillon");

/** The answer of a command that must succeed. */
async function answer(app, command, args) {
  const reply = await call(app, command, args);
  assert.equal(reply.status, 200, `${command}: ${reply.body}`);
  return JSON.parse(reply.body);
}

test("an archive exported by one vault is imported into another", async () => {
  const homes = [makeHome(), makeHome()];
  try {
    const first = await startApp({ home: homes[0] });
    const second = await startApp({ home: homes[1] });

    await answer(first, "save_constant", { key: "e2e_rate", value: 12.5, unit: "%", description: "из архива" });
    const rawFolder = join(vaultOf(homes[0]), "raw_cache", "ab");
    mkdirSync(rawFolder, { recursive: true });
    writeFileSync(join(rawFolder, "ab01.json.zst"), "raw answer bytes");

    const exported = await answer(first, "vault_export", { args: { include_raw: true } });
    assert.match(exported.path, /\/exports\/quillon_[0-9a-f]{8}_\d{8}-\d{6}\.zip$/);
    assert.equal(exported.include_raw, true);

    const imported = await answer(second, "vault_import", {
      args: {
        file_bytes: Array.from(readFileSync(exported.path)),
        file_name: "a.zip",
        replace_existing: true,
        allow_different_vault_id: true,
      },
    });
    assert.equal(imported.archive_schema_version, 17);
    assert.equal(imported.archive_app_version, "0.1.0");
    assert.deepEqual(imported.applied_migrations, []);
    assert.match(imported.replaced_primary_stash, /\/data\/primary_pre_import_\d{8}T\d{6}\.db$/);
    assert.deepEqual(imported.imported_row_counts, exported.row_counts);

    const constantsOfFirst = await answer(first, "get_constants", {});
    assert.ok(constantsOfFirst.some((row) => row.key === "e2e_rate"));
    assert.deepEqual(await answer(second, "get_constants", {}), constantsOfFirst);
    assert.equal(readFileSync(join(vaultOf(homes[1]), "raw_cache", "ab", "ab01.json.zst"), "utf8"), "raw answer bytes");
    for (const app of [first, second]) assert.doesNotMatch(app.stderr, /error/i);
  } finally {
    await stopAll();
    for (const home of homes) rmSync(home, { recursive: true, force: true });
  }
});
