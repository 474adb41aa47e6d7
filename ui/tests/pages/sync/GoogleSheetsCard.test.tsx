// The Google Sheets card of the synchronisation page over the fake shell: the spreadsheet taken from
// an id or an address, the wait for the browser sign-in, the outcome of `connect_google`, and the
// connected state as the native status tells it.
import { cleanup, fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { NOT_A_SHEET_TEXT, spreadsheetIdOf } from "../../../src/pages/sync/GoogleSheetsCard";
import SyncPage from "../../../src/pages/sync/SyncPage";
import { setAppStatus } from "../../../src/stores/sync";
import { FakeShell, FRESH_STATUS } from "../../support/fake_shell";
import { renderPageAt } from "../../support/render_app";

let shell: FakeShell;
beforeEach(() => {
  shell = new FakeShell();
  // A copy: the store keeps the object it is first given and merges later ones into it.
  setAppStatus({ ...FRESH_STATUS });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const ID = "1BxiMVs0XRA5nFMdKvBdBZjgmUUqptlbs74OgvE2upms";

const openCard = () => {
  renderPageAt("/", SyncPage);
  return within(screen.getByRole("region", { name: "Google Sheets" }));
};
const typeSheet = (card: ReturnType<typeof openCard>, text: string) =>
  fireEvent.input(card.getByRole("textbox", { name: "Таблица Google Sheets" }), { target: { value: text } });

describe("the spreadsheet typed", () => {
  it.each([
    [ID, ID],
    [`  ${ID}\n`, ID],
    [`https://docs.google.com/spreadsheets/d/${ID}/edit#gid=0`, ID],
    [`https://docs.google.com/spreadsheets/d/${ID}`, ID],
    ["", ""],
    ["https://example.com/not-a-sheet", null],
    ["мусор", null],
    ["1Bxi", null],
    [`${ID} ${ID}`, null],
    [`https://docs.google.com/spreadsheets/d/abc/edit`, null],
  ])("%j gives the id %j", (typed, id) => {
    expect(spreadsheetIdOf(typed)).toBe(id);
  });
});

describe("connecting Google Sheets", () => {
  it("sends the id from the address, waits for the sign-in, then tells the success", async () => {
    const signIn = shell.hold("connect_google");
    const card = openCard();
    expect(card.getByText("Не подключён")).toBeTruthy();
    typeSheet(card, `https://docs.google.com/spreadsheets/d/${ID}/edit#gid=0`);
    fireEvent.click(card.getByRole("button", { name: "Подключить Google Sheets" }));

    const waiting = await card.findByRole("button", { name: "Ожидание входа в Google..." });
    expect((waiting as HTMLButtonElement).disabled).toBe(true);
    expect(shell.callsOf("connect_google")).toEqual([{ sheetsId: ID }]);

    signIn.release(true);
    expect((await card.findByRole("status")).textContent).toBe("✅ Подключен к Google Sheets");
    expect((card.getByRole("button", { name: "Подключить Google Sheets" }) as HTMLButtonElement).disabled).toBe(false);
    setAppStatus({ ...FRESH_STATUS, google_connected: true });
    await waitFor(() => expect(card.getByText("Подключён")).toBeTruthy());
  });

  it("shows the command's refusal and stays not connected", async () => {
    const refusal = "Ошибка авторизации Google: Отсутствует обязательная переменная окружения: QUILLON_GOOGLE_CLIENT_ID";
    shell.fail("connect_google", refusal);
    const card = openCard();
    typeSheet(card, ID);
    fireEvent.click(card.getByRole("button", { name: "Подключить Google Sheets" }));
    expect((await card.findByRole("alert")).textContent).toBe(refusal);
    expect(card.getByText("Не подключён")).toBeTruthy();
    expect(card.queryByRole("status")).toBeNull();
  });

  it("sends an empty id for the spreadsheet already connected", async () => {
    setAppStatus({ ...FRESH_STATUS, google_connected: true });
    shell.answer("connect_google", true);
    const card = openCard();
    expect(card.getByText("Подключён")).toBeTruthy();
    expect(card.getByText(/Пустое поле — таблица, подключённая ранее\./)).toBeTruthy();
    fireEvent.click(card.getByRole("button", { name: "Подключить Google Sheets" }));
    await card.findByRole("status");
    expect(shell.callsOf("connect_google")).toEqual([{ sheetsId: "" }]);
  });

  it("refuses a text that is neither an id nor an address without any sign-in, and connects with Enter", async () => {
    shell.answer("connect_google", true);
    const card = openCard();
    typeSheet(card, "не таблица");
    fireEvent.click(card.getByRole("button", { name: "Подключить Google Sheets" }));
    expect((await card.findByRole("alert")).textContent).toBe(NOT_A_SHEET_TEXT);
    expect(shell.count("connect_google")).toBe(0);
    typeSheet(card, ID);
    fireEvent.submit(card.getByRole("textbox", { name: "Таблица Google Sheets" }).closest("form")!);
    await card.findByRole("status");
    expect(shell.callsOf("connect_google")).toEqual([{ sheetsId: ID }]);
  });
});
