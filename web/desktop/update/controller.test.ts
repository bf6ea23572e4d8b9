// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("@/native/ipc", () => ({ invoke: vi.fn(), listen: vi.fn(), isNativeHost: () => true }));

import { DISMISSED_KEY, percentText, RESULT_EVENT, sizeText, TEXT, UpdateController, type UpdaterPort, type UpdateRecord } from "./controller";
import { dialogContent, progressLine } from "./UpdateDialog";
import { flushPersisted, resetPersistedForTests } from "@/native/db/persisted";

const v2: UpdateRecord = { rid: 7, version: "1.4.0", currentVersion: "1.3.9", body: "Notes" };

function port(over: Partial<UpdaterPort> = {}): UpdaterPort {
  return {
    check: vi.fn(async () => v2),
    downloadAndInstall: vi.fn(async (_u, on) => {
      on({ event: "Started", data: { contentLength: 3_145_728 } });
      on({ event: "Progress", data: { chunkLength: 1_048_576 } });
      on({ event: "Progress", data: { chunkLength: 524_288 } });
      on({ event: "Finished" });
    }),
    restart: vi.fn(async () => {}),
    ...over,
  };
}

const results: string[] = [];
window.addEventListener(RESULT_EVENT, (e) => results.push((e as CustomEvent).detail));
beforeEach(() => {
  localStorage.clear();
  resetPersistedForTests();
  results.length = 0;
});

describe("checking", () => {
  it.each([
    { name: "no update, manual", check: async () => null, manual: true, phase: "idle", result: ["latest"] },
    { name: "no update, automatic", check: async () => null, manual: false, phase: "idle", result: [] },
    { name: "update, manual", check: async () => v2, manual: true, phase: "available", result: ["available"] },
    { name: "failure, manual", check: async () => Promise.reject("feed down"), manual: true, phase: "error", result: ["error"] },
    { name: "failure, automatic", check: async () => Promise.reject("feed down"), manual: false, phase: "idle", result: [] },
  ])("$name → $phase", async ({ check, manual, phase, result }) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const c = new UpdateController(port({ check }), () => true);
    await c.check(manual);
    expect(c.snapshot().phase).toBe(phase);
    expect(results.splice(0)).toEqual(result);
    if (phase === "error") expect(c.snapshot().error).toBe(TEXT.checkFailed);
  });

  it("does nothing where updates do not work, and automatic checks only from idle", async () => {
    const p = port();
    await new UpdateController(p, () => false).check(true);
    const c = new UpdateController(p, () => true);
    await c.check(false);
    await c.check(false); // now `available`: an automatic check is skipped
    expect(p.check).toHaveBeenCalledTimes(1);
  });

  it("does not offer a dismissed version again automatically, but a manual check does", async () => {
    const c = new UpdateController(port(), () => true);
    await c.check(false);
    c.dismiss();
    // (the stand-in host has no database, so the kept value lands in local storage)
    await flushPersisted();
    expect(localStorage.getItem(DISMISSED_KEY)).toBe('"1.4.0"');
    await c.check(false);
    expect(c.snapshot().phase).toBe("idle");
    await c.check(true);
    expect(c.snapshot().phase).toBe("available");
    // a new page reads the dismissal from storage
    resetPersistedForTests();
    const fresh = new UpdateController(port(), () => true);
    await fresh.check(false);
    expect(fresh.snapshot().phase).toBe("idle");
  });

  it("remembers a dismissal from the error state in memory only", async () => {
    const c = new UpdateController(port({ downloadAndInstall: async () => Promise.reject("bad signature") }), () => true);
    await c.check(true);
    await c.install();
    expect(c.snapshot()).toMatchObject({ phase: "error", error: TEXT.installFailed });
    c.dismiss();
    await flushPersisted();
    expect(localStorage.getItem(DISMISSED_KEY)).toBeNull();
    await c.check(false);
    expect(c.snapshot().phase).toBe("idle");
  });
});

describe("installing", () => {
  it("adds up the chunk lengths against the announced length and ends installed", async () => {
    const c = new UpdateController(port(), () => true);
    await c.check(true);
    const seen: string[] = [];
    c.subscribe(() => {
      const s = c.snapshot();
      if (s.phase === "downloading") seen.push(progressLine(s));
    });
    await c.install();
    expect(c.snapshot().phase).toBe("installed");
    expect(seen.at(-1)).toBe("50% — 1.5 MB of 3.0 MB");
  });

  it("retry installs again when an update is kept, else checks", async () => {
    const p = port({ downloadAndInstall: vi.fn(async () => Promise.reject("x")) });
    const c = new UpdateController(p, () => true);
    await c.check(true);
    await c.install();
    await c.retry();
    expect(p.downloadAndInstall).toHaveBeenCalledTimes(2);
    const p2 = port({ check: vi.fn(async () => Promise.reject("down")) });
    const c2 = new UpdateController(p2, () => true);
    await c2.check(true);
    await c2.retry();
    expect(p2.check).toHaveBeenCalledTimes(2);
  });

  it("a failed restart shows its text and clears the restarting mark", async () => {
    const c = new UpdateController(port({ restart: async () => Promise.reject("no") }), () => true);
    await c.check(true);
    await c.install();
    await c.restart();
    expect(c.snapshot()).toMatchObject({ restarting: false, restartError: TEXT.restartFailed });
  });
});

describe("dialog texts", () => {
  it.each([
    { phase: "available", title: "Update available — v1.4.0", buttons: ["Not now", "Update now"] },
    { phase: "downloading", title: "Update available — v1.4.0", buttons: [] },
    { phase: "installed", title: "Update ready to restart", buttons: ["Later", "Restart now"] },
    { phase: "error", title: "Update failed", buttons: ["Dismiss", "Retry"] },
    { phase: "idle", title: null, buttons: null },
    { phase: "checking", title: null, buttons: null },
  ])("$phase", ({ phase, title, buttons }) => {
    const c = dialogContent({ phase: phase as any, update: v2, error: null, downloaded: 0, total: 0, restarting: false, restartError: null });
    expect(c?.title ?? null).toBe(title);
    expect(c?.buttons ?? null).toEqual(buttons);
  });

  it("shows the current version in the offer and 'Restarting…' while restarting", () => {
    const base = { update: v2, error: null, downloaded: 0, total: 0, restartError: null };
    expect(dialogContent({ ...base, phase: "available", restarting: false })!.text).toBe("A new version of Corvanta is available (you have v1.3.9).");
    expect(dialogContent({ ...base, phase: "installed", restarting: true })!.buttons[1]).toBe("Restarting…");
  });

  it.each([
    { bytes: 0, text: "0 MB" },
    { bytes: -5, text: "0 MB" },
    { bytes: 524_288, text: "0.5 MB" },
    { bytes: 10_485_760, text: "10 MB" },
    { bytes: 9.96 * 1_048_576, text: "10.0 MB" },
    { bytes: 157_286_400, text: "150 MB" },
  ])("size $bytes → $text", ({ bytes, text }) => expect(sizeText(bytes)).toBe(text));

  it("shows downloaded bytes alone when the total is unknown, and caps the percentage", () => {
    expect(percentText(5, 0)).toBeNull();
    expect(percentText(12, 10)).toBe(100);
    expect(progressLine({ phase: "downloading", update: v2, error: null, downloaded: 2_097_152, total: 0, restarting: false, restartError: null })).toBe(
      "2.0 MB downloaded",
    );
  });
});
