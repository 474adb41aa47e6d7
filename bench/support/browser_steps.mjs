// The clock of the interface's benchmarks in Chromium: each step is timed from its start (the
// navigation, or the click or choice) until the first frame the page drew with no read under way and
// none to follow, and measured meanwhile: the longest task, the JavaScript heap before and after a
// collection, the bytes of the /ipc/ answers (and of the event stream, which carries the answers of
// the commands that run as tasks) and the largest answer, in characters of its JSON. With `probes`,
// while the step's reads run, a click elsewhere on the page (how long until the page handles it)
// and, from outside the page, `get_status` and another page's read (how long until each answers).
// A step that has not settled by its deadline is answered `{ timedOut: true }` and left behind: its
// page and application are the caller's to start again.
import { performance } from "node:perf_hooks";

// The shell's own polls (the status every second, the counters and alerts): no read of a step.
const SHELL = [
  "get_status",
  "notifications_unread_count",
  "cash_bridge_check_alerts",
  "get_reputation_polling_flag",
  "sync_reputation_now",
  "recovery_get_state",
  "first_time_is_needed",
];
const MB = 1024 * 1024;

// Put into the page before its scripts: the reads under way (a request not yet answered, or an
// answer still to come on the event stream), each read's span and answer size, the long tasks, the
// delay of each pointer press, and `window.__settled(since, acted, needed)`, which resolves with the
// time the page went quiet after `since`.
const WATCH = (shell) => {
  const SHELL = new Set(shell);
  const watch = { requests: 0, calls: new Set(), replied: new Map(), longTasks: [], reads: [], open: new Map(), presses: [] };
  window.__watch = watch;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) watch.longTasks.push({ start: entry.startTime, duration: entry.duration });
  }).observe({ type: "longtask", buffered: true });
  document.addEventListener("pointerdown", (event) => watch.presses.push({ at: event.timeStamp, delay: performance.now() - event.timeStamp }), true);
  const fetchFirst = window.fetch.bind(window);
  window.fetch = async (input, init) => {
    const url = String(input?.url ?? input);
    if (!url.includes("/ipc/")) return fetchFirst(input, init);
    const read = { command: decodeURIComponent(url.split("/ipc/")[1]), start: performance.now(), end: 0, size: 0 };
    watch.reads.push(read);
    if (SHELL.has(read.command)) return fetchFirst(input, init).then((response) => ((read.end = performance.now()), response));
    watch.requests++;
    try {
      const response = await fetchFirst(input, init);
      read.end = performance.now();
      read.size = Number(response.headers.get("content-length") ?? 0);
      if (response.status === 202) {
        const { call } = await response.clone().json();
        if (watch.replied.has(call)) Object.assign(read, watch.replied.get(call));
        if (!watch.replied.delete(call)) {
          watch.calls.add(call);
          watch.open.set(call, read);
        }
      }
      return response;
    } finally {
      watch.requests--;
    }
  };
  const Source = window.EventSource;
  window.EventSource = class extends Source {
    constructor(...args) {
      super(...args);
      this.addEventListener("ipc_reply", (event) => {
        const call = JSON.parse(event.data).call;
        const reply = { end: performance.now(), size: event.data.length };
        const read = watch.open.get(call);
        if (read) {
          Object.assign(read, reply);
          watch.open.delete(call);
        }
        if (!watch.calls.delete(call)) watch.replied.set(call, reply);
      });
    }
  };
  // Every frame's time, so that a step ends at the frame that drew its last answer.
  watch.frames = [];
  const frame = (now) => {
    watch.frames.push(now);
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  // Once no read has been under way for 400 ms (a step's reads that follow one another through the
  // page's effects come well within that) and, with `needed`, a read of that command has begun (a
  // page opened waits for the shell's first status): the first frame after the step's last answer,
  // or after `acted`, the end of the step's action.
  window.__settled = (since, acted, needed) =>
    new Promise((done) => {
      let quietSince = null;
      const look = () => {
        const now = performance.now();
        const waiting = needed && !watch.reads.some((read) => read.command === needed && read.start >= since);
        const busy = watch.requests > 0 || watch.calls.size > 0 || waiting;
        if (busy) quietSince = null;
        else quietSince ??= now;
        if (quietSince === null || now - quietSince < 400) return void setTimeout(look, 20);
        const answered = watch.reads
          .filter((read) => read.start >= since && !SHELL.has(read.command))
          .reduce((last, read) => Math.max(last, read.end), acted);
        done(watch.frames.find((time) => time > answered) ?? now);
      };
      look();
    });
};

/** How long `run` takes to settle, in milliseconds. */
async function timed(run) {
  const start = performance.now();
  await run();
  return performance.now() - start;
}

/**
 * The steps of one page: `page` watched from before its scripts (install before its first
 * navigation), `app` the started application for the probes.
 */
export async function watchSteps(page, app, call) {
  await page.addInitScript(WATCH, SHELL);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("HeapProfiler.enable");
  await cdp.send("Network.enable");
  const urls = new Map();
  const received = { bytes: 0 };
  cdp.on("Network.requestWillBeSent", ({ requestId, request }) => urls.set(requestId, request.url));
  cdp.on("Network.dataReceived", ({ requestId, dataLength }) => {
    const url = urls.get(requestId) ?? "";
    const read = url.includes("/ipc/") && !SHELL.some((command) => url.endsWith(`/ipc/${command}`));
    if (read || url.includes("/events")) received.bytes += dataLength;
  });
  let heapPeak = 0;

  // Runs `act` and measures the step within `deadlineMs`; `opens` names the first read of a page
  // loaded anew (its time runs from the navigation's start), `needed` the first read of a page or
  // tab the action shows (the step lasts at least until it began), `pressAt` the point a probe's
  // click presses (default: the page's title, which every page shows and which does nothing),
  // `other` another page's read for the probe.
  const step = async (act, { deadlineMs = 180_000, ...options } = {}) => {
    let timer;
    const deadline = new Promise((done) => (timer = setTimeout(() => done({ timedOut: true }), deadlineMs)));
    const running = measure(act, options);
    // A step left behind fails once its page and application are gone.
    running.catch(() => {});
    try {
      return await Promise.race([running, deadline]);
    } finally {
      clearTimeout(timer);
    }
  };

  const measure = async (act, { opens, needed = opens, probes = false, pressAt, other = ["get_constants", {}] }) => {
    const since = opens ? 0 : await page.evaluate(() => performance.now());
    const bytesBefore = received.bytes;
    await act();
    const probed = probes ? probe(page, app, call, pressAt, other) : Promise.resolve(null);
    // Its failure (the application stopped meanwhile) fails the step where it is awaited, below.
    probed.catch(() => {});
    // The page's work done inside the action (a click's handler drawing a tab) is over by now.
    const acted = await page.evaluate(() => performance.now());
    const settled = await page.evaluate(([at, after, read]) => window.__settled(at, after, read), [since, acted, needed ?? null]);
    const watched = await page.evaluate(
      ([at, end]) => ({
        tasks: window.__watch.longTasks.filter((task) => task.start + task.duration >= at && task.start <= end),
        reads: window.__watch.reads
          .filter((read) => read.start >= at && read.start <= end)
          .map((read) => ({ command: read.command, ms: read.end - read.start, after: read.start - at, size: read.size })),
        presses: window.__watch.presses.filter((press) => press.at >= at),
      }),
      [since, settled],
    );
    const { usedSize: heldSize } = await cdp.send("Runtime.getHeapUsage");
    await cdp.send("HeapProfiler.collectGarbage");
    const { usedSize } = await cdp.send("Runtime.getHeapUsage");
    heapPeak = Math.max(heapPeak, heldSize);
    const probeResult = await probed;
    const press = watched.presses.at(-1);
    return {
      ms: settled - since,
      longest: watched.tasks.reduce((most, task) => Math.max(most, task.duration), 0),
      tasks: watched.tasks.map((task) => ({ after: task.start - since, ms: task.duration })),
      reads: watched.reads,
      heldMB: heldSize / MB,
      collectedMB: usedSize / MB,
      bytes: received.bytes - bytesBefore,
      largest: watched.reads.filter((read) => !SHELL.includes(read.command)).reduce((most, read) => Math.max(most, read.size), 0),
      pressMs: probeResult ? (press?.delay ?? probeResult.pressMs) : null,
      statusMs: probeResult?.statusMs ?? null,
      otherMs: probeResult?.otherMs ?? null,
    };
  };
  return { step, heapPeakMB: () => heapPeak / MB };
}

// The middle of the page's title, or the window's top right corner while the page shows none yet.
async function titlePoint(page) {
  const box = await page.locator("h1").first().boundingBox({ timeout: 1000 }).catch(() => null);
  return box ? { x: box.x + box.width / 2, y: box.y + box.height / 2 } : { x: page.viewportSize().width - 4, y: 4 };
}

// While a step's reads run: a click at `pressAt` (its time until the page handled it, as the page
// saw it, or as long as the press took to be taken), `get_status` and `other` through the shell.
async function probe(page, app, call, pressAt, [command, args]) {
  const point = await (pressAt ?? titlePoint)(page);
  const [pressMs, statusMs, otherMs] = await Promise.all([
    timed(() => page.mouse.click(point.x, point.y)),
    timed(() => call(app, "get_status")),
    timed(() => call(app, command, args)),
  ]);
  return { pressMs, statusMs, otherMs };
}
