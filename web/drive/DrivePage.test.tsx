// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { fakeTransport, type Sent } from "@/api/test-transport";
import { useMainStore } from "@/store/main";
import { useToastStore } from "@/store/toasts";
import DrivePage from "./DrivePage";

vi.mock("@/native/ipc", () => ({ isNativeHost: () => false, invoke: vi.fn(), listen: vi.fn() }));
vi.mock("@/api/session", async (orig) => ({
  ...(await orig<typeof import("@/api/session")>()),
  getValidAccessToken: async () => "t",
  hasStoredSession: async () => false,
}));

const folder = (id: string, name: string, visibility = "shared") => ({ id, name, driveId: null, parentId: null, ownerId: "me", visibility });
const file = (id: string, originalName: string, extra: object = {}) => ({
  id,
  originalName,
  mimeType: "text/plain",
  size: 10,
  uploaderId: "me",
  createdAt: "2026-01-01T00:00:00Z",
  ...extra,
});

let sent: Sent[];
let trash = { folders: [folder("t1", "Old folder")], files: [file("a", "a.txt"), file("b", "b.txt")] };

function answer(req: Sent) {
  const p = req.path;
  if (p === "/drive/drives") return { status: 200, body: { shared: [{ id: "d1", name: "Engineering", description: "", role: "manager", quotaBytes: null }] } };
  if (p === "/files/usage")
    return {
      status: 200,
      body: { organisation: { usedBytes: 950, limitBytes: 1000, memberCount: 3, remainingBytes: 50 }, user: { usedBytes: 1, limitBytes: 10 } },
    };
  if (p === "/drive/policy") return { status: 200, body: { maxFileSizeBytes: 100 } };
  if (p.startsWith("/drive/nodes?"))
    return { status: 200, body: { folders: [folder("f1", "Private notes", "private"), folder("f2", "Projects")], files: [file("w", "welcome.txt")] } };
  if (p === "/drive/trash") return { status: 200, body: trash };
  if (p === "/drive/trash/file/b" && req.method === "DELETE") return { status: 500, body: { message: "Storage is busy" } };
  if (p.startsWith("/drive/trash/") && req.method === "DELETE") return { status: 204 };
  if (p.includes("/members")) return { status: 200, body: [] };
  return { status: 404, body: { message: "not here" } };
}

function show() {
  const qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  qc.setQueryData(["me"], { id: "me" });
  render(
    <QueryClientProvider client={qc}>
      <DrivePage />
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  sent = fakeTransport(answer);
  trash = { folders: [folder("t1", "Old folder")], files: [file("a", "a.txt"), file("b", "b.txt")] };
  useMainStore.getState().setOrganisation("o1");
  useToastStore.setState({ toasts: [] });
});
afterEach(cleanup);

describe("drive page", { timeout: 20_000 }, () => {
  it("shows My Drive with the welcome card, marks, storage and the item menu", async () => {
    show();
    await screen.findByText("welcome.txt");
    expect(screen.getByRole("heading", { name: "My Drive", level: 1 })).toBeTruthy();
    expect(screen.getByText("Store, share and collaborate with your team")).toBeTruthy();
    expect(screen.getByLabelText("Private — owner and explicit grants only")).toBeTruthy();
    await screen.findByText("95.0%");
    expect(sent.some((r) => r.path === "/drive/nodes?folderId=&driveId=&scope=personal")).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "More actions for welcome.txt" }));
    const menu = screen.getByRole("menu");
    expect(
      within(menu)
        .getAllByRole("menuitem")
        .map((b) => b.textContent),
    ).toEqual(["Details", "Preview", "Download", "Rename", "Move to…", "Make a copy", "Add to starred", "Share", "Move to trash"]);
  });

  it("empty trash goes past a failing purge and says how many items stayed", async () => {
    show();
    fireEvent.click(await screen.findByRole("button", { name: "Trash" }));
    await screen.findByText("3 items in trash");
    fireEvent.click(screen.getByRole("button", { name: "Empty trash" }));
    await waitFor(() => expect(useToastStore.getState().toasts.map((t) => t.message)).toContain("1 item could not be deleted."));
    const purges = sent.filter((r) => r.method === "DELETE").map((r) => r.path);
    expect(purges).toEqual(["/drive/trash/file/a", "/drive/trash/file/b", "/drive/trash/folder/t1"]);
  });

  it("refuses a file over the limit before any request", async () => {
    show();
    await screen.findByText("welcome.txt");
    const before = sent.length;
    const input = screen.getByTestId("upload-input") as HTMLInputElement;
    fireEvent.change(input, { target: { files: [new File([new Uint8Array(101)], "big.bin")] } });
    await waitFor(() => expect(useToastStore.getState().toasts.map((t) => t.message)).toContain("big.bin is larger than the 100 B upload limit."));
    expect(sent.length).toBe(before);
  });
});
