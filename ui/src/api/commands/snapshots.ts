// Snapshots, export and import. The vault commands that take an optional or more than one value
// take one `args` object with snake_case keys.
import { invoke } from "../client";
import type { Optional, Row, Text } from "./types";

export const vault_get_status = <T = unknown>() => invoke<T>("vault_get_status");
export const vault_list_snapshots = <T = unknown>() => invoke<T>("vault_list_snapshots");
/** The new snapshot's id. */
export const vault_create_snapshot = (note: Optional<Text> = null) =>
  invoke<Text>("vault_create_snapshot", { args: { note } });
export const vault_delete_snapshot = (id: Text) => invoke<null>("vault_delete_snapshot", { id });
export const vault_verify_snapshot = <T = unknown>(id: Text) => invoke<T>("vault_verify_snapshot", { id });
export const vault_restore_snapshot = (id: Text) => invoke<null>("vault_restore_snapshot", { id });
export const vault_integrity_check = <T = unknown>() => invoke<T>("vault_integrity_check");
/** No policy: the default one. */
export const vault_gc_snapshots = <T = unknown>(policy: Optional<Row> = null) =>
  invoke<T>("vault_gc_snapshots", { args: { policy } });
export const export_csv = <T = unknown>(tables: Text[]) => invoke<T>("export_csv", { tables });
export const vault_export = <T = unknown>(includeRaw = true) =>
  invoke<T>("vault_export", { args: { include_raw: includeRaw } });

/** Sends the file itself as the call's bytes (read by the browser as it goes out), with its name. */
export async function vault_import<T = unknown>(file: File, replaceExisting: boolean, allowDifferentVaultId: boolean): Promise<T> {
  return invoke<T>("vault_import", {
    args: {
      file_bytes: file,
      file_name: file.name,
      replace_existing: replaceExisting,
      allow_different_vault_id: allowDifferentVaultId,
    },
  });
}
