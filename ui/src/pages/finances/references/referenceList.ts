// What every reference list does alike: load on mount and after each change, show a failure in
// its error line, and delete only after the user confirms.
import { createSignal, onMount } from "solid-js";

export interface ReferenceList<T> {
  data: () => T | null;
  loading: () => boolean;
  error: () => string | null;
  setError: (text: string | null) => void;
  reload: () => Promise<void>;
  remove: (id: number) => void;
}

export function createReferenceList<T>(load: () => Promise<T>, remove: (id: number) => Promise<unknown>, confirmText: string): ReferenceList<T> {
  const [data, setData] = createSignal<T | null>(null);
  const [loading, setLoading] = createSignal(false);
  const [error, setError] = createSignal<string | null>(null);

  const reload = async () => {
    setLoading(true);
    try {
      const answer = await load();
      setData(() => answer);
      setError(null);
    } catch (failure) {
      setError(String(failure));
    } finally {
      setLoading(false);
    }
  };
  onMount(() => void reload());

  return {
    data,
    loading,
    error,
    setError,
    reload,
    remove: (id) => {
      if (!window.confirm(confirmText)) return;
      remove(id).then(
        () => reload(),
        (failure) => setError(String(failure)),
      );
    },
  };
}
