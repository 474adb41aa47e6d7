// Addresses that come from marketplace records become links or images only when they are plain
// web addresses: a "javascript:" or "data:" address in a record must never run or load in the page.

/** The address, normalised, when it is an absolute http: or https: address; otherwise null. */
export function safeUrl(value: unknown): string | null {
  if (typeof value !== "string") return null;
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    return null;
  }
  return url.protocol === "http:" || url.protocol === "https:" ? url.href : null;
}
