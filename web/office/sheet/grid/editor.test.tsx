// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import * as Y from "yjs";
import { useToastStore } from "@/store/toasts";
import SheetEditor from "../index";

const opened = () => screen.findByRole("tab", { name: "Sheet1" }, { timeout: 10_000 });
const shown = (name: string) => document.querySelector(`[data-cell="${name}"]`)?.textContent ?? null;
const grid = () => screen.getByRole("grid");

function type(text: string) {
  fireEvent.keyDown(grid(), { key: text[0] });
  const input = screen.getByLabelText("Cell editor");
  fireEvent.change(input, { target: { value: text } });
  fireEvent.keyDown(input, { key: "Enter" });
}

function link(a: Y.Doc, b: Y.Doc) {
  a.on("update", (u: Uint8Array) => Y.applyUpdate(b, u, "remote"));
  b.on("update", (u: Uint8Array) => Y.applyUpdate(a, u, "remote"));
}

afterEach(() => {
  cleanup();
  useToastStore.setState({ toasts: [] });
});

describe("sheet editor", { timeout: 30_000 }, () => {
  it("types values and formulas, and recomputes after a peer's change", async () => {
    const doc = new Y.Doc();
    const peer = new Y.Doc();
    link(doc, peer);
    render(<SheetEditor session={{ doc, synced: Promise.resolve() }} />);
    await opened();
    grid().focus();
    type("5");
    type("=A1*2");
    type("=-2^2");
    expect(doc.getMap("sheet.cells").get("main:0,0")).toBe('{"v":"5"}');
    await waitFor(() => expect([shown("A1"), shown("A2"), shown("A3")]).toEqual(["5", "10", "-4"]));
    peer.getMap<string>("sheet.cells").set("main:0,0", '{"v":"7"}');
    await waitFor(() => expect(shown("A2")).toBe("14"));
    expect(peer.getArray("sheet.sheets").length).toBe(1);
  });

  it("refuses a value outside a number range and keeps the old one", async () => {
    const doc = new Y.Doc();
    render(<SheetEditor session={{ doc, synced: Promise.resolve() }} />);
    await opened();
    doc.getMap<string>("sheet.validations").set("main", JSON.stringify([{ id: "v", r1: 0, c1: 0, r2: 0, c2: 0, kind: "number", min: 1, max: null }]));
    grid().focus();
    type("3");
    fireEvent.keyDown(grid(), { key: "ArrowUp" });
    type("0");
    await waitFor(() => expect(shown("A1")).toBe("3"));
    expect(useToastStore.getState().toasts.map((t) => t.message)).toContain("Value must be ≥ 1");
  });

  it("undoes, deletes, and moves with the keyboard", async () => {
    const doc = new Y.Doc();
    render(<SheetEditor session={{ doc, synced: Promise.resolve() }} />);
    await opened();
    grid().focus();
    type("a");
    // The next entry at once is still an undo step of its own.
    type("b");
    fireEvent.keyDown(grid(), { key: "z", ctrlKey: true });
    expect(doc.getMap("sheet.cells").has("main:1,0")).toBe(false);
    expect(doc.getMap("sheet.cells").get("main:0,0")).toBe('{"v":"a"}');
    fireEvent.keyDown(grid(), { key: "z", ctrlKey: true });
    expect(doc.getMap("sheet.cells").has("main:0,0")).toBe(false);
    fireEvent.keyDown(grid(), { key: "y", ctrlKey: true });
    expect(doc.getMap("sheet.cells").get("main:0,0")).toBe('{"v":"a"}');
    fireEvent.keyDown(grid(), { key: "ArrowUp" });
    fireEvent.keyDown(grid(), { key: "ArrowUp" });
    fireEvent.keyDown(grid(), { key: "Delete" });
    expect(doc.getMap("sheet.cells").has("main:0,0")).toBe(false);
    fireEvent.keyDown(grid(), { key: "ArrowRight", shiftKey: true });
    fireEvent.keyDown(grid(), { key: "ArrowDown", shiftKey: true });
    expect((screen.getByLabelText("Name box") as HTMLInputElement).value).toBe("A1:B2");
  });

  it("goes where the name box says, or explains why not", async () => {
    const doc = new Y.Doc();
    render(<SheetEditor session={{ doc, synced: Promise.resolve() }} />);
    await opened();
    const box = screen.getByLabelText("Name box") as HTMLInputElement;
    fireEvent.focus(box);
    fireEvent.change(box, { target: { value: "Nope!A1" } });
    fireEvent.keyDown(box, { key: "Enter" });
    expect(useToastStore.getState().toasts.map((t) => t.message)).toContain('Unknown sheet "Nope"');
    fireEvent.focus(box);
    fireEvent.change(box, { target: { value: "C7" } });
    fireEvent.keyDown(box, { key: "Enter" });
    expect(box.value).toBe("C7");
  });

  it("leaves the focus in the grid after the name box, even when the next frame comes late", async () => {
    const doc = new Y.Doc();
    render(<SheetEditor session={{ doc, synced: Promise.resolve() }} />);
    await opened();
    // Frames held back as on a busy machine; select() takes the focus, as it does in Chromium.
    const frames: FrameRequestCallback[] = [];
    const raf = vi.spyOn(window, "requestAnimationFrame").mockImplementation((fn) => frames.push(fn));
    const select = HTMLInputElement.prototype.select;
    const focusing = vi.spyOn(HTMLInputElement.prototype, "select").mockImplementation(function (this: HTMLInputElement) {
      this.focus();
      select.call(this);
    });
    try {
      const box = screen.getByLabelText("Name box") as HTMLInputElement;
      box.focus();
      fireEvent.change(box, { target: { value: "B2" } });
      fireEvent.keyDown(box, { key: "Enter" });
      expect(document.activeElement).toBe(grid());
      for (const fn of frames.splice(0)) fn(0);
      expect(document.activeElement).toBe(grid());
      type("9");
      expect(doc.getMap("sheet.cells").get("main:1,1")).toBe('{"v":"9"}');
    } finally {
      raf.mockRestore();
      focusing.mockRestore();
    }
  });

  it("gives read-only users the grid and find only", async () => {
    const doc = new Y.Doc();
    doc.getArray("sheet.sheets").push([{ id: "main", name: "Sheet1" }]);
    doc.getMap<string>("sheet.cells").set("main:0,0", '{"v":"x"}');
    render(<SheetEditor session={{ doc, synced: Promise.resolve() }} readOnly ai />);
    await opened();
    for (const control of ["Undo", "Bold", "Merge cells", "Export", "AI", "Add sheet"]) expect(screen.queryByLabelText(control)).toBeNull();
    expect(screen.getByLabelText("Find and replace (Ctrl+F)")).toBeTruthy();
    grid().focus();
    fireEvent.keyDown(grid(), { key: "Enter" });
    expect(screen.queryByLabelText("Cell editor")).toBeNull();
    expect((screen.getByLabelText("Name box") as HTMLInputElement).value).toBe("A2");
    fireEvent.keyDown(grid(), { key: "Delete" });
    expect(doc.getMap("sheet.cells").get("main:0,0")).toBe('{"v":"x"}');
  });

  it("copies and pastes through the clipboard events, shifting formulas", async () => {
    const doc = new Y.Doc();
    render(<SheetEditor session={{ doc, synced: Promise.resolve() }} />);
    await opened();
    grid().focus();
    type("4");
    type("=A1+1");
    fireEvent.keyDown(grid(), { key: "ArrowUp" });
    fireEvent.keyDown(grid(), { key: "ArrowUp" });
    fireEvent.keyDown(grid(), { key: "ArrowDown", shiftKey: true });
    const store: Record<string, string> = {};
    const clipboardData = { setData: (t: string, v: string) => (store[t] = v), getData: (t: string) => store[t] ?? "" };
    await waitFor(() => expect(shown("A2")).toBe("5"));
    fireEvent.copy(grid(), { clipboardData });
    expect(store["text/plain"]).toBe("4\n5");
    fireEvent.keyDown(grid(), { key: "ArrowRight" });
    fireEvent.paste(grid(), { clipboardData });
    expect(doc.getMap("sheet.cells").get("main:1,1")).toBe('{"v":"=B1+1"}');
    fireEvent.keyDown(grid(), { key: "ArrowRight" });
    fireEvent.keyDown(grid(), { key: "v", ctrlKey: true, shiftKey: true });
    fireEvent.paste(grid(), { clipboardData });
    expect(doc.getMap("sheet.cells").get("main:1,2")).toBe('{"v":"5"}'); // values only
    fireEvent.keyDown(grid(), { key: "ArrowRight" });
    fireEvent.keyDown(grid(), { key: "ArrowDown" });
    fireEvent.keyDown(grid(), { key: "v", ctrlKey: true, shiftKey: true, altKey: true });
    // No clipboard read in the host: the internal copy, transposed into D2:E2.
    await waitFor(() => expect(doc.getMap("sheet.cells").get("main:1,4")).toBe('{"v":"=E1+1"}'));
    expect(doc.getMap("sheet.cells").get("main:1,3")).toBe('{"v":"4"}');
  });

  it("frames the other users' selections on this sheet", async () => {
    const doc = new Y.Doc();
    const states = new Map<number, Record<string, unknown>>([
      [1, { user: { name: "Ada", color: "#f2555a" }, selection: { r: 2, c: 1, sheet: "main" } }],
      [2, { selection: { r: 0, c: 0, sheet: "main" } }],
      [3, { user: { name: "Off" }, selection: { r: 0, c: 0, sheet: "other" } }],
    ]);
    const awareness = { clientID: 9, getStates: () => states, setLocalStateField: (k: string, v: unknown) => states.set(9, { [k]: v }), on() {}, off() {} };
    render(<SheetEditor session={{ doc, synced: Promise.resolve(), awareness }} />);
    await opened();
    expect(screen.getByText("Ada")).toBeTruthy();
    expect(screen.getByText("User")).toBeTruthy(); // the default name
    expect(screen.queryByText("Off")).toBeNull();
    expect(states.get(9)).toEqual({ selection: { r: 0, c: 0, sheet: "main" } });
  });

  it("merges, freezes, sorts, and finds and replaces from the toolbar", async () => {
    const doc = new Y.Doc();
    render(<SheetEditor session={{ doc, synced: Promise.resolve() }} />);
    await opened();
    grid().focus();
    for (const v of ["Name", "pear", "apple", "=UPPER(A3)"]) type(v);
    fireEvent.keyDown(grid(), { key: "ArrowUp" });
    fireEvent.keyDown(grid(), { key: "ArrowUp" });
    fireEvent.click(screen.getByLabelText("Sort selected column A→Z"));
    const col = () => [1, 2, 3].map((r) => JSON.parse(doc.getMap<string>("sheet.cells").get(`main:${r},0`) ?? "{}").v);
    // The formula moves with its row and keeps reading the row it read before.
    expect(col()).toEqual(["apple", "=UPPER(A2)", "pear"]);
    fireEvent.keyDown(grid(), { key: "ArrowRight", shiftKey: true });
    fireEvent.click(screen.getByLabelText("Merge cells"));
    expect(doc.getMap("sheet.merges").get("main")).toBe('[{"r1":2,"c1":0,"r2":2,"c2":1}]');
    fireEvent.keyDown(grid(), { key: "Escape" });
    fireEvent.click(screen.getByLabelText("Unmerge cells"));
    expect(doc.getMap("sheet.merges").get("main")).toBe("[]");
    fireEvent.click(screen.getByLabelText("Freeze rows and columns before selected cell"));
    expect(JSON.parse(doc.getMap<string>("sheet.view").get("view:main")!).freezeAt).toEqual({ r: 2, c: 0 });
    fireEvent.keyDown(grid(), { key: "f", ctrlKey: true });
    const find = screen.getByLabelText("Find in sheet…");
    fireEvent.change(find, { target: { value: "APP" } });
    await waitFor(() => expect(screen.getByLabelText("Match position").textContent).toBe("0/2"));
    fireEvent.keyDown(find, { key: "Enter" });
    expect(screen.getByLabelText("Match position").textContent).toBe("1/2");
    fireEvent.change(screen.getByLabelText("Replace with…"), { target: { value: "fig" } });
    fireEvent.click(screen.getByText("All"));
    expect(useToastStore.getState().toasts.map((t) => t.message)).toContain("Replaced 1 cell"); // the formula is left alone
    expect(col()).toEqual(["fig", "=UPPER(A2)", "pear"]);
  });

  it("writes nothing before the first sync", async () => {
    const doc = new Y.Doc();
    render(<SheetEditor session={{ doc, synced: new Promise<void>(() => undefined) }} />);
    await screen.findByRole("grid");
    expect(doc.getArray("sheet.sheets").length).toBe(0);
  });
});
