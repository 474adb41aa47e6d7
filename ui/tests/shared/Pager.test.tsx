// The way between the pages of a long list: drawn only for more than one page, each way closed at
// its end and both while a page is read.
import { cleanup, fireEvent, render, screen } from "@solidjs/testing-library";
import { afterEach, describe, expect, it, vi } from "vitest";
import Pager from "../../src/shared/Pager";

afterEach(cleanup);

const button = (text: string) => screen.getByText(text) as HTMLButtonElement;

describe("Pager", () => {
  it("is not drawn for a list of one page", () => {
    render(() => <Pager page={1} pages={1} onPage={() => {}} />);
    expect(screen.queryByRole("navigation")).toBeNull();
  });

  it.each([
    [1, 3, false, [true, false]],
    [2, 3, false, [false, false]],
    [3, 3, false, [false, true]],
    [2, 3, true, [true, true]],
  ])("on page %i of %i, busy %s, closes back and forward: %j", (page, pages, busy, closed) => {
    render(() => <Pager page={page} pages={pages} busy={busy} onPage={() => {}} />);
    expect(screen.getByText(`Страница ${page} / ${pages}`)).toBeTruthy();
    expect([button("« Назад").disabled, button("Вперёд »").disabled]).toEqual(closed);
  });

  it("asks for the page before and after the one shown", () => {
    const onPage = vi.fn();
    render(() => <Pager page={2} pages={3} onPage={onPage} />);
    fireEvent.click(button("« Назад"));
    fireEvent.click(button("Вперёд »"));
    expect(onPage.mock.calls).toEqual([[1], [3]]);
  });
});
