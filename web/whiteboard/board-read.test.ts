// @vitest-environment jsdom
import { describe, expect, it, vi } from "vitest";
import { fakeTransport } from "@/api/test-transport";
import { createQueryClient } from "@/desktop/query-client";
import { throttledErrorToast } from "@/store/toasts";
import { startViewReads } from "@/shell/view-reads";
import { useMainStore } from "@/store/main";
import { boardRead } from "./api";
import { registerWhiteboard } from "./register";

vi.mock("@/native/ipc", () => ({ isNativeHost: () => false, invoke: vi.fn(), listen: vi.fn() }));
vi.mock("@/api/session", async (orig) => ({
  ...(await orig<typeof import("@/api/session")>()),
  getValidAccessToken: async () => "t",
  hasStoredSession: async () => false,
}));
vi.mock("@/store/toasts", async (orig) => ({ ...(await orig<typeof import("@/store/toasts")>()), throttledErrorToast: vi.fn(), errorToast: vi.fn() }));

const ID = "0000007b-0000-4000-8000-000000000001";

describe("reading a board to open it", () => {
  it("joins the read the opening click started instead of sending another", async () => {
    let release!: () => void;
    const held = new Promise<void>((r) => (release = r));
    const sent = fakeTransport(async (_req, n) => {
      await held;
      return { status: 200, body: { id: ID, name: `read ${n}`, objects: [] } };
    });
    const qc = createQueryClient();
    void qc.prefetchQuery(boardRead(ID));
    const page = qc.fetchQuery(boardRead(ID));
    release();
    expect((await page).name).toBe("read 1");
    expect(sent.map((s) => s.path)).toEqual([`/canvases/${ID}`]);
  });

  it("reads afresh when only an earlier read's answer is kept", async () => {
    const sent = fakeTransport((_req, n) => ({ status: 200, body: { id: ID, name: `read ${n}`, objects: [] } }));
    const qc = createQueryClient();
    await qc.fetchQuery(boardRead(ID));
    expect((await qc.fetchQuery(boardRead(ID))).name).toBe("read 2");
    expect(sent).toHaveLength(2);
  });

  it("leaves a failure to the board's own error, with no toast", async () => {
    fakeTransport(() => ({ status: 404, body: { message: "Whiteboard not found" } }));
    const qc = createQueryClient();
    void qc.prefetchQuery(boardRead(ID));
    await expect(qc.fetchQuery(boardRead(ID))).rejects.toThrow("Whiteboard not found");
    expect(throttledErrorToast).not.toHaveBeenCalled();
  });

  it("starts as a board's page opens, for the board being opened", async () => {
    const sent = fakeTransport(() => ({ status: 200, body: { id: ID, name: "Plan", objects: [] } }));
    const qc = createQueryClient();
    registerWhiteboard();
    useMainStore.setState({ activeCanvasId: ID });
    startViewReads("canvas-board", { client: qc, organisationId: null, member: null });
    await vi.waitFor(() => expect(qc.getQueryData(boardRead(ID).queryKey)).toMatchObject({ name: "Plan" }));
    expect(sent.map((s) => s.path)).toEqual([`/canvases/${ID}`]);
  });
});
