// One wrapper per native command the interface calls, by owning subsystem.
export * from "./shell";
export * from "./vault_startup";
export * from "./database";
export * from "./analytics";
export * from "./raw_store";
export * from "./sync";
export * from "./ledger";
export * from "./cash_bridge";
export * from "./reputation";
export * from "./responses";
export * from "./logistics";
export * from "./warehouse_speed";
export * from "./compliance";
export * from "./snapshots";
export * from "./google";
