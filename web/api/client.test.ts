// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeTransport, jwt } from "./test-transport";
import { apiRequest, publicRequest, downloadBinary } from "./client";
import { clientDeviceLabel } from "./device-label";
import { resetSessionMemory, setOnSessionCleared } from "./session";
import { setActiveOrganisation } from "./active-org";
import { setTransport } from "./transport";
import type { ApiError } from "./errors";

vi.mock("@/native/ipc", () => ({ isNativeHost: () => false, invoke: vi.fn(), listen: vi.fn() }));

const ORG = "a1b2c3d4-0000-4000-8000-000000000001";
const signedIn = (access = jwt(900)) => {
  localStorage.setItem("corvanta:accessToken", access);
  localStorage.setItem("corvanta:refreshToken", "r0");
};
const fail = (p: Promise<unknown>) =>
  p.then(
    () => {
      throw new Error("resolved");
    },
    (e: ApiError) => e,
  );

beforeEach(() => {
  localStorage.clear();
  resetSessionMemory();
  setActiveOrganisation(null);
});
afterEach(() => {
  vi.useRealTimers();
  setTransport(null);
});

describe("headers", () => {
  it.each([
    ["/organisations/abc/members", {}, "sel-1"],
    [`/organisations/${ORG}/members`, {}, ORG],
    [`/organisations/${ORG}`, {}, ORG],
    [`/organisations/${ORG}/x`, { org: null }, undefined],
    ["/channels", { org: "explicit" }, "explicit"],
    ["/channels", {}, "sel-1"],
  ])("%s with %j sends organisation %s", async (path, opts, want) => {
    signedIn();
    setActiveOrganisation("sel-1");
    const sent = fakeTransport(() => ({ status: 200, body: {} }));
    await apiRequest(path, opts);
    expect(sent[0]!.headers["x-organisation-id"]).toBe(want);
  });

  it("adds bearer, accept, JSON body and the device label on /auth/ paths only", async () => {
    signedIn("tok." + btoa(JSON.stringify({ exp: 9e9 })) + ".s");
    const sent = fakeTransport(() => ({ status: 200, body: {} }));
    await apiRequest("/auth/preferences", { method: "PATCH", body: { a: 1 } });
    await apiRequest("/channels");
    expect(sent[0]!.headers).toMatchObject({ accept: "application/json", "content-type": "application/json", "x-device-name": clientDeviceLabel() });
    expect(sent[0]!.headers.authorization).toMatch(/^Bearer tok\./);
    expect(sent[0]!.body).toBe('{"a":1}');
    expect(sent[1]!.headers["x-device-name"]).toBeUndefined();
  });

  it("hands a request to the transport at once while the token in memory is good, and waits for a refresh when it is about to expire", async () => {
    signedIn();
    const sent = fakeTransport(() => ({ status: 200, body: {} }));
    await apiRequest("/channels");
    // Started before a render, it must leave before the render: no wait in between.
    const p = apiRequest("/projects");
    expect(sent.map((s) => s.path)).toEqual(["/channels", "/projects"]);
    await p;

    resetSessionMemory();
    signedIn(jwt(10));
    const refreshed = fakeTransport((r) =>
      r.path === "/auth/refresh" ? { status: 200, body: { accessToken: jwt(900), refreshToken: "r1" } } : { status: 200, body: {} },
    );
    await apiRequest("/channels");
    expect(refreshed.map((s) => s.path)).toEqual(["/auth/refresh", "/channels"]);
  });
});

it.each([
  ["Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "Desktop app (Windows)"],
  ["Mozilla/5.0 (X11; Linux x86_64)", "Desktop app (Linux)"],
  ["Mozilla/5.0 (Linux; Android 14)", "Mobile app (Android)"],
  ["Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X)", "Mobile app (iOS)"],
  ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)", "Desktop app (macOS)"],
  ["Mozilla/5.0 (X11; CrOS x86_64 14541.0.0)", "Desktop app (ChromeOS)"],
  ["curl/8", "Desktop app"],
])("device label of %s", (ua, label) => {
  expect(clientDeviceLabel(ua)).toBe(label);
});

describe("401", () => {
  it("refreshes once and repeats; a second 401 on the repeat clears the session", async () => {
    signedIn();
    const cleared = vi.fn();
    setOnSessionCleared(cleared);
    const sent = fakeTransport((req, n) =>
      req.path === "/auth/refresh"
        ? { status: 200, body: { accessToken: jwt(900) + "new", refreshToken: "r1", expiresIn: 900 } }
        : n === 1
          ? { status: 401, body: { message: "Unauthorized" } }
          : { status: 200, body: { ok: true } },
    );
    expect(await apiRequest("/channels")).toEqual({ ok: true });
    expect(sent.map((s) => s.path)).toEqual(["/channels", "/auth/refresh", "/channels"]);
    expect(sent[2]!.headers.authorization).toMatch(/new$/);

    const sent2 = fakeTransport((req) =>
      req.path === "/auth/refresh" ? { status: 200, body: { accessToken: jwt(900), refreshToken: "r2" } } : { status: 401 },
    );
    const e = await fail(apiRequest("/channels"));
    expect(e.status).toBe(401);
    expect(e.message).toBe("Your session has expired — please sign in again.");
    expect(sent2.map((s) => s.path)).toEqual(["/channels", "/auth/refresh", "/channels"]);
    expect(cleared).toHaveBeenCalled();
    expect(localStorage.getItem("corvanta:refreshToken")).toBeNull();
  });

  it("concurrent 401s share one refresh", async () => {
    signedIn();
    let refreshed = false;
    const sent = fakeTransport((req) => {
      if (req.path === "/auth/refresh") {
        refreshed = true;
        return { status: 200, body: { accessToken: jwt(900) + "n", refreshToken: "r1" } };
      }
      return refreshed ? { status: 200, body: 1 } : { status: 401 };
    });
    await Promise.all([apiRequest("/a"), apiRequest("/b"), apiRequest("/c")]);
    expect(sent.filter((s) => s.path === "/auth/refresh")).toHaveLength(1);
  });

  it("a failed refresh with the session still stored is a status-0 error that keeps the session", async () => {
    signedIn();
    vi.useFakeTimers();
    fakeTransport((req) => (req.path === "/auth/refresh" ? "network-error" : { status: 401 }));
    const p = fail(apiRequest("/channels"));
    await vi.advanceTimersByTimeAsync(2000);
    const e = await p;
    expect([e.status, e.message]).toEqual([0, "Can't refresh your session right now — check your connection and try again."]);
    expect(localStorage.getItem("corvanta:refreshToken")).toBe("r0");
  });

  it("is not refreshed on sign-in: the server's text is worded", async () => {
    const sent = fakeTransport(() => ({ status: 401, body: { message: "Invalid credentials" } }));
    const e = await fail(apiRequest("/auth/login", { method: "POST", body: {} }));
    expect(e.message).toBe("Incorrect email or password. If you were invited, use the temporary password from your invite email.");
    expect(sent).toHaveLength(1);
  });
});

describe("429", () => {
  it("waits Retry-After capped at 15 s, else 1 s then 2 s, and fails on the third", async () => {
    signedIn();
    vi.useFakeTimers();
    const sent = fakeTransport((_r, n) => (n === 1 ? { status: 429, headers: { "Retry-After": "120" } } : { status: 429 }));
    const p = fail(apiRequest("/x"));
    await vi.advanceTimersByTimeAsync(14_999);
    expect(sent).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(sent).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(2000);
    expect(sent).toHaveLength(3);
    const e = await p;
    expect([e.status, e.message, e.rawMessage]).toEqual([
      429,
      "Too many attempts — please try again in a moment.",
      "Too many requests — please try again in a moment.",
    ]);

    const sent2 = fakeTransport((_r, n) => (n < 3 ? { status: 429, headers: { "Retry-After": "abc" } } : { status: 200, body: [] }));
    const p2 = apiRequest("/y");
    await vi.advanceTimersByTimeAsync(999);
    expect(sent2).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(sent2).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(2000);
    expect(await p2).toEqual([]);
  });
});

describe("answers", () => {
  it.each([
    [{ status: 204 }, undefined],
    [{ status: 200, body: "" }, undefined],
    [{ status: 200, body: { a: 1 } }, { a: 1 }],
  ])("%j decodes to %j", async (answer, want) => {
    signedIn();
    fakeTransport(() => answer);
    expect(await apiRequest("/x")).toEqual(want);
  });

  it.each([
    [{ status: 200, body: "OK" }, 200, "The server returned an unreadable response."],
    [{ status: 400, body: { message: ["name should not be empty"], code: "VALIDATION" } }, 400, "Name is required."],
    [{ status: 502, body: "<html>Bad Gateway</html>" }, 502, "Something went wrong on our end — please try again in a moment."],
    ["network-error", 0, "Can't reach the server — check your connection and try again."],
  ] as const)("%j fails with %i %j", async (answer, status, message) => {
    signedIn();
    fakeTransport(() => answer);
    const e = await fail(apiRequest("/x"));
    expect([e.name, e.status, e.message]).toEqual(["ApiError", status, message]);
  });

  it("keeps the server's code", async () => {
    signedIn();
    fakeTransport(() => ({ status: 400, body: { message: "bad", code: "VALIDATION" } }));
    expect((await fail(apiRequest("/x"))).code).toBe("VALIDATION");
  });

  it("public requests send no session and accept an empty success", async () => {
    signedIn();
    const sent = fakeTransport(() => ({ status: 204 }));
    expect(await publicRequest("/meetings/public/join/t", { method: "POST", body: {} })).toBeUndefined();
    expect(sent[0]!.headers.authorization).toBeUndefined();
    expect(sent[0]!.headers["x-organisation-id"]).toBeUndefined();
  });

  it("binary downloads label their failure", async () => {
    signedIn();
    fakeTransport(() => ({ status: 404, body: "x".repeat(600) }));
    const e = await fail(downloadBinary("/files/1/download", "Download"));
    expect([e.status, e.message, e.rawMessage.length]).toEqual([404, "Download failed", 500]);
  });
});
