// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { askConfirm, askNote, ConfirmHost } from "./confirm";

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

describe("askNote", () => {
  it.each<[string, string, () => void, string | null]>([
    ["dismissed", "", () => fireEvent.click(screen.getByRole("button", { name: "Cancel" })), null],
    ["dismissed with text typed", "typed", () => fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" }), null],
    ["confirmed empty", "", () => fireEvent.click(screen.getByRole("button", { name: "Reject" })), ""],
    ["confirmed with a note", "No budget", () => fireEvent.click(screen.getByRole("button", { name: "Reject" })), "No budget"],
  ])("%s", async (_, typed, finish, want) => {
    render(<ConfirmHost />);
    let answer: Promise<string | null> = Promise.resolve("unset");
    act(() => {
      answer = askNote({ title: "Reject requisition", label: "Rejection reason (optional):", confirmLabel: "Reject" });
    });
    if (typed) act(() => void fireEvent.change(screen.getByLabelText("Rejection reason (optional):"), { target: { value: typed } }));
    act(finish);
    expect(await answer).toBe(want);
  });
});
