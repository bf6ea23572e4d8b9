// The realtime provider: one connection per selected organisation, offered to pages through
// `useRealtime()`. The shell mounts it inside the member gate, after sign-in.
import { createContext, useContext, useEffect, useMemo, useState, useSyncExternalStore, type ReactNode } from "react";
import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { RealtimeConnection, type RealtimeStore } from "@/api/realtime";
import { loopSound, playSound, playSoundFor } from "@/api/realtime-sounds";
import type { IncomingCall, OutgoingCall, RingDeps } from "@/api/ring-machine";
import * as queue from "./offline-queue";
import { apiRequest, getValidAccessToken, mainStore, refreshSession, showInfoToast, signOut, userDisplayName } from "./app-core";
import { showDesktopNotification } from "@/native/notifications";
import { queryKeys } from "@/api/query";
import { displayName } from "@/api/users";

const seg = encodeURIComponent;

/** The REST calls, sounds and notices of the ring machine. */
function callDeps(queryClient: QueryClient): NonNullable<ConstructorParameters<typeof RealtimeConnection>[0]["calls"]> {
  const deps: Partial<RingDeps> = {
    loopSound,
    playSoundFor,
    sendCallMessage: (channelId, content, metadata) => apiRequest("/messages", { method: "POST", body: { channelId, content, type: "call", metadata } }),
    endMeeting: (id) => apiRequest(`/meetings/${seg(id)}/end`, { method: "POST" }),
    leaveMeeting: (id) => apiRequest(`/meetings/${seg(id)}/leave`, { method: "POST" }),
    refreshMeetings: () => void queryClient.invalidateQueries({ queryKey: ["meetings"] }),
    toast: showInfoToast,
    notify: (title, body) => showDesktopNotification({ title, body }),
    myName: () => {
      const me = queryClient.getQueryData<Parameters<typeof displayName>[0]>(queryKeys.me);
      return me ? displayName(me, "") : undefined;
    },
    memberName: async (userId) => {
      const list = await apiRequest<Array<{ id: string; firstName?: string; lastName?: string; email?: string }>>(`/auth/users?ids=${seg(userId)}`);
      const u = (list ?? []).find((x) => x.id === userId);
      return u ? [u.firstName ?? "", u.lastName ?? ""].join(" ").trim() || u.email || undefined : undefined;
    },
  };
  return deps;
}

let current: RealtimeConnection | null = null;

/** The live connection, for end-to-end test hooks that ring without a page of their own. */
export function currentRealtime(): RealtimeConnection | null {
  return current;
}

/** Starts the realtime connection of the selected organisation; call `close()` to end it. */
export function startRealtime(queryClient: QueryClient, store: RealtimeStore = mainStore()): RealtimeConnection {
  const conn = new RealtimeConnection({
    queryClient,
    store,
    getValidAccessToken,
    refreshSession,
    signOut,
    fetchMe: () => apiRequest("/auth/me"),
    markNotificationRead: (id) => apiRequest(`/notifications/${encodeURIComponent(id)}/read`, { method: "PATCH" }),
    sendQueuedMessage: (payload) => apiRequest("/messages", { method: "POST", body: payload }),
    userName: userDisplayName,
    playSound,
    queue,
    calls: callDeps(queryClient),
  });
  void conn.start();
  return conn;
}

export interface RealtimeHandle {
  socket: RealtimeConnection["socket"];
  connected: boolean;
  outgoingCall: OutgoingCall | null;
  /** The call ringing here, until answered, declined, ended or timed out. */
  incomingCall: IncomingCall | null;
  closeIncomingCall(meetingId?: string): void;
  joinRealtimeChannel: RealtimeConnection["joinRealtimeChannel"];
  leaveRealtimeChannel: RealtimeConnection["leaveRealtimeChannel"];
  joinRealtimeProject: RealtimeConnection["joinRealtimeProject"];
  leaveRealtimeProject: RealtimeConnection["leaveRealtimeProject"];
  joinRealtimeMeeting: RealtimeConnection["joinRealtimeMeeting"];
  leaveRealtimeMeeting: RealtimeConnection["leaveRealtimeMeeting"];
  sendTyping: RealtimeConnection["sendTyping"];
  sendPresence: RealtimeConnection["sendPresence"];
  sendReadReceipt: RealtimeConnection["sendReadReceipt"];
  sendCallRing: RealtimeConnection["sendCallRing"];
  sendCallCancel: RealtimeConnection["sendCallCancel"];
  sendCallResponse: RealtimeConnection["sendCallResponse"];
  reconnect: RealtimeConnection["reconnect"];
  onRealtimeEvent: RealtimeConnection["onRealtimeEvent"];
  emitLocal: RealtimeConnection["emitLocal"];
  connection: RealtimeConnection;
}

const RealtimeContext = createContext<RealtimeHandle | null>(null);

function handleOf(conn: RealtimeConnection): RealtimeHandle {
  return {
    socket: conn.socket,
    connected: conn.connected,
    outgoingCall: conn.outgoingCall,
    incomingCall: conn.incomingCall,
    closeIncomingCall: (id) => conn.ring.closeIncoming(id),
    joinRealtimeChannel: conn.joinRealtimeChannel,
    leaveRealtimeChannel: conn.leaveRealtimeChannel,
    joinRealtimeProject: conn.joinRealtimeProject,
    leaveRealtimeProject: conn.leaveRealtimeProject,
    joinRealtimeMeeting: conn.joinRealtimeMeeting,
    leaveRealtimeMeeting: conn.leaveRealtimeMeeting,
    sendTyping: conn.sendTyping,
    sendPresence: conn.sendPresence,
    sendReadReceipt: conn.sendReadReceipt,
    sendCallRing: conn.sendCallRing,
    sendCallCancel: conn.sendCallCancel,
    sendCallResponse: conn.sendCallResponse,
    reconnect: conn.reconnect,
    onRealtimeEvent: (event, handler) => conn.onRealtimeEvent(event, handler),
    emitLocal: (event, payload) => conn.emitLocal(event, payload),
    connection: conn,
  };
}

/**
 * Owns the connection while mounted. Give it `key={organisationId}` (or let it follow the store's
 * organisation) so a new organisation starts a new socket with empty bookkeeping.
 */
export function RealtimeProvider({ children }: { children: ReactNode }) {
  const queryClient = useQueryClient();
  const store = useMemo(() => mainStore(), []);
  const organisationId = useSyncExternalStore(
    (fn) => store.subscribe(() => fn()),
    () => store.getState().organisationId,
  );
  const [conn, setConn] = useState<RealtimeConnection | null>(null);
  const [, setTick] = useState(0);

  useEffect(() => {
    const c = startRealtime(queryClient, store);
    const off = c.onChange(() => setTick((t) => t + 1));
    setConn(c);
    current = c;
    return () => {
      if (current === c) current = null;
      off();
      c.close();
      setConn(null);
    };
  }, [queryClient, store, organisationId]);

  const handle = conn ? handleOf(conn) : null;
  return <RealtimeContext.Provider value={handle}>{handle ? children : null}</RealtimeContext.Provider>;
}

export function useRealtime(): RealtimeHandle {
  const h = useContext(RealtimeContext);
  if (!h) throw new Error("useRealtime must be used inside RealtimeProvider");
  return h;
}
