// Which figures of each dashboard tab lack a data set that the token's categories exclude, and
// the notices that say so. The figures stay as computed (an advertising cost the cabinet could not
// fetch counts as 0); the notice tells the seller why and what to do, and goes once the category
// is back.
import { FINANCE_CATEGORY, missingCategoryNotice, PROMOTION_CATEGORY } from "../../shared/tokenCategories";
import type { DashboardTab } from "./state";

interface TokenGap {
  category: string;
  /** What the tab's figures lack without the category. */
  lacking: string;
}

const PROFIT_WITHOUT_ADS: TokenGap = {
  category: PROMOTION_CATEGORY,
  lacking: "расходы на рекламу не загружаются, и чистая прибыль посчитана без них",
};
const PROFIT_AND_LOSS: TokenGap = {
  category: FINANCE_CATEGORY,
  lacking: "финансовый отчёт не загружается, и выручка, удержания и прибыль не посчитаны",
};

const TAB_GAPS: Partial<Record<DashboardTab, readonly TokenGap[]>> = {
  daily: [PROFIT_WITHOUT_ADS, PROFIT_AND_LOSS],
  advertising: [{ category: PROMOTION_CATEGORY, lacking: "рекламная статистика не загружается" }],
  factor: [PROFIT_WITHOUT_ADS, PROFIT_AND_LOSS],
};

export interface TokenGapNotice {
  category: string;
  text: string;
}

/** The notices of a tab for the categories the cabinet's runs found missing, in the tab's order. */
export function tokenGapNotices(tab: DashboardTab, missing: readonly string[]): TokenGapNotice[] {
  return (TAB_GAPS[tab] ?? [])
    .filter((gap) => missing.includes(gap.category))
    .map((gap) => ({ category: gap.category, text: missingCategoryNotice(gap.category, gap.lacking) }));
}
