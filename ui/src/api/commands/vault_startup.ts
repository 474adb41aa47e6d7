// Vault and start-up: the first-run commands and the recovery state.
import { invoke } from "../client";
import type { Text } from "./types";

export const first_time_is_needed = () => invoke<boolean>("first_time_is_needed");
export const first_time_validate_path = <T = unknown>(path: Text) => invoke<T>("first_time_validate_path", { path });
export const first_time_get_default_path = () => invoke<Text>("first_time_get_default_path");
/** The chosen folder, or null when the user cancelled. */
export const first_time_pick_directory = () => invoke<Text | null>("first_time_pick_directory");
export const first_time_finalize_setup = <T = unknown>(chosenPath: Text) =>
  invoke<T>("first_time_finalize_setup", { chosenPath });
export const recovery_get_state = <T = unknown>() => invoke<T | null>("recovery_get_state");
