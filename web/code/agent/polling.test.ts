// @vitest-environment jsdom
import { QueryClient, QueryObserver } from "@tanstack/react-query";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { listPollMs, runPollMs } from "./polling";

const run = (status: string) => ({ status });

describe("poll intervals", () => {
  it.each([
    ["nothing loaded", undefined, false],
    ["no runs", [], false],
    ["all finished", [run("completed"), run("failed"), run("cancelled")], false],
    ...["queued", "planning", "editing", "verifying", "opening_pr"].map((s) => [`one ${s} among finished`, [run("completed"), run(s)], 3000] as const),
  ] as const)("the list with %s: %s", (_what, runs, ms) => {
    expect(listPollMs(runs)).toBe(ms);
  });

  it.each([
    [undefined, false],
    ["queued", 2000],
    ["opening_pr", 2000],
    ["completed", false],
    ["failed", false],
    ["cancelled", false],
    ["unknown", false],
  ] as const)("one run that is %s: %s", (status, ms) => {
    expect(runPollMs(status ? run(status) : undefined)).toBe(ms);
  });
});

describe("the cache polls by the rule and stops when the run ends", () => {
  let client: QueryClient;
  beforeEach(() => {
    vi.useFakeTimers();
    client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  });
  afterEach(() => {
    client.clear();
    vi.useRealTimers();
  });

  it.each([
    // Answers of the server in turn, and how many reads have been made after each second.
    ["the list", (d: unknown) => listPollMs(d as Array<{ status: string }>), (s: string) => [run("completed"), run(s)], [1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3]],
    ["one run", (d: unknown) => runPollMs(d as { status: string }), (s: string) => run(s), [1, 1, 2, 2, 3, 3, 3, 3, 3, 3, 3]],
  ])("%s", async (_what, rule, answer, reads) => {
    const statuses = ["planning", "verifying", "completed"];
    let n = 0;
    const fn = vi.fn(async () => answer(statuses[Math.min(n++, statuses.length - 1)]!));
    const obs = new QueryObserver(client, { queryKey: ["agent"], queryFn: fn, refetchInterval: (q) => rule(q.state.data) });
    const off = obs.subscribe(() => {});
    const seen: number[] = [];
    for (let s = 0; s <= 10; s++) {
      await vi.advanceTimersByTimeAsync(s === 0 ? 0 : 1000);
      seen.push(fn.mock.calls.length);
    }
    off();
    expect(seen).toEqual(reads);
  });
});
