import { afterEach, describe, expect, it, vi } from "vitest";
import { readElementFields, type Slide } from "../deck/model";
import { aiSource } from "./ai";
import { ImageCache } from "./images";
import { SaveStatus } from "./save-status";

describe("save status", () => {
  afterEach(() => void vi.useRealTimers());
  it("shows saving on each change and settles 700 ms after the last one", () => {
    vi.useFakeTimers();
    let connected = true;
    const seen: string[] = [];
    const s = new SaveStatus(
      () => connected,
      (t) => seen.push(t),
    );
    s.changed();
    vi.advanceTimersByTime(600);
    s.changed();
    vi.advanceTimersByTime(600);
    expect(s.text).toBe("Saving...");
    vi.advanceTimersByTime(100);
    expect(s.text).toBe("Saved");
    connected = false;
    s.connection();
    expect(s.text).toBe("Offline");
    s.changed();
    vi.advanceTimersByTime(700);
    expect(seen).toEqual(["Saving...", "Saved", "Offline"]);
  });
});

describe("AI source text", () => {
  const el = (id: string, type: string, text: string) => readElementFields({ type, text }, id);
  const slide = (elements: Slide["elements"]): Slide => ({ id: "s", bg: "#fff", notes: "", hidden: false, master: "blank", elements });
  it.each([
    ["lists non-empty text elements", [], "Slide 2 of 3 — all text on the slide:\n- Title\n- Body\nline"],
    ["adds the one selected text element", ["b"], "Slide 2 of 3 — all text on the slide:\n- Title\n- Body\nline\n\nSelected element text:\nBody\nline"],
    ["ignores a selected shape", ["r"], "Slide 2 of 3 — all text on the slide:\n- Title\n- Body\nline"],
    ["ignores two selected texts", ["a", "b"], "Slide 2 of 3 — all text on the slide:\n- Title\n- Body\nline"],
  ])("%s", (_, selected, want) => {
    const s = slide([el("a", "text", "Title"), el("e", "text", "  "), el("r", "rect", "inside"), el("b", "text", "Body\nline")]);
    expect(aiSource(s, 1, 3, selected)).toBe(want);
  });
  it("cuts the text to 8,000 characters", () => {
    expect(aiSource(slide([el("a", "text", "x".repeat(9000))]), 0, 1, ["a"])).toHaveLength(8000);
  });
});

describe("stored pictures", () => {
  afterEach(() => void vi.unstubAllGlobals());
  it("fetches each file once, reuses its blob: URL, retries a failure and releases all on close", async () => {
    let made = 0;
    const revoked: string[] = [];
    vi.stubGlobal(
      "URL",
      Object.assign(class extends URL {}, { createObjectURL: () => `blob:${++made}`, revokeObjectURL: (u: string) => void revoked.push(u) }),
    );
    const fails = new Set(["bad"]);
    const load = vi.fn(async (id: string) => {
      if (fails.has(id)) throw new Error("unreadable");
      return new Blob([id]);
    });
    const cache = new ImageCache(load);
    const [a, again] = await Promise.all([cache.get("a"), cache.get("a")]);
    expect([a, again]).toEqual(["blob:1", "blob:1"]);
    await expect(cache.get("bad")).rejects.toThrow();
    fails.clear();
    expect(await cache.get("bad")).toBe("blob:2");
    expect(load.mock.calls.map((c) => c[0])).toEqual(["a", "bad", "bad"]);
    cache.dispose();
    expect(revoked).toEqual(["blob:1", "blob:2"]);
  });
});
