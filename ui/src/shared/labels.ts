// The product's names of the monitoring page's two feature tabs, shared by every text that
// points the user to them.
export const PENALTIES_TAB_LABEL = "Дозорник";
export const REPUTATION_TAB_LABEL = "Вестовик";
