// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { act, cleanup, renderHook } from "@testing-library/react";
import { useDialogAction } from "./dialog-action";

afterEach(cleanup);

describe("useDialogAction", () => {
  it("is busy while the action runs, shows the fallback for an unknown failure, and forgets it when the dialog opens again", async () => {
    const { result, rerender } = renderHook(({ open }) => useDialogAction(open, "Couldn't create the channel."), { initialProps: { open: true } });
    let finish!: () => void;
    let running!: Promise<void>;
    act(() => {
      running = result.current.run(() => new Promise<void>((_, reject) => (finish = () => reject(new Error()))));
    });
    expect(result.current.busy).toBe(true);
    await act(async () => {
      finish();
      await running;
    });
    expect(result.current).toMatchObject({ busy: false, error: "Couldn't create the channel." });
    rerender({ open: false });
    expect(result.current.error).toBe("");
  });

  it("clears the last failure when tried again and the try succeeds", async () => {
    const { result } = renderHook(() => useDialogAction(true, "Couldn't start the conversation."));
    await act(() => result.current.run(() => Promise.reject(new Error())));
    expect(result.current.error).toBe("Couldn't start the conversation.");
    await act(() => result.current.run(() => Promise.resolve()));
    expect(result.current.error).toBe("");
  });
});
