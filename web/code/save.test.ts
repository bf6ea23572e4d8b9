import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "@/api/errors";
import { FileSaver, SAVE_DELAY_MS } from "./save";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function setup(put: (c: string, v: number) => Promise<{ version: number }>) {
  const errors: unknown[] = [];
  const calls: Array<[string, number]> = [];
  const s = new FileSaver(
    { content: "a", version: 3, language: "typescript" },
    {
      put: (c, v) => {
        calls.push([c, v]);
        return put(c, v);
      },
      onChange: () => {},
      onError: (e) => errors.push(e),
    },
  );
  return { s, errors, calls };
}

describe("save machine", () => {
  it("an edit 1 s after the previous postpones the save, which carries the version read at open", async () => {
    const { s, calls } = setup(async () => ({ version: 4 }));
    s.edit("ab");
    await vi.advanceTimersByTimeAsync(1000);
    s.edit("abc");
    await vi.advanceTimersByTimeAsync(1000);
    expect(calls).toEqual([]);
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS - 1000);
    expect(calls).toEqual([["abc", 3]]);
    expect(s.state).toMatchObject({ version: 4, dirty: false });
    s.edit("abcd");
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(calls[1]).toEqual(["abcd", 4]);
  });

  it("stays dirty only when the text changed while the save was on its way", async () => {
    let answer!: (v: { version: number }) => void;
    const { s } = setup(() => new Promise((r) => (answer = r)));
    s.edit("b");
    const done = s.save();
    s.edit("bc");
    answer({ version: 4 });
    expect(await done).toBe(false);
    expect(s.state).toMatchObject({ content: "bc", version: 4, dirty: true });
  });

  it.each([
    ["409 answer", new ApiError(409, "Version conflict"), true, 0],
    ["other failure mentioning conflict", new ApiError(500, "conflict in storage"), false, 1],
    ["network failure", new Error("409 reached nothing"), false, 1],
  ])("%s", async (_what, err, conflict, toasts) => {
    const { s, errors } = setup(async () => {
      throw err;
    });
    s.edit("x");
    expect(await s.save()).toBe(false);
    expect(s.state.conflict).toBe(conflict);
    expect(s.state.dirty).toBe(true);
    expect(errors.length).toBe(toasts);
  });

  it("flush sends a pending edit at once; reload clears dirty and conflict", async () => {
    const { s, calls } = setup(async () => ({ version: 9 }));
    s.edit("typed just now");
    expect(await s.flush()).toBe(true);
    expect(calls).toEqual([["typed just now", 3]]);
    s.reload("server", 12);
    expect(s.state).toMatchObject({ content: "server", version: 12, dirty: false, conflict: false });
  });
});
