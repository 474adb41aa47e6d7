/// <reference types="vitest/config" />
import { defineConfig } from "vite";
import solid from "vite-plugin-solid";
import { systemDarkScheme } from "./build-tools/system-dark-scheme";

export default defineConfig({
  plugins: [solid()],
  base: "/",
  css: { postcss: { plugins: [systemDarkScheme()] } },
  build: {
    // The native side embeds every file of the output folder; a copied public folder has no place here.
    copyPublicDir: false,
    chunkSizeWarningLimit: 2048,
  },
  test: {
    environment: "jsdom",
    // West of UTC, so that a formatter converting to local time would show the wrong day.
    env: { TZ: "America/New_York" },
    include: ["tests/**/*.test.{ts,tsx}"],
    setupFiles: ["tests/setup/blob_reading.ts", "tests/setup/windowed_tables.ts"],
    // Page tests render whole tables; on a loaded two-core machine Vitest's 5 s default runs out.
    testTimeout: 30_000,
  },
});
