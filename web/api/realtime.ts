// The realtime connection of one signed-in organisation: Socket.IO namespace "/realtime", room
// joins, presence, event handling and the replay of the offline queue on every connect.
import { io, type Socket } from "socket.io-client";
import type { QueryClient } from "@tanstack/react-query";
import { applyCacheEvent } from "./realtime-cache";
import { NotificationCenter, type NotificationToast } from "./realtime-notifications";
import { syncKeys } from "./realtime-sync";
import { ActivityTracker, normaliseStatus, ownStatus, PRESENCE_INTERVAL_MS, type PresenceStatus } from "./presence";
import { serviceProfile } from "@/native/test-settings";
import { RingMachine, type CallRing, type RingDeps, type RingStoreState } from "./ring-machine";

export type ConnectionState = "connected" | "connecting" | "syncing" | "offline";

export interface RealtimeStoreState {
  organisationId: string | null;
  activeView: string;
  activeChannelId: string | null;
  activeMeetingId: string | null;
  heldCalls: unknown[];
  setConnection(state: ConnectionState): void;
  setPendingCount(n: number): void;
  incrementChannelUnread(channelId: string): void;
  clearChannelUnread(channelId: string): void;
  setUserPresence(userId: string, status: string, organisationId?: string | null, at?: number): void;
  addNotificationToast(t: NotificationToast): void;
}

export interface RealtimeStore {
  getState(): RealtimeStoreState;
  subscribe(listener: (state: RealtimeStoreState, prev: RealtimeStoreState) => void): () => void;
}

export interface OfflineQueuePort {
  count(): Promise<number>;
  replay(send: (payload: unknown) => Promise<unknown>): Promise<number>;
}

export interface RealtimeDeps {
  queryClient: QueryClient;
  store: RealtimeStore;
  getValidAccessToken(): Promise<string | null>;
  refreshSession(): Promise<unknown>;
  signOut(): unknown;
  /** GET /auth/me; a refused session is cleared by the REST client itself. */
  fetchMe(): Promise<unknown>;
  markNotificationRead(id: string): Promise<unknown>;
  sendQueuedMessage(payload: unknown): Promise<unknown>;
  userName(userId: string): Promise<string | undefined>;
  playSound(url: string): void;
  queue: OfflineQueuePort;
  url?: string;
  createSocket?: (url: string, opts: Parameters<typeof io>[1]) => Socket;
  /** What the ring machine needs besides the socket and the store; silent when left out. */
  calls?: Partial<Omit<RingDeps, "emit" | "emitLocal" | "store" | "changed">>;
}

/** A handler as stored: the payload is whatever the server sent. */
export type RealtimeHandler = (payload: unknown) => void;

/** Reads `sub` and `sid` from a JWT's payload without checking it (the server does that). */
export function tokenClaims(token: string | null): { sub: string | null; sid: string | null } {
  try {
    const part = token!.split(".")[1].replace(/-/g, "+").replace(/_/g, "/");
    const json = JSON.parse(decodeURIComponent(escape(atob(part + "===".slice((part.length + 3) % 4)))));
    return { sub: typeof json.sub === "string" ? json.sub : null, sid: typeof json.sid === "string" ? json.sid : null };
  } catch {
    return { sub: null, sid: null };
  }
}

const AUTH_FAILURE = /unauthorized|expired|revoked/i;
const SERVER_RECONNECT_MS = 1000;

/** Events handled by the notification centre, presence, sync and sign-out (not the cache table). */
const SPECIAL = new Set(["message.created", "notification.created", "presence", "sync"]);

export class RealtimeConnection {
  socket: Socket | null = null;
  connected = false;
  private myId: string | null = null;
  private mySession: string | null = null;
  private joins = new Map<string, { event: string; arg: string }>();
  private handlers = new Map<string, Set<RealtimeHandler>>();
  private changeListeners = new Set<() => void>();
  private notifications: NotificationCenter;
  private activity: ActivityTracker;
  private presenceTimer: ReturnType<typeof setInterval> | null = null;
  private lastStatus: PresenceStatus | null = null;
  private unsubscribeStore: (() => void) | null = null;
  private reconnectTimer: ReturnType<typeof setTimeout> | null = null;
  private closed = false;
  private windowListeners: Array<[string, EventListener, EventTarget]> = [];
  readonly ring: RingMachine;

  constructor(private d: RealtimeDeps) {
    const c = d.calls ?? {};
    const none = () => Promise.resolve();
    this.ring = new RingMachine({
      emit: (event, payload) => this.socket?.emit(event, payload),
      emitLocal: (event, payload) => this.emitLocal(event, payload),
      loopSound: c.loopSound ?? (() => () => {}),
      playSoundFor: c.playSoundFor ?? ((url) => d.playSound(url)),
      sendCallMessage: c.sendCallMessage ?? none,
      endMeeting: c.endMeeting ?? none,
      leaveMeeting: c.leaveMeeting ?? none,
      refreshMeetings: c.refreshMeetings ?? (() => void d.queryClient.invalidateQueries({ queryKey: ["meetings"] })),
      toast: c.toast ?? (() => {}),
      notify: c.notify ?? (() => {}),
      memberName: c.memberName ?? (() => Promise.resolve(undefined)),
      myName: c.myName,
      store: () => d.store.getState() as unknown as RingStoreState,
      changed: () => this.notifyChange(),
    });
    this.notifications = new NotificationCenter({
      queryClient: d.queryClient,
      screen: () => d.store.getState(),
      documentVisible: () => typeof document === "undefined" || document.visibilityState !== "hidden",
      myUserId: () => this.myId,
      incrementChannelUnread: (id) => d.store.getState().incrementChannelUnread(id),
      addNotificationToast: (t) => d.store.getState().addNotificationToast(t),
      playSound: d.playSound,
      markRead: d.markNotificationRead,
      userName: d.userName,
    });
    this.activity = new ActivityTracker(() => this.presenceChanged());
  }

  private get state() {
    return this.d.store.getState();
  }

  private networkState(): ConnectionState {
    return typeof navigator === "undefined" || navigator.onLine ? "connecting" : "offline";
  }

  private notifyChange() {
    this.changeListeners.forEach((fn) => fn());
  }

  onChange(fn: () => void): () => void {
    this.changeListeners.add(fn);
    return () => this.changeListeners.delete(fn);
  }

  async start(): Promise<void> {
    const token = await this.d.getValidAccessToken().catch(() => null);
    ({ sub: this.myId, sid: this.mySession } = tokenClaims(token));
    if (this.closed) return;
    const url = (this.d.url ?? serviceProfile().realtimeWsOrigin) + "/realtime";
    const opts: Parameters<typeof io>[1] = {
      transports: ["websocket", "polling"],
      reconnection: true,
      reconnectionAttempts: Infinity,
      reconnectionDelay: 1000,
      reconnectionDelayMax: 10_000,
      auth: (cb: (data: object) => void) => {
        this.d
          .getValidAccessToken()
          .then((t) => cb(t ? { token: t } : {}))
          .catch(() => cb({}));
      },
    };
    const socket = (this.d.createSocket ?? io)(url, opts);
    this.socket = socket;
    this.wire(socket);
    this.activity.start();
    this.watchWindow();
    this.unsubscribeStore = this.d.store.subscribe((s, prev) => {
      if (s.activeMeetingId !== prev.activeMeetingId || s.heldCalls !== prev.heldCalls) this.presenceChanged();
    });
    this.notifyChange();
  }

  private wire(socket: Socket) {
    socket.on("connect", () => void this.onConnect());
    socket.io.on("reconnect_attempt", () => this.state.setConnection(this.networkState()));
    socket.io.on("reconnect", () => void this.d.queryClient.invalidateQueries());
    socket.on("disconnect", (reason) => {
      this.connected = false;
      this.stopPresence();
      this.state.setConnection(this.networkState());
      this.notifyChange();
      if (reason === "io server disconnect") {
        this.d.fetchMe().catch(() => {});
        if (this.reconnectTimer) clearTimeout(this.reconnectTimer);
        this.reconnectTimer = setTimeout(() => {
          this.reconnectTimer = null;
          if (!this.closed && !socket.connected) socket.connect();
        }, SERVER_RECONNECT_MS);
      }
    });
    socket.on("connect_error", (err: Error) => {
      this.connected = false;
      this.state.setConnection(this.networkState());
      this.notifyChange();
      const message = err?.message ?? String(err);
      if (AUTH_FAILURE.test(message)) this.d.refreshSession().catch(() => {});
      console.error("Realtime connection error:", message);
    });
    socket.onAny((event: string, payload: unknown) => this.receive(event, payload));
  }

  private async onConnect() {
    const socket = this.socket;
    if (!socket) return;
    this.connected = true;
    this.state.setConnection("connected");
    this.notifyChange();
    const org = this.state.organisationId;
    if (org) socket.emit("join-organisation", org);
    socket.emit("join-user");
    for (const { event, arg } of this.joins.values()) socket.emit(event, arg);
    this.startPresence();
    await this.replayQueue();
  }

  private async replayQueue() {
    const st = this.d.store;
    const pending = await this.d.queue.count().catch(() => 0);
    st.getState().setPendingCount(pending);
    if (pending <= 0) return;
    st.getState().setConnection("syncing");
    try {
      await this.d.queue.replay(this.d.sendQueuedMessage);
    } catch {
      // the queue keeps what was not sent
    }
    if (this.socket?.connected) st.getState().setConnection("connected");
    st.getState().setPendingCount(await this.d.queue.count().catch(() => 0));
    void this.d.queryClient.invalidateQueries({ queryKey: ["messages"] });
    void this.d.queryClient.invalidateQueries({ queryKey: ["thread"] });
  }

  private receive(event: string, payload: unknown) {
    const p = (payload ?? {}) as Record<string, unknown>;
    try {
      if (!SPECIAL.has(event)) applyCacheEvent(this.d.queryClient, event, p);
      switch (event) {
        case "message.created":
          this.notifications.messageCreated(p);
          break;
        case "notification.created":
          void this.notifications.notificationCreated(p);
          break;
        case "presence":
          this.presenceReceived(p);
          break;
        case "sync":
          this.syncReceived(p);
          break;
        case "user.updated":
          this.userUpdated(p);
          break;
        case "call.response":
          void this.ring.response(p);
          break;
        case "call.incoming":
          this.ring.incoming(p);
          break;
        case "call.unavailable":
          void this.ring.unavailable(p);
          break;
        case "meeting.participant.joined":
          this.ring.participantJoined(p);
          break;
        case "meeting.ended":
        case "call.ended": {
          const id = p.meetingId ?? p.id;
          if (typeof id === "string") this.ring.ended(id);
          break;
        }
      }
    } finally {
      this.dispatch(event, payload);
    }
  }

  private dispatch(event: string, payload: unknown) {
    const set = this.handlers.get(event);
    if (!set) return;
    for (const h of [...set]) {
      try {
        h(payload);
      } catch (e) {
        console.error(e);
      }
    }
  }

  /** Delivers a locally made event (for example a ring that timed out) to registered handlers. */
  emitLocal(event: string, payload: unknown) {
    this.dispatch(event, payload);
  }

  /** `P` is the shape the service sends for this event; it is taken on trust, so a handler checks what it relies on. */
  onRealtimeEvent<P = unknown>(event: string, handler: (payload: P) => void): () => void {
    const h = handler as RealtimeHandler;
    let set = this.handlers.get(event);
    if (!set) this.handlers.set(event, (set = new Set()));
    set.add(h);
    return () => {
      set!.delete(h);
    };
  }

  private presenceReceived(p: Record<string, unknown>) {
    const room = typeof p.room === "string" ? p.room : "";
    const userId = typeof p.userId === "string" ? p.userId : "";
    if (!room.startsWith("organisation:") || !userId) return;
    this.state.setUserPresence(userId, normaliseStatus(p.status), room.slice("organisation:".length), Date.now());
  }

  private syncReceived(p: Record<string, unknown>) {
    const tag = typeof p.tag === "string" ? p.tag : "";
    if (!tag) return;
    const resourceId = typeof p.resourceId === "string" ? p.resourceId : null;
    for (const key of syncKeys(tag, resourceId, this.state.organisationId)) {
      void this.d.queryClient.invalidateQueries({ queryKey: [...key] });
    }
  }

  private userUpdated(p: Record<string, unknown>) {
    if (!this.myId || p.userId !== this.myId) return;
    const revokedHere = p.allSessionsRevoked === true && (!p.keptSessionId || p.keptSessionId !== this.mySession);
    if (p.active === false || revokedHere) void Promise.resolve(this.d.signOut()).catch(() => {});
  }

  // Own presence ---------------------------------------------------------------------------

  private currentStatus(): PresenceStatus {
    const s = this.state;
    const inCall = !!s.activeMeetingId || (Array.isArray(s.heldCalls) && s.heldCalls.length > 0);
    return ownStatus(this.activity.state, inCall);
  }

  private sendPresenceNow() {
    const org = this.state.organisationId;
    if (!this.connected || !org || !this.socket) return;
    const status = this.currentStatus();
    this.lastStatus = status;
    this.socket.emit("presence", { room: "organisation:" + org, status });
    if (this.myId) this.state.setUserPresence(this.myId, status, org, Date.now());
  }

  private startPresence() {
    this.stopPresence();
    this.sendPresenceNow();
    this.presenceTimer = setInterval(() => this.sendPresenceNow(), PRESENCE_INTERVAL_MS);
  }

  private stopPresence() {
    if (this.presenceTimer) clearInterval(this.presenceTimer);
    this.presenceTimer = null;
  }

  private presenceChanged() {
    if (this.connected && this.currentStatus() !== this.lastStatus) this.sendPresenceNow();
  }

  // Browser events --------------------------------------------------------------------------

  private watchWindow() {
    if (typeof window === "undefined") return;
    const add = (target: EventTarget, name: string, fn: EventListener) => {
      target.addEventListener(name, fn);
      this.windowListeners.push([name, fn, target]);
    };
    add(window, "online", () => this.reconnect());
    add(window, "offline", () => this.state.setConnection("offline"));
    const clearActive = () => {
      const s = this.state;
      if ((s.activeView === "channel" || s.activeView === "dm") && s.activeChannelId) s.clearChannelUnread(s.activeChannelId);
    };
    add(window, "focus", clearActive);
    add(document, "visibilitychange", clearActive);
  }

  // Operations of the handle ----------------------------------------------------------------

  reconnect = () => {
    this.state.setConnection("connecting");
    const s = this.socket;
    if (s) {
      if (s.connected) s.disconnect();
      s.connect();
    }
    void this.d.queryClient.invalidateQueries();
  };

  private remember(key: string, event: string, arg: string) {
    this.joins.set(key, { event, arg });
    if (this.connected) this.socket?.emit(event, arg);
  }

  /** Leaves a room: with the generic "leave" and the room key, or with the kind's own leave event. */
  private forget(key: string, leave?: { event: string; arg: string }) {
    this.joins.delete(key);
    if (!this.connected) return;
    if (leave) this.socket?.emit(leave.event, leave.arg);
    else this.socket?.emit("leave", key);
  }

  joinRealtimeChannel = (id: string) => this.remember("channel:" + id, "join", id);
  leaveRealtimeChannel = (id: string) => this.forget("channel:" + id);
  joinRealtimeProject = (id: string) => this.remember("project:" + id, "join-project", id);
  leaveRealtimeProject = (id: string) => this.forget("project:" + id);
  joinRealtimeMeeting = (id: string) => this.remember("meeting:" + id, "join-meeting", id);
  leaveRealtimeMeeting = (id: string) => this.forget("meeting:" + id);
  joinRealtimeCanvas = (id: string) => this.remember("canvas:" + id, "join-canvas", id);
  leaveRealtimeCanvas = (id: string) => this.forget("canvas:" + id, { event: "leave-canvas", arg: id });
  joinRealtimeCodeWorkspace = (id: string) => this.remember("code-workspace:" + id, "join-code-workspace", id);
  leaveRealtimeCodeWorkspace = (id: string) => this.forget("code-workspace:" + id, { event: "leave-code-workspace", arg: id });
  sendCanvasOp = (canvasId: string, kind: string, payload: unknown) => this.socket?.emit("canvas.op", { canvasId, kind, payload });

  sendTyping = (channelId: string, isTyping: boolean) => this.socket?.emit("typing", { room: "channel:" + channelId, isTyping });
  sendPresence = (channelId: string, status: string) => this.socket?.emit("presence", { room: "channel:" + channelId, status });
  sendReadReceipt = (channelId: string, messageId: string) => this.socket?.emit("message.read", { room: "channel:" + channelId, messageId });
  /** Rings people; `trackOutgoing` false rings more people from inside a running call. */
  sendCallRing = (payload: CallRing, opts?: { trackOutgoing?: boolean }) => this.ring.ring(payload, opts);
  /** The caller hangs up the call of a meeting. */
  sendCallCancel = (meetingId: string) => this.ring.cancel(meetingId);
  get outgoingCall() {
    return this.ring.outgoingCall;
  }
  get incomingCall() {
    return this.ring.incomingCall;
  }
  sendCallResponse = (payload: Record<string, unknown>) => this.socket?.emit("call.response", payload);

  close() {
    this.closed = true;
    this.ring.close();
    this.connected = false;
    this.stopPresence();
    this.activity.stop();
    this.unsubscribeStore?.();
    if (this.reconnectTimer) clearTimeout(this.reconnectTimer);
    for (const [name, fn, target] of this.windowListeners) target.removeEventListener(name, fn);
    this.windowListeners = [];
    this.socket?.removeAllListeners();
    this.socket?.io.removeAllListeners?.();
    this.socket?.close();
    this.socket = null;
    this.notifyChange();
  }
}
