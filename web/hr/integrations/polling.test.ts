// @vitest-environment jsdom
import { QueryClient, QueryObserver } from "@tanstack/react-query";
import { afterEach, expect, it, vi } from "vitest";
import { jobsQuery } from "./history";
import type { MigrationJob } from "./jobs";

afterEach(() => vi.useRealTimers());

const job = (status: string): MigrationJob => ({ id: "j", source: "csv", module: "employees", dryRun: false, status, stats: {}, createdAt: "" });

it("reads the job list every 3 s while a job moves, stops once none does, and stops when the screen goes", async () => {
  vi.useFakeTimers();
  const answers = ["queued", "running", "completed", "completed"];
  const read = vi.fn(async () => [job(answers[Math.min(read.mock.calls.length - 1, answers.length - 1)]!)]);
  const qc = new QueryClient();
  const observer = new QueryObserver(qc, jobsQuery("org-1", read));
  const unsubscribe = observer.subscribe(() => {});
  await vi.advanceTimersByTimeAsync(0);
  expect(read).toHaveBeenCalledTimes(1);
  await vi.advanceTimersByTimeAsync(2_999);
  expect(read).toHaveBeenCalledTimes(1);
  await vi.advanceTimersByTimeAsync(1);
  expect(read).toHaveBeenCalledTimes(2);
  await vi.advanceTimersByTimeAsync(3_000);
  expect(read).toHaveBeenCalledTimes(3);
  expect(observer.getCurrentResult().data?.[0]?.status).toBe("completed");
  await vi.advanceTimersByTimeAsync(30_000);
  expect(read).toHaveBeenCalledTimes(3);

  // A job started again polls; leaving the screen ends it.
  answers.push("running");
  qc.setQueryData(jobsQuery("org-1").queryKey, [job("running")]);
  await vi.advanceTimersByTimeAsync(3_000);
  expect(read).toHaveBeenCalledTimes(4);
  unsubscribe();
  await vi.advanceTimersByTimeAsync(30_000);
  expect(read).toHaveBeenCalledTimes(4);
  qc.clear();
});
