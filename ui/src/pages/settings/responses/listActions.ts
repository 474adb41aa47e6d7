// The list actions of the tab (move, switch, delete, send now, cancel) show nothing when their
// command is refused, for instance when an entry is no longer pending; the reload that follows
// shows what is stored.
export async function runThenReload(run: () => Promise<unknown>, reload: () => void): Promise<void> {
  await run().catch(() => {});
  reload();
}
