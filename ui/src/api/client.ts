// The one client of the native shell. `invoke` posts a call to /ipc/<name>; a synchronous command
// answers in the response, an asynchronous one answers 202 {"call": id} at once and later as an
// `ipc_reply` event on the page's one event stream. `listen` subscribes to named events on that
// same stream. Pages never use fetch or EventSource themselves; they call the wrappers.

export interface PostAnswer {
  status: number;
  body: string;
}

/** The part of an EventSource the client uses. */
export interface EventStream {
  addEventListener(type: string, listener: (event: MessageEvent<string>) => void): void;
  removeEventListener(type: string, listener: (event: MessageEvent<string>) => void): void;
  close(): void;
}

/** How the client reaches the shell; the browser's fetch and EventSource, or a test's fakes. */
export interface Transport {
  post(path: string, body: string | Blob, headers: Record<string, string>): Promise<PostAnswer>;
  openStream(path: string): EventStream;
}

export type Unsubscribe = () => void;

export interface IpcClient {
  invoke<T = unknown>(name: string, args?: Record<string, unknown>): Promise<T>;
  listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<Unsubscribe>;
}

/**
 * The client of one page. A page the browser keeps for its back button still runs its connections:
 * its stream would hold one of the six a browser allows the shell, and a few such pages leave the
 * page that is shown none. So the stream is closed while the page is hidden (`suspend`) and opened
 * again, after the last event seen, when it comes back (`resume`); listeners and waiting calls stay.
 */
export interface PageClient extends IpcClient {
  suspend(): void;
  resume(): void;
}

interface Reply {
  call: number;
  ok: boolean;
  value?: unknown;
  error?: string;
}

interface Waiting {
  resolve(value: unknown): void;
  reject(reason: unknown): void;
}

// Replies kept for calls whose 202 has not come back yet, and ids already settled; bounded, since
// nothing else ever removes what a page that stopped waiting leaves behind.
const MAX_KEPT = 1000;

function randomPageId(): string {
  const bytes = new Uint8Array(16);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, "0")).join("");
}

function remember<K, V>(map: Map<K, V>, key: K, value: V): void {
  map.set(key, value);
  if (map.size > MAX_KEPT) map.delete(map.keys().next().value as K);
}

// A file's bytes (a Uint8Array, or a Blob such as a picked File) travel as the raw body of their
// call, application/octet-stream, when they are the call's one byte value: the other arguments go
// as JSON in a header, the bytes' place in them holding [], and that place as the keys from the top
// in another. An archive of hundreds of megabytes is then sent as itself, not as JSON text four
// times its size. A call with more byte arrays writes them into the JSON as arrays of numbers.
export type FileBytes = Uint8Array | Blob;

const isFileBytes = (value: unknown): value is FileBytes => value instanceof Uint8Array || value instanceof Blob;

/** The places of the byte values in `value`, as keys from the top (null: inside an array). */
function bytePlaces(value: unknown, at: string[] | null, found: (string[] | null)[]): void {
  if (isFileBytes(value)) found.push(at);
  else if (Array.isArray(value)) value.forEach((item) => bytePlaces(item, null, found));
  else if (value !== null && typeof value === "object") {
    for (const [key, item] of Object.entries(value)) bytePlaces(item, at && [...at, key], found);
  }
}

// Header values must be Latin-1: characters beyond ASCII are written as JSON escapes.
const asciiText = (json: string): string =>
  json.replace(/[\u007f-\uffff]/g, (char) => `\\u${char.charCodeAt(0).toString(16).padStart(4, "0")}`);

const BYTES_PER_PIECE = 1 << 20;
const COMMA = 0x2c;
const DIGITS = Array.from({ length: 256 }, (_, value) => new TextEncoder().encode(String(value)));

function byteArrayText(bytes: Uint8Array, first: boolean): Uint8Array<ArrayBuffer> {
  const out = new Uint8Array(bytes.length * 4);
  let length = 0;
  bytes.forEach((value, index) => {
    if (index > 0 || !first) out[length++] = COMMA;
    const digits = DIGITS[value];
    for (let k = 0; k < digits.length; k++) out[length++] = digits[k];
  });
  return out.subarray(0, length);
}

// Written piece by piece as ASCII bytes into a Blob: the text must not have to fit in one string.
function appendJson(parts: BlobPart[], value: unknown): void {
  if (value instanceof Blob) throw new TypeError("a Blob can only be the one byte value of a call");
  if (value instanceof Uint8Array) {
    parts.push("[");
    for (let start = 0; start < value.length; start += BYTES_PER_PIECE) {
      parts.push(byteArrayText(value.subarray(start, start + BYTES_PER_PIECE), start === 0));
    }
    parts.push("]");
  } else if (Array.isArray(value)) {
    parts.push("[");
    value.forEach((item, index) => {
      if (index > 0) parts.push(",");
      appendJson(parts, item === undefined ? null : item);
    });
    parts.push("]");
  } else if (value !== null && typeof value === "object") {
    parts.push("{");
    let first = true;
    for (const [key, item] of Object.entries(value)) {
      if (item === undefined) continue;
      parts.push((first ? "" : ",") + JSON.stringify(key) + ":");
      appendJson(parts, item);
      first = false;
    }
    parts.push("}");
  } else {
    parts.push(JSON.stringify(value));
  }
}

export interface CallRequest {
  body: string | Blob;
  headers: Record<string, string>;
}

/** The request body of a call and the headers that describe it. */
export function callRequest(args: Record<string, unknown>): CallRequest {
  const places: (string[] | null)[] = [];
  bytePlaces(args, [], places);
  if (places.length === 0) return { body: JSON.stringify(args), headers: { "Content-Type": "application/json" } };
  const [at] = places;
  if (places.length === 1 && at !== null) {
    const bytes = at.reduce<unknown>((value, key) => (value as Record<string, unknown>)[key], args) as FileBytes;
    const others = JSON.stringify(args, (_key, value: unknown) => (isFileBytes(value) ? [] : value));
    return {
      body: bytes instanceof Blob ? bytes : new Blob([bytes as Uint8Array<ArrayBuffer>]),
      headers: {
        "Content-Type": "application/octet-stream",
        "X-Quillon-Args": asciiText(others),
        "X-Quillon-Bytes-At": asciiText(JSON.stringify(at)),
      },
    };
  }
  const parts: BlobPart[] = [];
  appendJson(parts, args);
  return { body: new Blob(parts, { type: "application/json" }), headers: { "Content-Type": "application/json" } };
}

type Listener = (event: MessageEvent<string>) => void;

export function createClient(transport: Transport, pageId: string = randomPageId()): PageClient {
  let stream: EventStream | null = null;
  let suspended = false;
  const listeners = new Map<string, Set<Listener>>();
  const waiting = new Map<number, Waiting>();
  const early = new Map<number, Reply>();
  const settled = new Map<number, true>();
  let lastSeen = 0;

  const settle = (reply: Reply, target: Waiting) => {
    remember(settled, reply.call, true);
    if (reply.ok) target.resolve(reply.value ?? null);
    else target.reject(reply.error ?? "");
  };

  const noteSeen = (event: MessageEvent<string>) => {
    const id = Number(event.lastEventId);
    if (Number.isFinite(id) && id > lastSeen) lastSeen = id;
  };

  /** Notes the event's id and reads its data; data that is no JSON is logged as `what` and dropped. */
  const received = <T>(event: MessageEvent<string>, what: string): T | undefined => {
    noteSeen(event);
    try {
      return JSON.parse(event.data) as T;
    } catch {
      console.error(`unreadable ${what}:`, event.data);
      return undefined;
    }
  };

  const onReply = (event: MessageEvent<string>) => {
    const reply = received<Reply>(event, "ipc_reply");
    if (reply === undefined || settled.has(reply.call)) return;
    const target = waiting.get(reply.call);
    if (!target) {
      remember(early, reply.call, reply);
      return;
    }
    waiting.delete(reply.call);
    settle(reply, target);
  };

  const addListener = (type: string, listener: Listener) => {
    if (!listeners.has(type)) listeners.set(type, new Set());
    listeners.get(type)!.add(listener);
    stream?.addEventListener(type, listener);
  };

  const events = (): void => {
    if (stream) return;
    stream = transport.openStream(`/events?page=${pageId}${lastSeen > 0 ? `&after=${lastSeen}` : ""}`);
    for (const [type, kept] of listeners) kept.forEach((listener) => stream!.addEventListener(type, listener));
  };
  addListener("ipc_reply", onReply);

  const suspend = () => {
    if (!stream) return;
    stream.close();
    stream = null;
    suspended = true;
  };

  const resume = () => {
    if (!suspended) return;
    suspended = false;
    events();
  };

  const awaitReply = (call: number): Promise<unknown> =>
    new Promise((resolve, reject) => {
      const reply = early.get(call);
      if (reply) {
        early.delete(call);
        settle(reply, { resolve, reject });
      } else {
        waiting.set(call, { resolve, reject });
      }
    });

  const invoke = async <T>(name: string, args: Record<string, unknown> = {}): Promise<T> => {
    // Open before calling, so that the stream is there for the reply of an asynchronous command.
    events();
    let answer: PostAnswer;
    try {
      const { body, headers } = callRequest(args);
      headers["X-Quillon-Page"] = pageId;
      if (lastSeen > 0) headers["X-Quillon-Seen"] = String(lastSeen);
      answer = await transport.post(`/ipc/${encodeURIComponent(name)}`, body, headers);
    } catch (error) {
      throw String(error);
    }
    if (answer.status === 200) return (answer.body === "" ? null : JSON.parse(answer.body)) as T;
    if (answer.status === 202) return (await awaitReply((JSON.parse(answer.body) as { call: number }).call)) as T;
    throw answer.body !== "" ? answer.body : `HTTP ${answer.status}`;
  };

  const listen = async <T>(event: string, handler: (payload: T) => void): Promise<Unsubscribe> => {
    events();
    const listener = (message: MessageEvent<string>) => {
      const payload = received<T>(message, `${event} event`);
      if (payload !== undefined) handler(payload);
    };
    addListener(event, listener);
    return () => {
      listeners.get(event)?.delete(listener);
      stream?.removeEventListener(event, listener);
    };
  };

  return { invoke, listen, suspend, resume };
}

/** Keeps `client` off the shell while the page is hidden (see PageClient). */
export function followPageVisits(page: Pick<Window, "addEventListener">, client: PageClient): void {
  page.addEventListener("pagehide", () => client.suspend());
  page.addEventListener("pageshow", (event) => {
    if ((event as PageTransitionEvent).persisted) client.resume();
  });
}

export const browserTransport: Transport = {
  async post(path, body, headers) {
    const response = await fetch(path, { method: "POST", body, headers, credentials: "same-origin" });
    return { status: response.status, body: await response.text() };
  },
  openStream(path) {
    return new EventSource(path);
  },
};

let current: IpcClient | null = null;

/** Puts another client in place of the browser's (the interface's tests). */
export function useClient(client: IpcClient): void {
  current = client;
}

function client(): IpcClient {
  if (!current) {
    const created = createClient(browserTransport);
    followPageVisits(window, created);
    current = created;
  }
  return current;
}

export function invoke<T = unknown>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  return client().invoke<T>(name, args);
}

export function listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<Unsubscribe> {
  return client().listen<T>(event, handler);
}
