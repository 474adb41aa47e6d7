import { invoke } from "./client";

/** Closes the window, which ends the application. */
export async function closeWindow(): Promise<void> {
  await invoke("plugin:window|close");
}
