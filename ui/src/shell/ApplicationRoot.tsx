import type { ParentProps } from "solid-js";
import { Router, Route } from "@solidjs/router";

// The frame every route renders in; the full layout replaces it once it lands.
function PlainLayout(props: ParentProps) {
  return <main class="app-plain">{props.children}</main>;
}

function StartPage() {
  return <h1>Quillon</h1>;
}

export default function ApplicationRoot() {
  return (
    <Router root={PlainLayout}>
      <Route path="*" component={StartPage} />
    </Router>
  );
}
