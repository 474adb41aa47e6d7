// A factor-analysis answer: three factors (one under a rouble) and the commission's components.
import type { FactorResult, FactorRow } from "../../../../src/pages/dashboard/factor/factorSteps";

export const factor = (key: string, label: string, contribution: number): FactorRow => ({
  key,
  label,
  prev_value: 0,
  curr_value: 0,
  delta: 0,
  delta_pct: null,
  direction: "up",
  contribution_to_profit: contribution,
});

export const factorResult: FactorResult = {
  prev_net_profit: 1000,
  curr_net_profit: 1500,
  delta_net_profit: 500,
  factors: [factor("revenue", "Выручка", 800), factor("commission", "Комиссия WB", -300.4), factor("storage", "Хранение", 0.7)],
  commission_breakdown: {
    vw: factor("commission_vw", "Вознаграждение ВВ", -200),
    vw_nds: factor("commission_vw_nds", "НДС", -100),
    acquiring: factor("commission_acquiring", "Эквайринг", -0.4),
    reward: factor("commission_reward", "Возмещение", 0),
    other: factor("commission_other", "Прочее", 0),
  },
  data_quality: { prev_has_data: true, curr_has_data: true, warning: null },
};
