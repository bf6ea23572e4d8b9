// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const host = vi.hoisted(() => ({
  native: true,
  calls: [] as Array<[string, unknown]>,
  fail: new Set<string>(),
}));
vi.mock("./ipc", () => ({
  isNativeHost: () => host.native,
  invoke: async (cmd: string, args?: unknown) => {
    host.calls.push([cmd, args]);
    if (host.fail.has(cmd)) throw "refused";
    return null;
  },
  listen: async () => () => {},
}));

import { openExternal } from "./opener";
import { acquireScreenCapture, releaseScreenCapture, resetScreenCaptureForTests } from "./screen-capture";
import { privacySettingsName } from "./privacy";
import { copyText } from "./clipboard";

beforeEach(() => {
  host.native = true;
  host.calls = [];
  host.fail = new Set();
  resetScreenCaptureForTests();
});
afterEach(() => vi.restoreAllMocks());

describe("opening links", () => {
  it.each([
    { url: "https://example.com/a", opened: true },
    { url: "mailto:a@b.c", opened: true },
    { url: "tel:+4912345", opened: true },
    { url: "file:///etc/passwd", opened: false },
    { url: "javascript:alert(1)", opened: false },
    { url: "corvanta://channel/1", opened: false },
    { url: "not a url", opened: false },
  ])("$url reaches the opener: $opened", async ({ url, opened }) => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const win = vi.spyOn(window, "open").mockImplementation(() => null);
    await openExternal(url);
    expect(host.calls).toEqual(opened ? [["plugin:opener|open_url", { url }]] : []);
    expect(win).not.toHaveBeenCalled();
  });

  it("falls back to a new browsing window when the opener fails", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    host.fail.add("plugin:opener|open_url");
    const win = vi.spyOn(window, "open").mockImplementation(() => null);
    await openExternal("https://example.com");
    expect(win).toHaveBeenCalledWith("https://example.com", "_blank", "noopener,noreferrer");
  });
});

describe("clipboard", () => {
  it("uses the web clipboard when the host's clipboard fails", async () => {
    host.fail.add("plugin:clipboard-manager|write_text");
    const write = vi.fn(async () => {});
    Object.defineProperty(navigator, "clipboard", { value: { writeText: write }, configurable: true });
    await copyText("hello");
    expect(write).toHaveBeenCalledWith("hello");
  });
});

describe("native screen capture users", () => {
  it("starts the host once for two users and stops after the second releases", async () => {
    await acquireScreenCapture();
    await acquireScreenCapture();
    releaseScreenCapture();
    expect(host.calls.map((c) => c[0])).toEqual(["start-screen-share"]);
    releaseScreenCapture();
    releaseScreenCapture(); // never below zero
    expect(host.calls.map((c) => c[0])).toEqual(["start-screen-share", "stop-screen-share"]);
  });

  it("gives the user back when the host refuses to start", async () => {
    host.fail.add("start-screen-share");
    await expect(acquireScreenCapture()).rejects.toBe("refused");
    host.fail.clear();
    await acquireScreenCapture();
    expect(host.calls.map((c) => c[0])).toEqual(["start-screen-share", "start-screen-share"]);
  });
});

describe("privacy settings name", () => {
  it.each([
    { platform: "MacIntel", text: "System Settings > Privacy & Security" },
    { platform: "Win32", text: "Settings > Privacy & security" },
    { platform: "Linux x86_64", text: "your OS privacy settings" },
    { platform: "", ua: "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)", text: "System Settings > Privacy & Security" },
  ])("$platform $ua", ({ platform, ua, text }) => expect(privacySettingsName(platform, ua)).toBe(text));
});
