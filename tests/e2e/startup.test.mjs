// The start of the real `quillon`: a first start, starts that end the process, recovery from a
// damaged database and its restore, and a shell that cannot start.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { join } from "node:path";
import { afterEach, test } from "node:test";
import { call, FRESH_STATUS, jsonLines, makeHome, runToExit, startApp, stopAll, stopApp } from "./harness.mjs";

afterEach(stopAll);

const vaultOf = (home) => join(home, "Documents", "Quillon");
const bootstrapOf = (home) => join(home, ".config", "com.quillon.app", "bootstrap.json");

function startupLines(home) {
  const file = join(vaultOf(home), "logs", "startup.jsonl");
  if (!existsSync(file)) return [];
  return jsonLines(file);
}

/** The steps of a log line, durations left out. */
function stepsOf(line) {
  return line.steps.map(({ duration_ms, ...rest }) => rest);
}

async function answer(app, command, args = {}) {
  const { status, body } = await call(app, command, args);
  return { status, body };
}

const ok = (body) => ({ status: 200, body });
const refused = (body) => ({ status: 400, body });

const STEPS_BEFORE_THE_DATABASE = [
  { step: "vault_resolve", result: "ok" },
  { step: "lock_acquire", result: "ok" },
  { step: "legacy_copy", result: "ok", copied: false, source: null },
  { step: "legacy_profile_copy", result: "ok", copied: false, source: null },
  {
    step: "legacy_token_copy",
    result: "ok",
    copied_enc: false,
    copied_legacy: false,
    source_enc: null,
    source_legacy: null,
  },
];

test("a first start creates and migrates the default vault; the next start finds it ready", async () => {
  const home = makeHome();
  const vault = vaultOf(home);
  try {
    const first = await startApp({ home });
    const bootstrap = JSON.parse(readFileSync(bootstrapOf(home), "utf8"));
    assert.deepEqual(
      bootstrap.vaults.map(({ name, path }) => ({ name, path })),
      [{ name: "Основной", path: vault }],
    );
    const [line] = startupLines(home);
    assert.equal(line.startup_result, "ok");
    assert.deepEqual(line.migrations_applied, [2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17]);
    const snapshot = line.steps.find((step) => step.step === "safe_migrate_post").snapshot_created;
    assert.match(snapshot, /^auto_pre_v17_/);
    assert.deepEqual(stepsOf(line), [
      { step: "bootstrap_resolve", result: "ok", resolution: "first_time" },
      ...STEPS_BEFORE_THE_DATABASE,
      { step: "safe_migrate_pre", result: "ok", applied: [], snapshot_created: null, stamped_from_legacy: false, was_empty: true },
      { step: "db_open", result: "ok" },
      {
        step: "safe_migrate_post",
        result: "ok",
        applied: [2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17],
        snapshot_created: snapshot,
        stamped_from_legacy: true,
      },
      { step: "record_legacy_sources", result: "ok" },
    ]);

    const status = JSON.parse((await answer(first, "vault_get_status")).body);
    assert.deepEqual([status.schema_version, status.migrated_from_legacy, status.snapshot_count], [17, true, 1]);
    const listed = JSON.parse((await answer(first, "vault_list_snapshots")).body);
    assert.deepEqual(listed.map((entry) => entry.id), [snapshot]);
    assert.deepEqual(
      await answer(first, "get_status"),
      ok(FRESH_STATUS),
    );
    assert.deepEqual(await answer(first, "recovery_get_state"), ok("null"));
    assert.deepEqual(await answer(first, "first_time_is_needed"), ok("true"));
    assert.deepEqual(await answer(first, "first_time_get_default_path"), ok(JSON.stringify(vault)));
    assert.deepEqual(await answer(first, "first_time_get_current_vault_path"), ok(JSON.stringify(vault)));
    assert.deepEqual(await answer(first, "recovery_restore_snapshot", { id: "x" }), refused("Recovery mode не активен"));

    assert.equal((await stopApp(first)).code, 0);
    assert.equal(existsSync(join(vault, ".vault.lock")), false);

    const second = await startApp({ home });
    const lines = startupLines(home);
    assert.equal(lines.length, 2);
    assert.deepEqual(lines[1].migrations_applied, []);
    assert.deepEqual(stepsOf(lines[1]).slice(0, 1), [{ step: "bootstrap_resolve", result: "ok", resolution: "ready" }]);
    for (const name of ["safe_migrate_pre", "safe_migrate_post"]) {
      const step = lines[1].steps.find((recorded) => recorded.step === name);
      assert.deepEqual([step.applied, step.snapshot_created], [[], null], name);
    }
    await stopApp(second);
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});

test("starts that cannot go on end the process with their line and code, and log nothing", async (t) => {
  const cases = [
    {
      name: "bootstrap.json that is not JSON",
      prepare: (home) => {
        mkdirSync(join(home, ".config", "com.quillon.app"), { recursive: true });
        writeFileSync(bootstrapOf(home), "{");
      },
      line: /^\[Vault\] Startup failed at 'bootstrap_resolve': JSON error: .+$/m,
      code: 1,
    },
    {
      name: "no HOME and no XDG folders",
      env: { HOME: undefined, XDG_CONFIG_HOME: undefined, XDG_DATA_HOME: undefined },
      line: /^\[Vault\] Startup failed at 'bootstrap_resolve': Could not determine OS config directory for bootstrap\.json$/m,
      code: 1,
    },
    {
      name: "Documents is a file",
      prepare: (home) => writeFileSync(join(home, "Documents"), "not a folder"),
      line: /^\[Vault\] Startup failed at 'vault_create': .+$/m,
      code: 1,
    },
    {
      name: "a folder named quillon.db in the working folder",
      prepare: (home) => mkdirSync(join(home, "cwd", "quillon.db"), { recursive: true }),
      line: (home) =>
        new RegExp(
          `^\\[Vault\\] Startup failed at 'legacy_copy': IO error at ${join(vaultOf(home), "data", "primary.db")}: .+$`,
          "m",
        ),
      code: 1,
    },
  ];
  for (const each of cases) {
    await t.test(each.name, async () => {
      const home = makeHome();
      try {
        each.prepare?.(home);
        const { code, stderr } = await runToExit({ home, env: each.env });
        assert.equal(code, each.code);
        assert.match(stderr, typeof each.line === "function" ? each.line(home) : each.line);
        assert.deepEqual(startupLines(home), []);
      } finally {
        rmSync(home, { recursive: true, force: true });
      }
    });
  }
});

test("a second quillon on the same HOME names the first and leaves its lock alone", async () => {
  const home = makeHome();
  try {
    const first = await startApp({ home });
    const lockFile = join(vaultOf(home), ".vault.lock");
    const lock = readFileSync(lockFile, "utf8");
    const { pid, host } = JSON.parse(lock);
    assert.equal(pid, first.child.pid);
    const second = await runToExit({ home });
    assert.equal(second.code, 2);
    assert.equal(
      second.stderr,
      `[Vault] Quillon уже запущен (PID ${pid} на ${host}). Закройте окно и попробуйте снова.\n`,
    );
    assert.equal(readFileSync(lockFile, "utf8"), lock);
    assert.equal(startupLines(home).length, 1);
    await stopApp(first);
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});

test("a damaged database starts in recovery mode, and a restore brings the snapshot back for the next start", async () => {
  const home = makeHome();
  const data = join(vaultOf(home), "data");
  try {
    await stopApp(await startApp({ home }));
    const garbage = Buffer.alloc(4096, 0x5a);
    writeFileSync(join(data, "primary.db"), garbage);
    for (const side of ["primary.db-wal", "primary.db-shm"]) rmSync(join(data, side), { force: true });

    const app = await startApp({ home });
    const debug = 'SafeMigrateFailed { message: "SQLite error: file is not a database" }';
    assert.ok(
      app.stderr.includes(
        `[Vault] Recovery triggered at step 'safe_migrate_pre': ${debug}\n` +
          "[Vault] Starting in RECOVERY mode — DB stage 'safe_migrate_pre' failed. UI will route to /recovery.\n",
      ),
      app.stderr,
    );
    const state =
      '{"reason":{"kind":"safe_migrate_failed","message":"SQLite error: file is not a database"},"failed_step":"safe_migrate_pre"}';
    assert.deepEqual(await answer(app, "recovery_get_state"), ok(state));
    const line = startupLines(home)[1];
    assert.deepEqual(stepsOf(line).slice(-2), [
      STEPS_BEFORE_THE_DATABASE.at(-1),
      { step: "recovery_triggered", result: "failed", message: debug, failed_step: "safe_migrate_pre" },
    ]);
    assert.equal(line.steps.at(-1).duration_ms, 0);
    assert.deepEqual(
      [line.migrations_applied, line.startup_result, line.failed_step, line.error, line.recovery_offered],
      [[], "failed", "safe_migrate_pre", debug, true],
    );
    assert.equal(JSON.parse((await answer(app, "get_status")).body).last_sync, null);
    assert.deepEqual(await answer(app, "first_time_is_needed"), ok("true"));

    assert.deepEqual(await answer(app, "recovery_restore_snapshot", { id: "x" }), refused("Snapshot not found: x"));
    const [snapshot] = JSON.parse((await answer(app, "vault_list_snapshots")).body);
    assert.deepEqual(await answer(app, "recovery_restore_snapshot", { id: snapshot.id }), ok("null"));
    const backups = readdirSync(data).filter((name) => /^primary_pre_restore_.+\.db$/.test(name));
    assert.equal(backups.length, 1);
    assert.deepEqual(readFileSync(join(data, backups[0])), garbage);
    assert.deepEqual(await answer(app, "recovery_get_state"), ok(state));
    await stopApp(app);

    const next = await startApp({ home });
    assert.deepEqual(await answer(next, "recovery_get_state"), ok("null"));
    assert.equal(startupLines(home)[2].startup_result, "ok");
    await stopApp(next);
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});

test("a logs path that is a file costs only the log line", async () => {
  const home = makeHome();
  try {
    await stopApp(await startApp({ home }));
    const logs = join(vaultOf(home), "logs");
    rmSync(logs, { recursive: true, force: true });
    writeFileSync(logs, "in the way");
    const app = await startApp({ home });
    assert.match(app.stderr, new RegExp(`^\\[Vault\\] Failed to write startup log: IO error at ${logs}: .+$`, "m"));
    assert.equal((await answer(app, "get_status")).status, 200);
    await stopApp(app);
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});

test("a shell that cannot take its port ends the process with 101", async () => {
  const blocker = createServer();
  await new Promise((resolve) => blocker.listen(0, "127.0.0.1", resolve));
  const home = makeHome();
  try {
    const { code, stderr } = await runToExit({ home, args: ["--port", String(blocker.address().port)] });
    assert.equal(code, 101);
    assert.match(stderr, /^Failed to build the application: .+\n$/m);
    assert.equal(stderr.split("\n").filter((text) => text.startsWith("Failed")).length, 1);
  } finally {
    blocker.close();
    rmSync(home, { recursive: true, force: true });
  }
});

test("a profile left in the working folder is copied into the vault and read from there", async () => {
  const home = makeHome();
  try {
    const cwd = join(home, "cwd");
    mkdirSync(cwd, { recursive: true });
    const profile = {
      sellers: [
        {
          id: "seller_1",
          name: "Магазин",
          marketplaces: {
            wildberries: { token: "t", last_validated: "2024-03-05T10:07:09Z", active: true, additional_params: {} },
          },
        },
      ],
      spreadsheet_id: "",
    };
    writeFileSync(join(cwd, "user_profile.json"), JSON.stringify(profile));
    await stopApp(await startApp({ home }));
    rmSync(join(cwd, "user_profile.json"));
    const app = await startApp({ home });
    assert.deepEqual(
      await answer(app, "get_status"),
      ok('{"google_connected":true,"wildberries_connected":true,"last_sync":null,"message":"✅ Все подключения готовы","is_syncing":false,"wb_seller_name":"Магазин","wb_token_last_validated":"2024-03-05 10:07:09"}'),
    );
    const copied = join(vaultOf(home), "data", "user_profile.json");
    assert.deepEqual(JSON.parse(readFileSync(copied, "utf8")), profile);
    await stopApp(app);
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});
