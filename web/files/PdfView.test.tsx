// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, render, screen } from "@testing-library/react";
import { fakeTransport } from "@/api/test-transport";
import { PdfFirstPage } from "./PdfView";
import { openPdf } from "./pdf";

// The renderer stands in for the library: it records its workers and the documents it opens.
const lib = vi.hoisted(() => {
  const workers: Array<{ destroyed: boolean }> = [];
  const opened: Array<{ data: Uint8Array; worker: unknown }> = [];
  class PDFWorker {
    destroyed = false;
    constructor() {
      workers.push(this);
    }
  }
  const page = { getViewport: () => ({ width: 600, height: 800 }), render: () => ({ promise: Promise.resolve() }) };
  const getDocument = (p: { data: Uint8Array; worker: unknown }) => {
    opened.push(p);
    return { promise: Promise.resolve({ numPages: 3, getPage: async () => page, destroy: async () => {} }) };
  };
  return { workers, opened, PDFWorker, getDocument, GlobalWorkerOptions: { workerSrc: "" } };
});
vi.mock("pdfjs-dist", () => lib);
vi.mock("pdfjs-dist/build/pdf.worker.min.mjs?url", () => ({ default: "/assets/pdf.worker.mjs" }));
vi.mock("@/native/ipc", () => ({ isNativeHost: () => false, invoke: vi.fn(), listen: vi.fn() }));
vi.mock("@/api/session", async (orig) => ({
  ...(await orig<typeof import("@/api/session")>()),
  getValidAccessToken: async () => "t",
  hasStoredSession: async () => false,
}));

afterEach(cleanup);

describe("PDF previews", () => {
  it("start the renderer's worker while the file is still downloading, then hand it the bytes", async () => {
    HTMLCanvasElement.prototype.getContext = (() => ({ fillRect() {} })) as never;
    let deliver!: () => void;
    const arrived = new Promise<void>((r) => (deliver = r));
    const sent = fakeTransport(async () => {
      await arrived;
      return { status: 200, body: "%PDF-1.7 bytes" };
    });
    render(<PdfFirstPage file={{ id: "f1" }} />);
    await vi.waitFor(() => expect(lib.workers).toHaveLength(1));
    expect(lib.opened).toHaveLength(0);
    expect(sent.map((s) => s.path)).toEqual(["/files/f1/download?stream=true"]);
    deliver();
    await screen.findByText("Page 1 of 3 — download for the full document.");
    expect(new TextDecoder().decode(lib.opened[0]!.data)).toBe("%PDF-1.7 bytes");
    expect(lib.opened[0]!.worker).toBe(lib.workers[0]);
  });

  it("open later documents on the same worker, and on a new one once it has died", async () => {
    await openPdf(new Uint8Array([1]));
    expect(lib.workers).toHaveLength(1);
    expect(lib.opened.at(-1)!.worker).toBe(lib.workers[0]);
    lib.workers[0]!.destroyed = true;
    await openPdf(new Uint8Array([2]));
    expect(lib.workers).toHaveLength(2);
    expect(lib.opened.at(-1)!.worker).toBe(lib.workers[1]);
  });
});
