import type { Browser, BrowserContext } from "playwright-core";

export const CHROMIUM: string;
export function launchBrowser(options?: { userDataDir?: undefined }): Promise<Browser>;
export function launchBrowser(options: { userDataDir: string }): Promise<BrowserContext>;
