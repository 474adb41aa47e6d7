// The texts of the synchronisation page's log card and status lines: how a log line is drawn,
// the last synchronisation and token rotation times, and the Russian count words.
import { MISSING, pluralRu } from "../../shared/format";
import { localDate } from "../../shared/dates";

export type LogKind = "info" | "success" | "error" | "wb";

export interface LogLine {
  kind: LogKind | "header";
  time: string;
  text: string;
  /** The text after the first "[WB]", for "wb" lines. */
  wbBody?: string;
}

const TIME_PREFIX = /^(\d{2}:\d{2}:\d{2})\s+/;
const WB_TAG = "[WB]";
const ERROR_MARKS = ["ошибк", "error", "не удалось", "✗", "❌", "⚠"];
const SUCCESS_MARKS = ["загружено", "завершен", "успешно", "получено", "готов", "актуально", "✅", "✓"];

function kindOf(text: string): LogKind {
  if (text.includes(WB_TAG)) return "wb";
  const lower = text.toLowerCase();
  if (ERROR_MARKS.some((mark) => lower.includes(mark))) return "error";
  if (SUCCESS_MARKS.some((mark) => lower.includes(mark))) return "success";
  return "info";
}

export function classifyLogLine(line: string): LogLine {
  const timed = TIME_PREFIX.exec(line);
  const time = timed ? timed[1] : "";
  const text = timed ? line.slice(timed[0].length) : line;
  if (text.includes("━")) return { kind: "header", time, text: text.replaceAll("━", "").trim().toUpperCase() };
  const kind = kindOf(text);
  if (kind !== "wb") return { kind, time, text };
  return { kind, time, text, wbBody: text.slice(text.indexOf(WB_TAG) + WB_TAG.length) };
}

const MONTHS = ["янв", "фев", "мар", "апр", "май", "июн", "июл", "авг", "сен", "окт", "ноя", "дек"];
const DATE_TIME = /^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2})/;

/** "YYYY-MM-DD HH:MM…" as "5 мар 2025, 09:07"; another text unchanged; none "—". */
export function formatRotationDate(value: string | null | undefined): string {
  if (!value) return MISSING;
  const match = DATE_TIME.exec(value);
  const month = match ? MONTHS[Number(match[2]) - 1] : undefined;
  if (!match || !month) return value;
  return `${Number(match[3])} ${month} ${match[1]}, ${match[4]}:${match[5]}`;
}

/** The end of the last synchronisation, a local "YYYY-MM-DD HH:MM:SS": "сегодня, 14:05" or "5 мар, 14:05". */
export function formatLastSync(value: string | null | undefined, now: Date = new Date()): string {
  if (!value) return MISSING;
  const at = new Date(value.replace(" ", "T"));
  if (Number.isNaN(at.getTime())) return value;
  const time = `${String(at.getHours()).padStart(2, "0")}:${String(at.getMinutes()).padStart(2, "0")}`;
  if (localDate(at) === localDate(now)) return `сегодня, ${time}`;
  return `${at.getDate()} ${MONTHS[at.getMonth()]}, ${time}`;
}

export const pluralRecords = (count: number): string => pluralRu(count, "запись", "записи", "записей");

export const pluralDays = (count: number): string => pluralRu(count, "день", "дня", "дней");
