// Raw store and materialisation.
import { invoke } from "../client";
import type { Integer, Optional, Text } from "./types";

export const raw_get_stats = <T = unknown>() => invoke<T>("raw_get_stats");
export const raw_gc_by_ttl = <T = unknown>(months: Integer) => invoke<T>("raw_gc_by_ttl", { months });
export const raw_gc_orphans = <T = unknown>() => invoke<T>("raw_gc_orphans");
export const raw_get_ttl_months = () => invoke<Integer | null>("raw_get_ttl_months");
export const raw_set_ttl_months = (months: Integer) => invoke<null>("raw_set_ttl_months", { months });
/** No classes: all of them; no seller: seller 1. */
export const materialize_from_raw = <T = unknown>(classes: Optional<Text[]> = null, sellerId: Optional<Integer> = null) =>
  invoke<T>("materialize_from_raw", { classes, sellerId });
