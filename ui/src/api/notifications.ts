// Desktop notifications through the shell's notification plug-in. The permission state is the
// page's own: it starts "default" and takes the answer of each permission request.
import { invoke } from "./client";

export type NotificationPermission = "default" | "granted" | "denied";

let permission: NotificationPermission = "default";

export async function isPermissionGranted(): Promise<boolean> {
  if (permission !== "default") return permission === "granted";
  return invoke<boolean>("plugin:notification|is_permission_granted");
}

export async function requestPermission(): Promise<NotificationPermission> {
  permission = await invoke<NotificationPermission>("plugin:notification|request_permission");
  return permission;
}

/** A bare text is the title of a notification without body. */
export async function sendNotification(options: string | { title: string; body?: string }): Promise<void> {
  const { title, body = "" } = typeof options === "string" ? { title: options } : options;
  await invoke("plugin:notification|notify", { title, body });
}
