// Renders the whole interface, or one page alone, at an address as the page script does.
import { render } from "@solidjs/testing-library";
import { Route, Router } from "@solidjs/router";
import type { Component } from "solid-js";
import ApplicationRoot from "../../src/shell/routes";

// The router scrolls to the top after a navigation; jsdom has no scrolling.
window.scrollTo = () => {};

export function renderAppAt(address: string) {
  window.history.replaceState(null, "", address);
  return render(() => <ApplicationRoot />);
}

/** The page at its path; every other path shows an empty stand-in, so navigation can be seen. */
export function renderPageAt(address: string, Page: Component) {
  window.history.replaceState(null, "", address);
  const path = new URL(address, window.location.href).pathname;
  return render(() => (
    <Router>
      <Route path={path} component={Page} />
      <Route path="*" component={() => <div data-testid="elsewhere" />} />
    </Router>
  ));
}

/** The path and query the router shows now. */
export const currentAddress = () => window.location.pathname + window.location.search;
