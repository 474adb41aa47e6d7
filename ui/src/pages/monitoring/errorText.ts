// The text a failed command leaves for the user: its message, or the error itself when it is
// text, or a fixed phrase when there is neither.
export function errorText(error: unknown): string {
  const message = typeof error === "object" && error !== null ? (error as { message?: unknown }).message : undefined;
  if (typeof message === "string" && message) return message;
  if (typeof error === "string" && error) return error;
  return "Неизвестная ошибка";
}
