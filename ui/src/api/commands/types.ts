/** A record sent under one key, with its own snake_case field names. */
export type Row = Record<string, unknown>;

/** File contents: byte values 0 to 255. */
export type Bytes = Uint8Array | number[];

export type Text = string;
export type Integer = number;
export type Optional<T> = T | null;
