// A stand-in for the native shell that speaks its protocol, for the interface's browser tests:
//   POST /ipc/<name>   a synchronous command answers 200 with its fixture or 400 with its error;
//                      an asynchronous one (by its class in tests/fixtures/commands.txt) answers
//                      202 {"call": id} and sends its fixture as `ipc_reply` on the page's stream;
//   GET /events        one Server-Sent Events stream per page, with the shell's event ids, replies
//                      held for a page whose stream is down, and Last-Event-ID on reconnects;
//   POST /__push       {event, payload}: an event for every stream (the test's own endpoint);
//   GET /, /client.js  a blank page with the interface's client on `window.quillon`, or, when
//                      started with a built interface, its files (index.html for every other path).
import { existsSync, readFileSync, statSync } from "node:fs";
import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { extname, join } from "node:path";
import { clientBundle } from "../browser/client_bundle.mjs";
import { commandClasses } from "../support/command_classes";
import { FRESH_STATUS } from "../support/fresh_status";

export interface Fixture {
  value?: unknown;
  error?: string;
}

export interface MockCall {
  command: string;
  body: unknown;
  page: string;
}

const CONTENT_TYPES: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".css": "text/css",
  ".svg": "image/svg+xml",
};

const PAGE = '<!doctype html><html lang="ru"><head><meta charset="utf-8"><script src="/client.js"></script></head><body></body></html>';

interface Held {
  id: number;
  frame: string;
}

export class MockIpc {
  readonly calls: MockCall[] = [];
  private readonly classes = commandClasses();
  private readonly fixtures = new Map<string, Fixture>([["get_status", { value: FRESH_STATUS }]]);
  private readonly holding = new Map<string, (() => void)[]>();
  private readonly streams = new Set<{ page: string; response: ServerResponse }>();
  private readonly held = new Map<string, Held[]>();
  private parked: (() => void)[] = [];
  private paused = false;
  private lastEventId = 0;
  private lastCall = 0;

  private constructor(
    private readonly server: Server,
    private readonly app?: string,
  ) {}

  /** `app`: the folder of a built interface to serve in place of the blank page. */
  static async start(options: { app?: string } = {}): Promise<MockIpc> {
    const server = createServer();
    const mock = new MockIpc(server, options.app);
    server.on("request", (request, response) => void mock.route(request, response));
    await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
    return mock;
  }

  get url(): string {
    return `http://127.0.0.1:${(this.server.address() as AddressInfo).port}/`;
  }

  fixture(command: string, fixture: Fixture): void {
    this.fixtures.set(command, fixture);
  }

  /** Asynchronous calls of `command` wait for finish(command) before they reply. */
  hold(command: string): void {
    this.holding.set(command, []);
  }

  finish(command: string): void {
    const waiting = this.holding.get(command) ?? [];
    this.holding.delete(command);
    waiting.forEach((reply) => reply());
  }

  push(event: string, payload: unknown): void {
    const frame = this.frame(event, JSON.stringify(payload));
    for (const stream of this.streams) stream.response.write(frame);
  }

  /** Ends every stream; new ones wait unanswered until resumeStreams(). */
  pauseStreams(): void {
    this.paused = true;
    for (const stream of this.streams) stream.response.end();
    this.streams.clear();
  }

  resumeStreams(): void {
    this.paused = false;
    const parked = this.parked;
    this.parked = [];
    parked.forEach((open) => open());
  }

  openStreams(): number {
    return this.streams.size;
  }

  async close(): Promise<void> {
    for (const stream of this.streams) stream.response.end();
    this.parked = [];
    this.server.closeAllConnections();
    await new Promise((done) => this.server.close(done));
  }

  private frame(event: string, data: string): string {
    return `id: ${++this.lastEventId}\nevent: ${event}\ndata: ${data}\n\n`;
  }

  private async route(request: IncomingMessage, response: ServerResponse): Promise<void> {
    const url = new URL(request.url ?? "/", this.url);
    if (request.method === "GET" && url.pathname === "/events") return this.openStream(request, response, url);
    if (request.method === "GET" && url.pathname === "/client.js") {
      response.writeHead(200, { "Content-Type": "text/javascript" }).end(await clientBundle());
      return;
    }
    if (request.method === "GET" && this.app) return this.serveApp(this.app, url.pathname, response);
    if (request.method === "GET") {
      response.writeHead(200, { "Content-Type": "text/html" }).end(PAGE);
      return;
    }
    const body = await new Promise<string>((done) => {
      const chunks: Buffer[] = [];
      request.on("data", (chunk: Buffer) => chunks.push(chunk));
      request.on("end", () => done(Buffer.concat(chunks).toString("utf8")));
    });
    if (url.pathname === "/__push") {
      const { event, payload } = JSON.parse(body) as { event: string; payload: unknown };
      this.push(event, payload);
      response.writeHead(200).end();
      return;
    }
    this.call(decodeURIComponent(url.pathname.replace(/^\/ipc\//, "")), body, request, response);
  }

  private serveApp(app: string, path: string, response: ServerResponse): void {
    const asked = join(app, decodeURIComponent(path));
    const file = asked.startsWith(app) && existsSync(asked) && statSync(asked).isFile() ? asked : join(app, "index.html");
    const type = CONTENT_TYPES[extname(file)] ?? "application/octet-stream";
    response.writeHead(200, { "Content-Type": type }).end(readFileSync(file));
  }

  private call(command: string, body: string, request: IncomingMessage, response: ServerResponse): void {
    const page = String(request.headers["x-quillon-page"] ?? "");
    const seen = Number(request.headers["x-quillon-seen"] ?? 0);
    this.held.set(page, (this.held.get(page) ?? []).filter((held) => held.id > seen));
    this.calls.push({ command, body: JSON.parse(body), page });
    const fixture = this.fixtures.get(command) ?? { value: null };
    const kind = command.startsWith("plugin:") ? "sync" : this.classes.get(command);
    if (kind === undefined) {
      response.writeHead(400, { "Content-Type": "text/plain; charset=utf-8" }).end(`Command ${command} not found`);
    } else if (kind === "sync") {
      if (fixture.error !== undefined) {
        response.writeHead(400, { "Content-Type": "text/plain; charset=utf-8" }).end(fixture.error);
      } else {
        response.writeHead(200, { "Content-Type": "application/json" }).end(JSON.stringify(fixture.value ?? null));
      }
    } else {
      const call = ++this.lastCall;
      response.writeHead(202, { "Content-Type": "application/json" }).end(JSON.stringify({ call }));
      const reply = () => this.reply(page, call, fixture);
      const waiting = this.holding.get(command);
      if (waiting) waiting.push(reply);
      else setImmediate(reply);
    }
  }

  private reply(page: string, call: number, fixture: Fixture): void {
    const payload =
      fixture.error !== undefined ? { call, ok: false, error: fixture.error } : { call, ok: true, value: fixture.value ?? null };
    const held = { id: 0, frame: "" };
    held.frame = this.frame("ipc_reply", JSON.stringify(payload));
    held.id = this.lastEventId;
    this.held.set(page, [...(this.held.get(page) ?? []), held]);
    for (const stream of this.streams) if (stream.page === page) stream.response.write(held.frame);
  }

  private openStream(request: IncomingMessage, response: ServerResponse, url: URL): void {
    const page = url.searchParams.get("page") ?? "";
    const open = () => {
      const seen = Number(request.headers["last-event-id"] ?? 0);
      response.writeHead(200, { "Content-Type": "text/event-stream", "Cache-Control": "no-cache" });
      response.write("retry: 100\n\n");
      for (const held of this.held.get(page) ?? []) if (held.id > seen) response.write(held.frame);
      const stream = { page, response };
      this.streams.add(stream);
      request.on("close", () => this.streams.delete(stream));
    };
    if (this.paused) this.parked.push(open);
    else open();
  }
}
