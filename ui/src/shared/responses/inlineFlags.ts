// Rule patterns are written for the native engine, which accepts leading inline flag groups such
// as "(?i)" or "(?is)"; JavaScript's RegExp rejects them, so they become engine flags here.

const LEADING_FLAGS = /^\(\?([ism]+)\)/;

/** The pattern without its leading flag groups and the flags they set ("u" always). */
export function translateInlineFlags(pattern: string): { source: string; flags: string } {
  const flags = new Set(["u"]);
  let source = pattern;
  for (let match = LEADING_FLAGS.exec(source); match; match = LEADING_FLAGS.exec(source)) {
    for (const flag of match[1]) flags.add(flag);
    source = source.slice(match[0].length);
  }
  return { source, flags: [...flags].join("") };
}

/** The compiled pattern, or null when it is not a valid expression. */
export function compilePattern(pattern: string): RegExp | null {
  const { source, flags } = translateInlineFlags(pattern);
  try {
    return new RegExp(source, flags);
  } catch {
    return null;
  }
}
