// Loads of one kind answer out of order; only the newest one started may show its answer.

export function latestOnly() {
  let newest = 0;
  return async <T>(load: () => Promise<T>, show: (value: T) => void, fail: (failure: unknown) => void) => {
    const ticket = ++newest;
    try {
      const value = await load();
      if (ticket === newest) show(value);
    } catch (failure) {
      if (ticket === newest) fail(failure);
    }
  };
}
