// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, render, screen } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { fakeTransport } from "@/api/test-transport";
import { AttachmentCard } from "./AttachmentCard";

vi.mock("@/native/ipc", () => ({ isNativeHost: () => false, invoke: vi.fn(), listen: vi.fn() }));
vi.mock("@/api/session", async (orig) => ({
  ...(await orig<typeof import("@/api/session")>()),
  getValidAccessToken: async () => "t",
  hasStoredSession: async () => false,
}));

function show(status: number, body?: unknown) {
  fakeTransport(() => ({ status, body }));
  const qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={qc}>
      <AttachmentCard fileId="f1" />
    </QueryClientProvider>,
  );
}

afterEach(cleanup);

describe("attachment card", () => {
  it.each([
    [404, { message: "File not found" }, "Unavailable attachment"],
    [500, { message: "boom" }, "Unable to load file"],
  ])("a %d answer shows %s", async (status, body, text) => {
    show(status, body);
    expect(screen.getByText("Loading attachment…")).toBeTruthy();
    await screen.findByText(text);
  });

  it("names the file with its size, a preview and a download button", async () => {
    show(200, { id: "f1", originalName: "plan.pdf", mimeType: "application/pdf", size: 2500 });
    await screen.findByText("plan.pdf");
    expect(screen.getByText("2 KB")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Preview plan.pdf" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Download plan.pdf" })).toBeTruthy();
  });
});
