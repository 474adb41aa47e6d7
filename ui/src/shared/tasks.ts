// Waits that let the browser draw between two parts of a piece of work, so that no one task holds
// the page for long.

/** Resolves in a task of its own, after the tasks already queued. */
export function nextTask(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

/** Resolves once the browser has drawn its next frame; at once where it draws none. */
export function nextFrame(): Promise<void> {
  return typeof requestAnimationFrame === "function" ? new Promise((resolve) => requestAnimationFrame(() => resolve())) : Promise.resolve();
}
