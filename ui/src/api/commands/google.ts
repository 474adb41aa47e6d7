// Google account and Sheets export.
import { invoke } from "../client";
import type { Text } from "./types";

export const export_to_google_sheets = (tabName: Text = "normalized_metrics") =>
  invoke<unknown>("export_to_google_sheets", { tabName });
