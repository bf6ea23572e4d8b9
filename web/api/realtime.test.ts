// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";
import { QueryClient } from "@tanstack/react-query";
import { RealtimeConnection, tokenClaims, type RealtimeDeps, type RealtimeStoreState } from "./realtime";
import { BURST_BODY, NOTIFICATION_SOUND } from "./realtime-notifications";
import { syncKeys } from "./realtime-sync";

// A socket double: records what the client emits and lets the test deliver server events.
class FakeSocket {
  connected = false;
  emitted: Array<[string, unknown]> = [];
  private handlers = new Map<string, Array<(...a: any[]) => void>>();
  private any: Array<(e: string, p: unknown) => void> = [];
  managerHandlers = new Map<string, Array<() => void>>();
  io = {
    on: (ev: string, fn: () => void) => this.managerHandlers.set(ev, [...(this.managerHandlers.get(ev) ?? []), fn]),
    removeAllListeners: () => this.managerHandlers.clear(),
  };
  on(ev: string, fn: (...a: any[]) => void) {
    this.handlers.set(ev, [...(this.handlers.get(ev) ?? []), fn]);
    return this;
  }
  onAny(fn: (e: string, p: unknown) => void) {
    this.any.push(fn);
  }
  emit(ev: string, arg?: unknown) {
    this.emitted.push([ev, arg]);
  }
  connect() {
    this.connected = true;
    this.fire("connect");
  }
  disconnect() {
    this.connected = false;
  }
  close() {}
  removeAllListeners() {
    this.handlers.clear();
    this.any = [];
  }
  fire(ev: string, ...args: unknown[]) {
    for (const fn of this.handlers.get(ev) ?? []) fn(...args);
  }
  server(ev: string, payload: unknown) {
    for (const fn of this.any) fn(ev, payload);
  }
}

function jwt(claims: object) {
  const b64 = (o: object) => btoa(JSON.stringify(o)).replace(/=+$/, "").replace(/\+/g, "-").replace(/\//g, "_");
  return `${b64({ alg: "none" })}.${b64(claims)}.sig`;
}

function makeStore(initial: Partial<RealtimeStoreState> = {}) {
  const listeners = new Set<(s: RealtimeStoreState, p: RealtimeStoreState) => void>();
  let state: RealtimeStoreState;
  const set = (patch: Partial<RealtimeStoreState>) => {
    const prev = state;
    state = { ...state, ...patch };
    listeners.forEach((l) => l(state, prev));
  };
  state = {
    organisationId: "org-a",
    activeView: "home",
    activeChannelId: null,
    activeMeetingId: null,
    heldCalls: [],
    setConnection: vi.fn((c) => set({ connection: c } as any)),
    setPendingCount: vi.fn(),
    incrementChannelUnread: vi.fn(),
    clearChannelUnread: vi.fn(),
    setUserPresence: vi.fn(),
    addNotificationToast: vi.fn(),
    ...initial,
  };
  return { getState: () => state, subscribe: (l: any) => (listeners.add(l), () => listeners.delete(l)), set };
}

let socket: FakeSocket;
let qc: QueryClient;
let store: ReturnType<typeof makeStore>;
let deps: RealtimeDeps;
let conn: RealtimeConnection;

async function connect(overrides: Partial<RealtimeDeps> = {}) {
  conn = new RealtimeConnection({ ...deps, ...overrides });
  await conn.start();
  socket.connect();
  await new Promise((r) => setTimeout(r, 0));
}

beforeEach(() => {
  socket = new FakeSocket();
  qc = new QueryClient();
  store = makeStore();
  deps = {
    queryClient: qc,
    store,
    getValidAccessToken: async () => jwt({ sub: "me", sid: "sess-1" }),
    refreshSession: vi.fn(async () => null),
    signOut: vi.fn(),
    fetchMe: vi.fn(async () => ({})),
    markNotificationRead: vi.fn(async () => ({})),
    sendQueuedMessage: vi.fn(async () => ({})),
    userName: vi.fn(async () => "Ada Lovelace"),
    playSound: vi.fn(),
    queue: { count: vi.fn(async () => 0), replay: vi.fn(async () => 0) },
    url: "ws://rt.test",
    createSocket: vi.fn(() => socket as any),
  };
  conn?.close();
});

describe("connecting", () => {
  it("joins the organisation, the user and every remembered room on each connect", async () => {
    await connect();
    conn.joinRealtimeChannel("c1");
    conn.joinRealtimeProject("p1");
    conn.leaveRealtimeProject("p1");
    expect(deps.createSocket).toHaveBeenCalledWith(
      "ws://rt.test/realtime",
      expect.objectContaining({ transports: ["websocket", "polling"], reconnectionDelayMax: 10_000 }),
    );
    socket.emitted = [];
    socket.disconnect();
    socket.fire("disconnect", "transport close");
    socket.connect();
    await new Promise((r) => setTimeout(r, 0));
    const events = socket.emitted.map(([e, a]) => [e, a]);
    expect(events.slice(0, 3)).toEqual([
      ["join-organisation", "org-a"],
      ["join-user", undefined],
      ["join", "c1"],
    ]);
    expect(events).toContainEqual(["presence", { room: "organisation:org-a", status: "online" }]);
    expect(store.getState().setUserPresence).toHaveBeenCalledWith("me", "online", "org-a", expect.any(Number));
  });

  it("answers the auth callback with the current token, or nothing without a session", async () => {
    await connect();
    const opts = (deps.createSocket as any).mock.calls[0][1];
    const got = await new Promise((r) => opts.auth(r));
    expect(got).toEqual({ token: jwt({ sub: "me", sid: "sess-1" }) });
    deps.getValidAccessToken = async () => null;
    conn.close();
    socket = new FakeSocket();
    await connect();
    const opts2 = (deps.createSocket as any).mock.calls.at(-1)[1];
    expect(await new Promise((r) => opts2.auth(r))).toEqual({});
  });

  it("replays the offline queue and shows syncing while it runs", async () => {
    let queued = 2;
    const seen: string[] = [];
    store.getState().setConnection = vi.fn((c) => seen.push(c));
    await connect({
      queue: {
        count: async () => queued,
        replay: async (send) => {
          await send({ channelId: "c", content: "x" });
          queued = 0;
          return 2;
        },
      },
    });
    await new Promise((r) => setTimeout(r, 0));
    expect(seen).toEqual(["connected", "syncing", "connected"]);
    expect(deps.sendQueuedMessage).toHaveBeenCalledWith({ channelId: "c", content: "x" });
    expect((store.getState().setPendingCount as any).mock.calls).toEqual([[2], [0]]);
  });

  it.each([
    { message: "jwt expired", refresh: true },
    { message: "Unauthorized", refresh: true },
    { message: "session revoked", refresh: true },
    { message: "xhr poll error", refresh: false },
  ])("a connection error '$message' refreshes the session: $refresh", async ({ message, refresh }) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    await connect();
    socket.fire("connect_error", new Error(message));
    expect((deps.refreshSession as any).mock.calls.length > 0).toBe(refresh);
  });

  it("after a server-side disconnect asks for /auth/me and reconnects a second later", async () => {
    await connect();
    vi.useFakeTimers();
    try {
      const spy = vi.spyOn(socket, "connect");
      socket.disconnect();
      socket.fire("disconnect", "io server disconnect");
      expect(deps.fetchMe).toHaveBeenCalled();
      vi.advanceTimersByTime(999);
      expect(spy).not.toHaveBeenCalled();
      vi.advanceTimersByTime(1);
      expect(spy).toHaveBeenCalledTimes(1);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("events", () => {
  it("appends a new message to the first page, counts it unread and sounds once with its notification", async () => {
    qc.setQueryData(["messages", "c1"], { pages: [{ items: [{ id: "old" }] }, { items: [] }], pageParams: [] });
    await connect();
    const msg = { id: "m1", channelId: "c1", senderId: "u2", content: "hi" };
    socket.server("message.created", msg);
    socket.server("message.created", msg);
    socket.server("notification.created", {
      id: "n1",
      title: "New message",
      body: "",
      resourceType: "message",
      resourceId: "m1",
      link: "/channels/c1",
      actorId: "u2",
    });
    await new Promise((r) => setTimeout(r, 0));
    expect((qc.getQueryData(["messages", "c1"]) as any).pages[0].items.map((m: any) => m.id)).toEqual(["old", "m1"]);
    expect(store.getState().incrementChannelUnread).toHaveBeenCalledTimes(1);
    expect(deps.playSound).toHaveBeenCalledTimes(1);
    expect(deps.playSound).toHaveBeenCalledWith(NOTIFICATION_SOUND);
    expect(store.getState().addNotificationToast).toHaveBeenCalledWith(expect.objectContaining({ id: "n1", title: "Message from Ada Lovelace" }));
  });

  it.each([
    { visibility: "visible", unread: 0 },
    { visibility: "hidden", unread: 1 },
  ])("a message for the open channel while the window is $visibility raises the unread count $unread time(s)", async ({ visibility, unread }) => {
    vi.spyOn(document, "visibilityState", "get").mockReturnValue(visibility as DocumentVisibilityState);
    store = makeStore({ activeView: "channel", activeChannelId: "c1" });
    deps.store = store;
    await connect();
    socket.server("message.created", { id: "m9", channelId: "c1", senderId: "u2" });
    expect(store.getState().incrementChannelUnread).toHaveBeenCalledTimes(unread);
    vi.restoreAllMocks();
  });

  it("turns more than three notifications in ten seconds into one burst toast that counts on", async () => {
    await connect();
    for (let i = 1; i <= 5; i++) socket.server("notification.created", { id: "n" + i, title: "T" + i, body: "b", resourceType: "task" });
    await new Promise((r) => setTimeout(r, 0));
    const toasts = (store.getState().addNotificationToast as any).mock.calls.map((c: any) => [c[0].id, c[0].title]);
    expect(toasts).toEqual([
      ["n1", "T1"],
      ["n2", "T2"],
      ["n3", "T3"],
      ["notification-burst", "4 new notifications"],
      ["notification-burst", "5 new notifications"],
    ]);
    expect((store.getState().addNotificationToast as any).mock.calls[3][0].body).toBe(BURST_BODY);
  });

  it("names channels in notification bodies", async () => {
    qc.setQueryData(
      ["channels", "org-a"],
      [
        { id: "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee", name: "general", type: "public" },
        { id: "0123456789abcdef0123", name: "x", type: "direct" },
      ],
    );
    await connect();
    socket.server("notification.created", {
      id: "n1",
      title: "Mention",
      body: "You were mentioned in channel channel aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee, in channel 0123456789abcdef0123 and in #ffffffff-bbbb-cccc-dddd-eeeeeeeeeeee",
    });
    await new Promise((r) => setTimeout(r, 0));
    expect((store.getState().addNotificationToast as any).mock.calls[0][0].body).toBe(
      "You were mentioned in #general, in a direct message and in a conversation",
    );
  });

  it("marks a message notification for the channel on screen read and shows nothing", async () => {
    store = makeStore({ activeView: "dm", activeChannelId: "d1" });
    deps.store = store;
    await connect();
    socket.server("notification.created", { id: "n1", title: "New message", resourceType: "direct-message", link: "/channels/d1" });
    await new Promise((r) => setTimeout(r, 0));
    expect(deps.markNotificationRead).toHaveBeenCalledWith("n1");
    expect(store.getState().addNotificationToast).not.toHaveBeenCalled();
    expect(deps.playSound).not.toHaveBeenCalled();
  });

  it.each([
    { name: "deactivated", p: { userId: "me", active: false }, out: true },
    { name: "all sessions revoked", p: { userId: "me", allSessionsRevoked: true }, out: true },
    { name: "all others revoked, this one kept", p: { userId: "me", allSessionsRevoked: true, keptSessionId: "sess-1" }, out: false },
    { name: "all revoked, another kept", p: { userId: "me", allSessionsRevoked: true, keptSessionId: "sess-2" }, out: true },
    { name: "someone else deactivated", p: { userId: "u2", active: false }, out: false },
  ])("user.updated ($name) signs out: $out", async ({ p, out }) => {
    await connect();
    socket.server("user.updated", p);
    await new Promise((r) => setTimeout(r, 0));
    expect((deps.signOut as any).mock.calls.length > 0).toBe(out);
  });

  it("records others' presence only for organisation rooms", async () => {
    await connect();
    socket.server("presence", { room: "organisation:org-a", userId: "u2", status: "dnd" });
    socket.server("presence", { room: "channel:c1", userId: "u3", status: "online" });
    const calls = (store.getState().setUserPresence as any).mock.calls.filter((c: any) => c[0] !== "me");
    expect(calls).toEqual([["u2", "offline", "org-a", expect.any(Number)]]);
  });

  it("passes every event to registered handlers until they unsubscribe", async () => {
    await connect();
    const h = vi.fn();
    const off = conn.onRealtimeEvent("typing", h);
    socket.server("typing", { userId: "u2" });
    off();
    socket.server("typing", { userId: "u3" });
    expect(h.mock.calls).toEqual([[{ userId: "u2" }]]);
  });
});

describe("sync invalidation", () => {
  it.each([
    {
      tag: "file.updated",
      id: "f1",
      keys: [
        ["files", "org-a"],
        ["file", "f1"],
      ],
    },
    { tag: "file.deleted", id: null, keys: [["files", "org-a"]] },
    { tag: "hrms.leave.updated", id: null, keys: [["hrms"]] },
    { tag: "client.created", id: null, keys: [["clients", "org-a"]] },
    { tag: "guest", id: null, keys: [["clients", "org-a"]] },
    { tag: "widgets.changed", id: null, keys: [["widgets"]] },
    { tag: "organisation.deleted", id: "org-a", keys: [["organisations"]] },
  ])("$tag invalidates $keys", ({ tag, id, keys }) => {
    expect(syncKeys(tag, id, "org-a")).toEqual(keys);
  });

  it("uses 'none' without a selected organisation", () => {
    expect(syncKeys("workspace.created", null, null)).toEqual([["workspaces", "none"]]);
  });

  it("a sync event marks the matching cached queries stale and leaves others", async () => {
    qc.setQueryData(["files", "org-a", { folder: "x" }], []);
    qc.setQueryData(["file", "f1"], {});
    qc.setQueryData(["file", "f2"], {});
    await connect();
    socket.server("sync", { tag: "file.updated", resourceId: "f1" });
    const stale = (k: unknown[]) => qc.getQueryState(k)!.isInvalidated;
    expect([stale(["files", "org-a", { folder: "x" }]), stale(["file", "f1"]), stale(["file", "f2"])]).toEqual([true, true, false]);
  });
});

describe("token claims", () => {
  it.each([
    { token: jwt({ sub: "u1", sid: "s1" }), out: { sub: "u1", sid: "s1" } },
    { token: "not-a-jwt", out: { sub: null, sid: null } },
    { token: null, out: { sub: null, sid: null } },
  ])("reads $out", ({ token, out }) => expect(tokenClaims(token)).toEqual(out));
});
