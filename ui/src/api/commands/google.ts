// Google account and Sheets export.
import { invoke } from "../client";
import type { Text } from "./types";

export const export_to_google_sheets = (tabName: Text = "normalized_metrics") =>
  invoke<unknown>("export_to_google_sheets", { tabName });

/** Signs in to Google in the browser and checks the spreadsheet; an empty id keeps the stored one. */
export const connect_google = (sheetsId: Text) => invoke<boolean>("connect_google", { sheetsId });
