import { render } from "solid-js/web";
import ApplicationRoot from "./shell/routes";
import { applyColorScheme, initialColorScheme } from "./shell/theme";

/** Applies the colour scheme and mounts the application into the element "root". */
export function startApplication(): void {
  applyColorScheme(initialColorScheme());
  const root = document.getElementById("root");
  if (!root) {
    throw new Error("Root element not found");
  }
  render(() => <ApplicationRoot />, root);
}
