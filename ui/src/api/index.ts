// The interface's one way to the native side.
export * as commands from "./commands";
export * from "./events";
export { openUrl } from "./opener";
export { isPermissionGranted, requestPermission, sendNotification, type NotificationPermission } from "./notifications";
export { closeWindow } from "./window";
export { invoke, listen, type Unsubscribe } from "./client";
