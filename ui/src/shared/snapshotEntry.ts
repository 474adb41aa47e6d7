// A snapshot as `vault_list_snapshots` lists it, which the recovery page and the database settings
// both show.
export interface SnapshotEntry {
  id: string;
  schema_version: number;
  created_at: string;
  app_version: string;
  size_bytes: number;
  compressed_bytes: number;
  note: string | null;
  integrity_ok: boolean | null;
}
