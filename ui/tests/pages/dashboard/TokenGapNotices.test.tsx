// The dashboard's notices of the categories the token lacks, over the fake shell: which tabs show
// them with which status, and that they go when the status no longer names the category.
import { cleanup, fireEvent, screen } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { AppStatus } from "../../../src/api/commands";
import { setAppStatus } from "../../../src/stores/sync";
import { fakeChartLibrary } from "../../support/fake_charts";
import { FakeShell, FRESH_STATUS, settle } from "../../support/fake_shell";
import { emptyDashboard, openTab } from "./open_tab";
import { answerCampaignRows } from "../../support/fake_dashboard";
import { campaign } from "./advertising/fixtures";
import { factorResult } from "./factor/fixtures";

vi.mock("../../../src/shared/charts/charts", async (original) => ({
  ...(await original<object>()),
  loadCharts: async () => fakeChartLibrary,
}));

const connected = (missing?: string[]): AppStatus => ({
  ...FRESH_STATUS,
  wildberries_connected: true,
  ...(missing ? { wb_missing_categories: missing } : {}),
});

let shell: FakeShell;
beforeEach(() => {
  localStorage.clear();
  shell = new FakeShell();
  emptyDashboard(shell);
  shell.answer("compute_factor_analysis", factorResult);
});
afterEach(() => {
  cleanup();
  setAppStatus(FRESH_STATUS);
});

const notices = () => screen.queryAllByRole("status", { name: "Категории токена" }).map((notice) => notice.textContent);
const showTab = async (label: string) => {
  fireEvent.click(screen.getByRole("tab", { name: label }));
  await settle();
};

describe("the dashboard's notices of missing token categories", () => {
  it.each<[string, string[] | undefined, Record<string, string[]>]>([
    [
      "«Продвижение» missing",
      ["Продвижение"],
      {
        Реклама: ["«Продвижение»: рекламная статистика не загружается"],
        Ежедневный: ["«Продвижение»: расходы на рекламу не загружаются, и чистая прибыль посчитана без них"],
        "Факторный анализ": ["«Продвижение»: расходы на рекламу не загружаются, и чистая прибыль посчитана без них"],
        Паттерны: [],
      },
    ],
    [
      "«Финансы» missing",
      ["Финансы"],
      {
        Реклама: [],
        Ежедневный: ["«Финансы»: финансовый отчёт не загружается, и выручка, удержания и прибыль не посчитаны"],
        "Факторный анализ": ["«Финансы»: финансовый отчёт не загружается, и выручка, удержания и прибыль не посчитаны"],
        Склад: [],
      },
    ],
    ["an empty list", [], { Реклама: [], Ежедневный: [], "Факторный анализ": [] }],
    ["no list", undefined, { Реклама: [], Ежедневный: [], "Факторный анализ": [] }],
  ])("with %s", async (_case, missing, expected) => {
    setAppStatus(connected(missing));
    await openTab(shell, "🔴 Сегодня");
    expect(notices()).toEqual([]);
    for (const [tab, fragments] of Object.entries(expected)) {
      await showTab(tab);
      const shown = notices();
      expect(shown, tab).toHaveLength(fragments.length);
      fragments.forEach((fragment, index) => {
        expect(shown[index]).toBe(
          `Токен не даёт доступа к категории ${fragment} — создайте токен с этой категорией и подключите его заново.`,
        );
      });
    }
  });

  it("goes once the status no longer names the category, and shows nothing for a cabinet not connected", async () => {
    setAppStatus(connected(["Продвижение"]));
    await openTab(shell, "Реклама");
    expect(notices()).toHaveLength(1);
    setAppStatus(connected());
    await settle();
    expect(notices()).toEqual([]);
    setAppStatus({ ...FRESH_STATUS, wb_missing_categories: ["Продвижение"] });
    await settle();
    expect(notices()).toEqual([]);
  });

  it("leaves the figures as computed: the advertising cards still sum the campaign rows there are", async () => {
    answerCampaignRows(shell, ({ dateFrom }) => [campaign({ date: dateFrom, advert_id: 1, nm_id: 111, sum: 500 })]);
    setAppStatus(connected(["Продвижение"]));
    await openTab(shell, "Реклама");
    expect(notices()).toHaveLength(1);
    expect(screen.getByRole("button", { name: "Расходы (Ad Spend)" }).textContent).toContain("500");
  });
});
