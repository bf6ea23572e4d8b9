import { afterEach, describe, expect, it } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { askConfirm, ConfirmHost } from "./confirm";

afterEach(cleanup);

describe("askConfirm", () => {
  it.each<[string, () => void, boolean]>([
    ["the confirm button", () => fireEvent.click(screen.getByRole("button", { name: "Delete" })), true],
    ["Cancel", () => fireEvent.click(screen.getByRole("button", { name: "Cancel" })), false],
    ["Escape", () => fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" }), false],
  ])("answers %s with %s", async (_, act_, want) => {
    render(<ConfirmHost />);
    let answer: Promise<boolean> = Promise.resolve(!want);
    act(() => {
      answer = askConfirm({ title: "Delete client?", text: "Acme will be removed.", confirmLabel: "Delete", destructive: true });
    });
    expect(screen.getByText("Acme will be removed.")).toBeTruthy();
    act(act_);
    expect(await answer).toBe(want);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("asks queued questions one at a time, in order", async () => {
    render(<ConfirmHost />);
    let first: Promise<boolean> = Promise.resolve(false);
    let second: Promise<boolean> = Promise.resolve(true);
    act(() => {
      first = askConfirm({ title: "First?" });
      second = askConfirm({ title: "Second?" });
    });
    expect(screen.getByRole("dialog", { name: "First?" })).toBeTruthy();
    act(() => fireEvent.click(screen.getByRole("button", { name: "Confirm" })));
    expect(await first).toBe(true);
    expect(screen.getByRole("dialog", { name: "Second?" })).toBeTruthy();
    act(() => fireEvent.click(screen.getByRole("button", { name: "Cancel" })));
    expect(await second).toBe(false);
  });
});
