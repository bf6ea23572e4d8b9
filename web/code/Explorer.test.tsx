// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { InlineField } from "./Explorer";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("the explorer's inline name field", () => {
  it.each([
    { what: "leaving the field for another part of the page commits it", windowFocused: true, committed: ["lib"] },
    { what: "another window taking the focus leaves the field open", windowFocused: false, committed: [] },
  ])("$what", ({ windowFocused, committed }) => {
    const onCommit = vi.fn();
    const onCancel = vi.fn();
    render(<InlineField depth={0} initial="src" placeholder="folder name" onCommit={onCommit} onCancel={onCancel} />);
    const input = screen.getByPlaceholderText("folder name");
    fireEvent.change(input, { target: { value: "lib" } });
    vi.spyOn(document, "hasFocus").mockReturnValue(windowFocused);
    fireEvent.blur(input);
    expect(onCommit.mock.calls.map((c) => c[0])).toEqual(committed);
    expect(onCancel).not.toHaveBeenCalled();
  });
});
