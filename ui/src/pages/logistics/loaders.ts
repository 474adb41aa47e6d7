// A loaded value that keeps its last answer while it reloads: the value, a loading flag, the last
// failure and a reload. Its key says what to load; a key of `undefined` (a hidden tab) loads
// nothing and shows the fallback.
import { createEffect, createSignal, on, type Accessor } from "solid-js";

export interface Loader<T> {
  value: Accessor<T>;
  loading: Accessor<boolean>;
  error: Accessor<string | null>;
  reload: () => Promise<void>;
}

export function createLoader<T, K>(key: Accessor<K | undefined>, fetch: (key: K) => Promise<T>, fallback: T, logTag?: string): Loader<T> {
  const [value, setValue] = createSignal<T>(fallback);
  const [loading, setLoading] = createSignal(false);
  const [error, setError] = createSignal<string | null>(null);
  // A newer load can start before an older one answers; the older answer must not win.
  let latest = 0;

  const load = async (current: K | undefined) => {
    const ticket = ++latest;
    if (current === undefined) {
      setValue(() => fallback);
      setLoading(false);
      return;
    }
    setLoading(true);
    try {
      const answer = await fetch(current);
      if (ticket !== latest) return;
      setValue(() => answer ?? fallback);
      setError(null);
    } catch (failure) {
      if (ticket !== latest) return;
      if (logTag) console.error(logTag, failure);
      setValue(() => fallback);
      setError(String(failure));
    } finally {
      if (ticket === latest) setLoading(false);
    }
  };

  createEffect(on(key, (current) => void load(current)));
  return { value, loading, error, reload: () => load(key()) };
}

/** A message line that clears itself after a while; a newer message restarts the wait. */
export function createFadingMessage() {
  const [text, setText] = createSignal<string | null>(null);
  let timer: ReturnType<typeof setTimeout> | undefined;
  const show = (message: string | null, clearAfterMs?: number) => {
    clearTimeout(timer);
    setText(message);
    if (clearAfterMs !== undefined) timer = setTimeout(() => setText(null), clearAfterMs);
  };
  return { text, show };
}

/** A list that is empty after a failure, which is written to the console under `tag`. */
export async function listOrEmpty<T>(tag: string, load: () => Promise<T[] | null>): Promise<T[]> {
  try {
    return (await load()) ?? [];
  } catch (failure) {
    console.error(tag, failure);
    return [];
  }
}
