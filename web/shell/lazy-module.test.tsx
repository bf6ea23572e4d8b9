// @vitest-environment jsdom
import { afterEach, expect, it, vi } from "vitest";
import { act, cleanup, render, screen } from "@testing-library/react";
import { Suspense } from "react";
import { ErrorBoundary } from "./ErrorBoundary";
import { lazyModule, useLoaded, type LazyModule } from "./lazy-module";

afterEach(cleanup);

function Area({ mod }: { mod: LazyModule }) {
  const Page = useLoaded(mod);
  return (
    <ErrorBoundary>
      <Suspense fallback={<p>suspended</p>}>{Page ? <Page /> : <p>loading</p>}</Suspense>
    </ErrorBoundary>
  );
}

it("shows its own placeholder until the chunk is in, then the page, loading the chunk once", async () => {
  const importer = vi.fn(async () => ({ default: () => <p>the page</p> }));
  const mod = lazyModule(importer);
  render(<Area mod={mod} />);
  expect(screen.getByText("loading")).toBeTruthy();
  // The chunk's arrival is what the page waits for; once it is in, the page is there.
  await act(() => mod.load());
  expect(screen.getByText("the page")).toBeTruthy();
  expect(importer).toHaveBeenCalledTimes(1);
  cleanup();
  // Once loaded, a new mount renders the page at once.
  render(<Area mod={mod} />);
  expect(screen.getByText("the page")).toBeTruthy();
});

it("a chunk that fails to load reaches the error boundary", async () => {
  const errors = vi.spyOn(console, "error").mockImplementation(() => {});
  const importer = vi.fn(() => Promise.reject(new Error("Failed to fetch dynamically imported module")));
  const mod = lazyModule(importer);
  render(<Area mod={mod} />);
  await act(() => mod.load().catch(() => undefined));
  // At once, without a suspense fallback between, and without fetching the chunk again.
  expect(screen.getByText(/restart the app|Failed to fetch/)).toBeTruthy();
  expect(screen.queryByText("suspended")).toBeNull();
  expect(mod.failed).toBe(true);
  expect(importer).toHaveBeenCalledTimes(1);
  errors.mockRestore();
});
