// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import * as Y from "yjs";
import { useToastStore } from "@/store/toasts";
import SheetEditor from "../index";

const request = vi.fn();
vi.mock("@/api", async (real) => ({ ...(await real<typeof import("@/api")>()), apiRequest: (...a: unknown[]) => request(...a) }));

afterEach(() => {
  cleanup();
  request.mockReset();
  useToastStore.setState({ toasts: [] });
});

describe("AI assistance", { timeout: 30_000 }, () => {
  it("asks with the selection and writes the formula found in the answer", async () => {
    const doc = new Y.Doc();
    doc.getArray("sheet.sheets").push([{ id: "main", name: "Sheet1" }]);
    doc.getMap<string>("sheet.cells").set("main:0,0", '{"v":"3"}');
    request.mockResolvedValue({ result: "Here you go:\nUse `=SUM(A1:A3)`." });
    render(<SheetEditor session={{ doc, synced: Promise.resolve() }} ai />);
    fireEvent.click(await screen.findByLabelText("AI"));
    fireEvent.click(screen.getByText("Suggest formula"));
    await screen.findByText(/Here you go/);
    const [path, opts] = request.mock.calls[0] as [string, { body: { prompt: string; sourceText: string; system: string } }];
    expect(path).toBe("/ai/office");
    expect(opts.body.prompt).toBe("Suggest a formula for the active cell A1 based on the selected data. Return only the formula starting with =.");
    expect(opts.body.sourceText).toBe("Active cell: A1. Selected range A1 as TSV:\n3");
    expect(opts.body.system.startsWith("You are a spreadsheet assistant.")).toBe(true);
    fireEvent.click(screen.getByText("Use as formula in A1"));
    expect(doc.getMap("sheet.cells").get("main:0,0")).toBe('{"v":"=SUM(A1:A3)"}');
    await waitFor(() => expect(useToastStore.getState().toasts.map((t) => t.message)).toContain("Wrote =SUM(A1:A3) to A1"));
  });

  it("refuses an answer without a formula", async () => {
    const doc = new Y.Doc();
    request.mockResolvedValue({ result: "The numbers grow by two each row." });
    render(<SheetEditor session={{ doc, synced: Promise.resolve() }} ai />);
    fireEvent.click(await screen.findByLabelText("AI"));
    fireEvent.click(screen.getByText("Explain"));
    await screen.findByText(/grow by two/);
    fireEvent.click(screen.getByText("Use as formula in A1"));
    expect(useToastStore.getState().toasts.map((t) => t.message)).toContain("No formula found in the AI response");
  });
});
