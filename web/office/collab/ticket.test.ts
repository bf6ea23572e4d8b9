import { afterEach, describe, expect, it, vi } from "vitest";
import { ticketRefresher, type Ticket } from "./ticket";

afterEach(() => vi.useRealTimers());

describe("ticket refresh", () => {
  it("two closes within 30 s fetch one ticket; a close 31 s later fetches another; a failure is ignored", async () => {
    vi.useFakeTimers();
    let n = 0;
    const fetch = vi.fn(async (): Promise<Ticket> => {
      if (++n === 3) throw new Error("offline");
      return { token: "t" + n, role: "editor", canWrite: true };
    });
    const applied: string[] = [];
    const onClose = ticketRefresher(
      fetch,
      (t) => applied.push(t.token),
      () => Date.now(),
    );
    onClose();
    await vi.advanceTimersByTimeAsync(10_000);
    onClose();
    expect(fetch).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(21_000);
    onClose();
    expect(fetch).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(31_000);
    onClose();
    await vi.advanceTimersByTimeAsync(0);
    expect(fetch).toHaveBeenCalledTimes(3);
    expect(applied).toEqual(["t1", "t2"]);
  });
});
