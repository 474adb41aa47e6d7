// One section of the database tab rendered alone over the fake shell, its buttons, and the raw
// cache's figures the raw-cache sections read.
import { render } from "@solidjs/testing-library";
import type { Component } from "solid-js";
import { settle } from "../../../support/fake_shell";

export async function renderSection(Section: Component) {
  render(() => <Section />);
  await settle();
}

export const button = (container: HTMLElement | Document, label: string): HTMLButtonElement => {
  const found = [...container.querySelectorAll("button")].find((candidate) => candidate.textContent?.trim() === label);
  if (!found) throw new Error(`no button "${label}"`);
  return found;
};

/** Twelve raw files of two endpoints, one never fetched. */
export const RAW_STATS = {
  total_files: 12,
  total_size_bytes: 2048,
  latest_fetched_at: null,
  per_endpoint: [
    { endpoint: "orders", count: 7, size_bytes: 1024, latest_fetched_at: "2026-12-14T06:00:00Z" },
    { endpoint: "stocks", count: 5, size_bytes: 1024, latest_fetched_at: null },
  ],
};
