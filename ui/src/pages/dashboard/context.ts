// How a dashboard tab reaches the frame: the shared page state and the reads it may start again
// (the chart loads behind "Обновить", the chart events after one was added).
import { createContext, useContext } from "solid-js";
import type { DashboardLoads } from "./load";
import type { DashboardState } from "./state";

export interface DashboardFrame {
  state: DashboardState;
  loads: DashboardLoads;
}

export const DashboardContext = createContext<DashboardFrame>();

export function useDashboard(): DashboardFrame {
  const frame = useContext(DashboardContext);
  if (!frame) throw new Error("useDashboard outside DashboardPage");
  return frame;
}
