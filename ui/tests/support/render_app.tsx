// Renders the whole interface at an address, as the page script does.
import { render } from "@solidjs/testing-library";
import ApplicationRoot from "../../src/shell/routes";

export function renderAppAt(address: string) {
  window.history.replaceState(null, "", address);
  return render(() => <ApplicationRoot />);
}

/** The path and query the router shows now. */
export const currentAddress = () => window.location.pathname + window.location.search;
