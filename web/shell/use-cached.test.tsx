// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { act, cleanup, render, screen, waitFor } from "@testing-library/react";
import { QueryClient, QueryClientProvider, useQuery } from "@tanstack/react-query";
import { useCachedData } from "./use-cached";

afterEach(cleanup);

describe("useCachedData", () => {
  it("follows the cached list and never becomes the query's fetcher", async () => {
    const qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    let reads = 0;
    function Reader() {
      useQuery({ queryKey: ["workspaces", "o1"], queryFn: async () => [`read ${++reads}`] });
      return null;
    }
    function Watcher() {
      return <p data-testid="seen">{useCachedData<string[]>(["workspaces", "o1"])?.join() ?? "none"}</p>;
    }
    // The watcher renders after the reader, as the search dialog does after the layout.
    render(
      <QueryClientProvider client={qc}>
        <Reader />
        <Watcher />
      </QueryClientProvider>,
    );
    await waitFor(() => expect(screen.getByTestId("seen").textContent).toBe("read 1"));
    await act(() => qc.invalidateQueries({ queryKey: ["workspaces"] }));
    await waitFor(() => expect(screen.getByTestId("seen").textContent).toBe("read 2"));
    expect(qc.getQueryState(["workspaces", "o1"])?.error).toBeNull();
  });
});
