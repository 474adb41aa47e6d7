// How long ago a refresh ran, in whole units; after a week the local day and month.
export function formatAgo(text: string | null | undefined, now: number = Date.now()): string {
  if (!text) return "—";
  const at = Date.parse(text);
  if (Number.isNaN(at)) return text;
  const seconds = Math.floor((now - at) / 1000);
  if (seconds < 60) return "только что";
  if (seconds < 3600) return `${Math.floor(seconds / 60)} мин назад`;
  if (seconds < 86_400) return `${Math.floor(seconds / 3600)} ч назад`;
  if (seconds < 7 * 86_400) return `${Math.floor(seconds / 86_400)} дн назад`;
  const date = new Date(at);
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${pad(date.getDate())}.${pad(date.getMonth() + 1)}`;
}
