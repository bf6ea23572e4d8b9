// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { invoke, invokeRaw, isNativeHost, listen } from "./ipc";

type Global = { __CORVANTA_HOST__?: unknown };

afterEach(() => {
  delete (window as unknown as Global).__CORVANTA_HOST__;
});

describe("ipc", () => {
  it("reports the host only when its global exists", () => {
    expect(isNativeHost()).toBe(false);
    (window as unknown as Global).__CORVANTA_HOST__ = { invoke: vi.fn(), listen: vi.fn() };
    expect(isNativeHost()).toBe(true);
  });

  it("rejects every call with a text outside the host", async () => {
    for (const call of [() => invoke("x"), () => invokeRaw("x", new Uint8Array()), () => listen("x", () => {})])
      await expect(call()).rejects.toBe("The desktop host is not available");
  });

  it("passes JSON args, raw bytes with headers, and listener payloads through", async () => {
    const hostInvoke = vi.fn(async () => "answer");
    let handler: ((p: unknown) => void) | undefined;
    const unlisten = vi.fn();
    (window as unknown as Global).__CORVANTA_HOST__ = {
      invoke: hostInvoke,
      listen: vi.fn(async (_e: string, h: (p: unknown) => void) => ((handler = h), unlisten)),
    };
    expect(await invoke("greet", { name: "A" })).toBe("answer");
    expect(await invoke("get_app_info")).toBe("answer");
    const bytes = new Uint8Array([1, 2]);
    await invokeRaw("save_blob", bytes, { "x-file-name": "a%20b" });
    expect(hostInvoke.mock.calls).toEqual([
      ["greet", { name: "A" }],
      ["get_app_info", {}],
      ["save_blob", bytes, { headers: { "x-file-name": "a%20b" } }],
    ]);
    const seen: unknown[] = [];
    expect(await listen("camera-frame", (p) => seen.push(p))).toBe(unlisten);
    handler!("frame");
    expect(seen).toEqual(["frame"]);
  });

  it("hands the host's rejection value through unchanged", async () => {
    (window as unknown as Global).__CORVANTA_HOST__ = { invoke: vi.fn(async () => Promise.reject("Command x not allowed by ACL")), listen: vi.fn() };
    await expect(invoke("x")).rejects.toBe("Command x not allowed by ACL");
  });
});
