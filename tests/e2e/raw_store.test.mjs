// The raw store's figures through the real binary, on a fresh vault.
import assert from "node:assert/strict";
import { afterEach, test } from "node:test";
import { call, startApp, stopAll } from "./harness.mjs";

afterEach(stopAll);

test("raw_get_stats on a fresh vault answers an empty store", async () => {
  const app = await startApp();
  const stats = await call(app, "raw_get_stats");
  assert.deepEqual(
    [stats.status, stats.body],
    [200, '{"total_files":0,"total_size_bytes":0,"latest_fetched_at":null,"per_endpoint":[]}'],
  );
});
