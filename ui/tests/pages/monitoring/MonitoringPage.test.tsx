// The monitoring page's frame: which tab an address opens, what reaches the reputation tab, how
// its drill-down closes, and that a tab lives only while it is selected.
import { cleanup, fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import MonitoringPage from "../../../src/pages/monitoring/MonitoringPage";
import type { ReputationTabProps } from "../../../src/pages/monitoring/reputation/ReputationTab";
import { FakeShell, settle } from "../../support/fake_shell";
import { currentAddress, renderPageAt } from "../../support/render_app";

// The reputation tab stands in for itself: the frame's part is what it hands over.
const reputation = vi.hoisted(() => ({ created: [] as { sub?: string; review?: string; close: () => void }[] }));
vi.mock("../../../src/pages/monitoring/reputation/ReputationTab", () => ({
  default: (props: ReputationTabProps) => {
    reputation.created.push({ sub: props.initialSubTab, review: props.initialReviewId, close: props.onCloseDrillDown });
    const element = document.createElement("div");
    element.dataset.testid = "reputation-tab";
    return element;
  },
}));

let shell: FakeShell;
beforeEach(() => {
  shell = new FakeShell();
  reputation.created.length = 0;
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const tabButton = (name: RegExp) => screen.getByRole("tab", { name });
const lastReputation = () => reputation.created[reputation.created.length - 1];

/** Moves the router to another address of the page, as a link or the back button would. */
function goTo(address: string) {
  window.history.pushState(null, "", address);
  window.dispatchEvent(new PopStateEvent("popstate"));
}

describe("MonitoringPage", () => {
  it("shows the header and the three tab buttons, the reputation tab selected", () => {
    renderPageAt("/monitoring", MonitoringPage);
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Мониторинг");
    expect(screen.getAllByRole("tab").map((tab) => tab.textContent)).toEqual(["Вестовик", "Дозорник", "Слоты на поставкускоро"]);
    expect(tabButton(/Вестовик/).getAttribute("aria-selected")).toBe("true");
    expect(screen.getByTestId("reputation-tab")).toBeTruthy();
    expect(lastReputation()).toMatchObject({ sub: undefined, review: undefined });
  });

  it.each([
    ["/monitoring?tab=reputation&sub=questions", { sub: "questions", review: undefined }],
    ["/monitoring?sub=insights", { sub: undefined, review: undefined }],
    ["/monitoring?tab=unknown&sub=list&review=a%2Fb", { sub: "list", review: "a/b" }],
  ])("%s opens the reputation tab with %j", (address, handed) => {
    renderPageAt(address, MonitoringPage);
    expect(screen.getByTestId("reputation-tab")).toBeTruthy();
    expect(lastReputation()).toMatchObject(handed);
  });

  it("opens the supply-slots placeholder for tab=slots", () => {
    renderPageAt("/monitoring?tab=slots", MonitoringPage);
    expect(screen.getByRole("heading", { level: 2 }).textContent).toBe("Слоты на поставку Скоро");
    expect(screen.getByText("Скоро")).toBeTruthy();
    expect(screen.getAllByRole("listitem").map((item) => item.textContent)[0]).toBe(
      "•Правила-watcher'ы: «склад\u00a0X, не\u00a0дороже Y\u00a0₽, до\u00a0Z\u00a0даты» — система мониторит 24/7",
    );
    expect(screen.queryByTestId("reputation-tab")).toBeNull();
  });

  it("switches tabs without touching the address, and follows a navigation that changes tab", async () => {
    renderPageAt("/monitoring", MonitoringPage);
    fireEvent.click(tabButton(/Дозорник/));
    expect(await screen.findByText("🔄 Обновить compliance")).toBeTruthy();
    expect(currentAddress()).toBe("/monitoring");
    goTo("/monitoring?tab=slots");
    await waitFor(() => expect(tabButton(/Слоты/).getAttribute("aria-selected")).toBe("true"));
    expect(screen.queryByText("🔄 Обновить compliance")).toBeNull();
  });

  it("creates the penalties tab afresh, with its default period, each time it is selected", async () => {
    renderPageAt("/monitoring?tab=penalties", MonitoringPage);
    const from = screen.getByLabelText("Период: с") as HTMLInputElement;
    const defaultFrom = from.value;
    fireEvent.input(from, { target: { value: "2024-01-01" } });
    await waitFor(() => expect(shell.callsOf("list_penalties").at(-1)).toMatchObject({ dateFrom: "2024-01-01" }));
    fireEvent.click(tabButton(/Вестовик/));
    fireEvent.click(tabButton(/Дозорник/));
    expect((screen.getByLabelText("Период: с") as HTMLInputElement).value).toBe(defaultFrom);
    await waitFor(() => expect(shell.callsOf("list_penalties").at(-1)).toMatchObject({ dateFrom: defaultFrom }));
  });
});

describe("closing the review drill-down", () => {
  it("goes back to the alerts when the page was opened for a review, also for a review opened later", async () => {
    renderPageAt("/monitoring?tab=reputation&review=r1", MonitoringPage);
    lastReputation().close();
    await waitFor(() => expect(currentAddress()).toBe("/alerts"));
    cleanup();
    renderPageAt("/monitoring?tab=reputation&review=r1", MonitoringPage);
    goTo("/monitoring?tab=reputation");
    await settle();
    lastReputation().close();
    await waitFor(() => expect(currentAddress()).toBe("/alerts"));
  });

  it("otherwise drops only the review parameter, in place of the history entry", async () => {
    renderPageAt("/monitoring?tab=reputation&sub=list", MonitoringPage);
    lastReputation().close();
    await settle();
    expect(currentAddress()).toBe("/monitoring?tab=reputation&sub=list");
    goTo("/monitoring?tab=reputation&review=r2&sub=list");
    await settle();
    const depth = window.history.length;
    lastReputation().close();
    await waitFor(() => expect(currentAddress()).toBe("/monitoring?tab=reputation&sub=list"));
    expect(window.history.length).toBe(depth);
  });
});
