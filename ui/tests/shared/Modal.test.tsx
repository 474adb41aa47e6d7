// The one dialog frame: a click beside the box and Escape ask the owner to close it; with a dialog
// opened over another, Escape closes only the top one.
import { cleanup, fireEvent, render, screen } from "@solidjs/testing-library";
import { createSignal, Show } from "solid-js";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Modal } from "../../src/shared/Modal";

afterEach(cleanup);

describe("Modal", () => {
  it("asks to close on a click beside the box and on Escape, not on a click inside or another key", () => {
    const onClose = vi.fn();
    render(() => (
      <Modal onClose={onClose} label="Диалог">
        <button type="button">Внутри</button>
      </Modal>
    ));
    fireEvent.click(screen.getByText("Внутри"));
    fireEvent.keyDown(document, { key: "Enter" });
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByTestId("modal-overlay"));
    fireEvent.keyDown(document, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("closes the top dialog first, then the one below", () => {
    const [outer, setOuter] = createSignal(true);
    const [inner, setInner] = createSignal(true);
    render(() => (
      <Show when={outer()}>
        <Modal onClose={() => setOuter(false)} label="Первый">
          <Show when={inner()}>
            <Modal onClose={() => setInner(false)} label="Второй">
              <p>второй</p>
            </Modal>
          </Show>
        </Modal>
      </Show>
    ));
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.queryByRole("dialog", { name: "Второй" })).toBeNull();
    expect(screen.getByRole("dialog", { name: "Первый" })).toBeTruthy();
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
