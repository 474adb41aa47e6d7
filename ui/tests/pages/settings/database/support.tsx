// One section of the database tab rendered alone over the fake shell.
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
