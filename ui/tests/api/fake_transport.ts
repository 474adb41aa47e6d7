// A transport for the client's unit tests: records every call with its parsed body, answers from
// per-command handlers, and hands out event streams the test drives.
import type { EventStream, PostAnswer, Transport } from "../../src/api/client";

/** A call's arguments as the shell reads them: raw bytes are put back in their place as numbers. */
export async function callArguments(body: string | Blob, headers: Record<string, string>): Promise<unknown> {
  if (headers["Content-Type"] !== "application/octet-stream") return JSON.parse(typeof body === "string" ? body : await body.text());
  const args: unknown = JSON.parse(headers["X-Quillon-Args"]);
  const at = JSON.parse(headers["X-Quillon-Bytes-At"]) as string[];
  const holder = at.slice(0, -1).reduce<unknown>((value, key) => (value as Record<string, unknown>)[key], args);
  const bytes = typeof body === "string" ? new TextEncoder().encode(body) : new Uint8Array(await body.arrayBuffer());
  (holder as Record<string, unknown>)[at[at.length - 1]] = Array.from(bytes);
  return args;
}

type Listener = (event: MessageEvent<string>) => void;

export class FakeStream implements EventStream {
  readonly listeners = new Map<string, Set<Listener>>();
  closed = false;

  constructor(
    readonly path: string,
    private lastId = 0,
  ) {}

  close(): void {
    this.closed = true;
  }

  addEventListener(type: string, listener: Listener): void {
    if (!this.listeners.has(type)) this.listeners.set(type, new Set());
    this.listeners.get(type)!.add(listener);
  }

  removeEventListener(type: string, listener: Listener): void {
    this.listeners.get(type)?.delete(listener);
  }

  /** Delivers one event, as the shell writes it (the payload as JSON text). */
  emit(type: string, data: string): void {
    const event = new MessageEvent<string>(type, { data, lastEventId: String(++this.lastId) });
    for (const listener of [...(this.listeners.get(type) ?? [])]) listener(event);
  }

  count(type: string): number {
    return this.listeners.get(type)?.size ?? 0;
  }
}

export interface RecordedCall {
  command: string;
  body: unknown;
  headers: Record<string, string>;
}

type Answer = (body: unknown) => PostAnswer | Promise<PostAnswer>;

export const ok = (value: unknown): PostAnswer => ({ status: 200, body: JSON.stringify(value) });
export const failed = (text: string): PostAnswer => ({ status: 400, body: text });
export const accepted = (call: number): PostAnswer => ({ status: 202, body: JSON.stringify({ call }) });

export class FakeTransport implements Transport {
  readonly calls: RecordedCall[] = [];
  readonly streams: FakeStream[] = [];
  private readonly answers = new Map<string, Answer>();

  answer(command: string, answer: Answer): void {
    this.answers.set(command, answer);
  }

  async post(path: string, body: string | Blob, headers: Record<string, string>): Promise<PostAnswer> {
    const command = decodeURIComponent(path.replace(/^\/ipc\//, ""));
    // Plain JSON is recorded at once, as the tests read their calls right after the click.
    const parsed = typeof body === "string" && !headers["X-Quillon-Args"] ? JSON.parse(body) : await callArguments(body, headers);
    this.calls.push({ command, body: parsed, headers });
    return (this.answers.get(command) ?? (() => ok(null)))(parsed);
  }

  /** A stream after another starts its ids after the other's, as the shell's ids run on. */
  openStream(path: string): EventStream {
    const stream = new FakeStream(path, this.streams.length * 100);
    this.streams.push(stream);
    return stream;
  }

  get stream(): FakeStream {
    if (this.streams.length !== 1) throw new Error(`${this.streams.length} streams open, not one`);
    return this.streams[0];
  }

  bodyOf(command: string): unknown {
    return this.calls.find((call) => call.command === command)?.body;
  }
}
