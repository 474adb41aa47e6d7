// Draws a line of spans; every piece stays a text node.
import { For } from "solid-js";
import type { Span } from "./spans";

export default function Spans(props: { spans: Span[] }) {
  return <For each={props.spans}>{(span) => (span.bold ? <b>{span.text}</b> : span.text)}</For>;
}
