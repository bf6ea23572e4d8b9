// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeTransport, jwt } from "./test-transport";
import { getValidAccessToken, refreshAccessToken, refreshDelayMs, resetSessionMemory, setOnSessionCleared, storeTokens, isAboutToExpire } from "./session";
import { setTransport } from "./transport";

vi.mock("@/native/ipc", () => ({ isNativeHost: () => false, invoke: vi.fn(), listen: vi.fn() }));

beforeEach(() => {
  localStorage.clear();
  resetSessionMemory();
});
afterEach(() => {
  vi.useRealTimers();
  setTransport(null);
});

const pair = (n: number, expiresIn = 900) => ({ accessToken: jwt(expiresIn) + n, refreshToken: "r" + n, expiresIn });

it.each([
  [30, 5_000],
  [900, 840_000],
  [undefined, 840_000],
  [0, 840_000],
  [65, 5_000],
])("expiresIn %s schedules the refresh after %i ms", (expiresIn, ms) => {
  expect(refreshDelayMs(expiresIn)).toBe(ms);
});

// A fixed clock: tokens built when the table is collected must not age before the case runs.
const NOW = 1_700_000_000_000;
it.each([
  ["20 s left", jwt(20, NOW), true],
  ["31 s left", jwt(31, NOW), false],
  ["not a JWT", "not-a-jwt", false],
  ["a non-numeric exp", `${btoa("{}")}.${btoa('{"exp":"soon"}')}.x`, false],
])("isAboutToExpire with %s = %s", (_name, token, want) => {
  expect(isAboutToExpire(token, NOW)).toBe(want);
});

describe("refresh", () => {
  it("runs once for any number of concurrent callers", async () => {
    localStorage.setItem("corvanta:refreshToken", "r0");
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    const sent = fakeTransport(async () => {
      await gate;
      return { status: 200, body: pair(1) };
    });
    const all = Promise.all([refreshAccessToken(), refreshAccessToken(), getValidAccessToken()]);
    release();
    const tokens = await all;
    expect(sent).toHaveLength(1);
    expect(new Set(tokens).size).toBe(1);
    expect(JSON.parse(sent[0]!.body!)).toEqual({ refreshToken: "r0" });
    expect(localStorage.getItem("corvanta:refreshToken")).toBe("r1");
  });

  it("retries 503 after 500 ms then 1000 ms without Retry-After, and honours Retry-After capped at 15 s", async () => {
    vi.useFakeTimers();
    localStorage.setItem("corvanta:refreshToken", "r0");
    const sent = fakeTransport((_r, n) => (n < 3 ? { status: 503 } : { status: 200, body: pair(1) }));
    const p = refreshAccessToken();
    await vi.advanceTimersByTimeAsync(499);
    expect(sent).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(sent).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(999);
    expect(sent).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(await p).toBe(pair(1).accessToken.replace(/1$/, "") + "1");

    resetSessionMemory();
    localStorage.setItem("corvanta:refreshToken", "r0");
    const sent2 = fakeTransport((_r, n) => (n === 1 ? { status: 429, headers: { "Retry-After": "120" } } : { status: 200, body: pair(2) }));
    const p2 = refreshAccessToken();
    await vi.advanceTimersByTimeAsync(14_999);
    expect(sent2).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    await p2;
    expect(sent2).toHaveLength(2);
  });

  it("gives up after three network failures but keeps the session", async () => {
    vi.useFakeTimers();
    localStorage.setItem("corvanta:refreshToken", "r0");
    const sent = fakeTransport(() => "network-error");
    const p = refreshAccessToken();
    await vi.advanceTimersByTimeAsync(1500);
    expect(await p).toBeNull();
    expect(sent).toHaveLength(3);
    expect(localStorage.getItem("corvanta:refreshToken")).toBe("r0");
  });

  it.each([401, 403])("a %i ends the session and calls the cleared callback", async (status) => {
    localStorage.setItem("corvanta:refreshToken", "r0");
    const cleared = vi.fn();
    setOnSessionCleared(cleared);
    fakeTransport(() => ({ status }));
    expect(await refreshAccessToken()).toBeNull();
    expect(cleared).toHaveBeenCalledOnce();
    expect(localStorage.getItem("corvanta:refreshToken")).toBeNull();
  });

  it("an unreadable answer is no token", async () => {
    localStorage.setItem("corvanta:refreshToken", "r0");
    fakeTransport(() => ({ status: 200, body: "OK" }));
    expect(await refreshAccessToken()).toBeNull();
  });
});

describe("scheduling", () => {
  it("refreshes before expiry and retries every 30 s while the service is unreachable", async () => {
    vi.useFakeTimers();
    let down = true;
    const sent = fakeTransport(() => (down ? "network-error" : { status: 200, body: pair(2) }));
    await storeTokens(pair(1, 30));
    await vi.advanceTimersByTimeAsync(4_999);
    expect(sent).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1 + 1500);
    expect(sent).toHaveLength(3);
    down = false;
    await vi.advanceTimersByTimeAsync(30_000);
    expect(sent).toHaveLength(4);
    expect(localStorage.getItem("corvanta:refreshToken")).toBe("r2");
  });

  it("a stored token 20 s from expiry is refreshed before use", async () => {
    localStorage.setItem("corvanta:accessToken", jwt(20));
    localStorage.setItem("corvanta:refreshToken", "r0");
    // One answer, made once: a token made again a second later has another expiry.
    const answer = pair(5);
    const sent = fakeTransport(() => ({ status: 200, body: answer }));
    expect(await getValidAccessToken()).toBe(answer.accessToken);
    expect(sent.map((s) => s.path)).toEqual(["/auth/refresh"]);
  });
});
