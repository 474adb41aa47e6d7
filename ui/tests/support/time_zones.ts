// Runs a check under each of the given time zones in turn, then puts the pinned one back.
export function inZones(zones: string[], check: () => void): void {
  const pinned = process.env.TZ;
  try {
    for (const zone of zones) {
      process.env.TZ = zone;
      check();
    }
  } finally {
    process.env.TZ = pinned;
  }
}
