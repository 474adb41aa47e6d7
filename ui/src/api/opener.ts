import { invoke } from "./client";

/** Opens an outside address in the system's browser, else in a new window of the web view. */
export async function openUrl(url: string): Promise<void> {
  try {
    await invoke("plugin:opener|open_url", { url });
  } catch {
    window.open(url, "_blank");
  }
}
