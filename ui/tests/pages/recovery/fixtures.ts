// A snapshot as `vault_list_snapshots` lists it, automatic and unchecked unless given.
export function snapshot(fields: Partial<{ id: string; integrity_ok: boolean | null; note: string | null }> = {}) {
  return {
    id: "auto_x",
    file: "auto_x.db.zst",
    reason: "pre_migration",
    schema_version: 13,
    created_at: "2025-02-03T04:05:00Z",
    app_version: "0.1.0",
    size_bytes: 2_097_152,
    compressed_bytes: 1536,
    note: null,
    integrity_ok: null,
    integrity_verified_at: null,
    ...fields,
  };
}
