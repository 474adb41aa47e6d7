// Which dashboard tabs name a category the token lacks, and the one sentence each says.
import { describe, expect, it } from "vitest";
import { tokenGapNotices } from "../../../src/pages/dashboard/tokenGaps";
import type { DashboardTab } from "../../../src/pages/dashboard/state";

const MEND = "создайте токен с этой категорией и подключите его заново.";
const ADS_IN_PROFIT =
  "Токен не даёт доступа к категории «Продвижение»: расходы на рекламу не загружаются, и чистая прибыль посчитана без них — " + MEND;
const PROFIT_AND_LOSS =
  "Токен не даёт доступа к категории «Финансы»: финансовый отчёт не загружается, и выручка, удержания и прибыль не посчитаны — " + MEND;
const ADVERTISING = "Токен не даёт доступа к категории «Продвижение»: рекламная статистика не загружается — " + MEND;

describe("tokenGapNotices", () => {
  it.each<[DashboardTab, string[], string[]]>([
    ["advertising", ["Продвижение"], [ADVERTISING]],
    ["advertising", ["Финансы"], []],
    ["daily", ["Продвижение"], [ADS_IN_PROFIT]],
    ["daily", ["Финансы"], [PROFIT_AND_LOSS]],
    ["daily", ["Финансы", "Аналитика", "Продвижение"], [ADS_IN_PROFIT, PROFIT_AND_LOSS]],
    ["factor", ["Продвижение", "Финансы"], [ADS_IN_PROFIT, PROFIT_AND_LOSS]],
    ["daily", [], []],
    ["daily", ["Аналитика", "Статистика", "Вопросы и отзывы"], []],
    ["today", ["Продвижение", "Финансы"], []],
    ["patterns", ["Продвижение", "Финансы"], []],
    ["stock", ["Продвижение", "Финансы"], []],
  ])("on the tab %s with %j missing", (tab, missing, texts) => {
    expect(tokenGapNotices(tab, missing).map((notice) => notice.text)).toEqual(texts);
  });

  it("tells which category each notice is about", () => {
    expect(tokenGapNotices("daily", ["Финансы", "Продвижение"]).map((notice) => notice.category)).toEqual(["Продвижение", "Финансы"]);
  });
});
