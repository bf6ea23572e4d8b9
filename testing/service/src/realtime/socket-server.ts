// The realtime host: Socket.IO namespace "/realtime" on the double's own server. Clients
// authenticate with an access token in the handshake, join rooms, and relay typing, presence,
// read receipts and call signalling. Tests drive it through /__control/realtime/*. Route modules
// reach it only through the hub (hub.ts).
import { Server, type Namespace, type Socket } from "socket.io";
import type { Ctx } from "../context.ts";
import { membershipOf } from "../store.ts";
import { projectTables } from "../routes/projects.ts";
import { publishRealtime, realtimeSocketHooks, type RealtimeApi } from "./hub.ts";

interface ClientInfo {
  userId: string;
  organisationId: string | null;
}

export function register(ctx: Ctx): void {
  // While refusing, transport requests are turned away before any handshake and connected clients
  // are dropped: to the client it looks like the network is down, so it keeps retrying.
  let refusing = false;
  const io = new Server(ctx.server, {
    cors: { origin: true, credentials: true },
    serveClient: false,
    // Other paths belong to the double's own upgrade routing (server.ts), which answers each at once.
    destroyUpgrade: false,
    allowRequest: (_req, answer) => answer(refusing ? "service unavailable" : null, !refusing),
  });
  const nsp: Namespace = io.of("/realtime");
  const received: Array<{ userId: string; event: string; payload: unknown }> = [];

  nsp.use((socket, next) => {
    const token = (socket.handshake.auth as { token?: unknown } | undefined)?.token;
    const user = ctx.auth.verify(typeof token === "string" ? token : undefined);
    if (!user) return next(new Error(token ? "unauthorized: token expired or revoked" : "unauthorized"));
    (socket.data as ClientInfo) = { userId: user.id, organisationId: null };
    next();
  });

  const relay = (socket: Socket, event: string, payload: any) => {
    const room = typeof payload?.room === "string" ? payload.room : null;
    if (!room || !socket.rooms.has(room)) return;
    socket.to(room).emit(event, { ...payload, userId: (socket.data as ClientInfo).userId });
  };

  nsp.on("connection", (socket) => {
    const info = socket.data as ClientInfo;
    socket.onAny((event: string, payload: unknown) => {
      received.push({ userId: info.userId, event, payload });
      if (received.length > 2000) received.splice(0, received.length - 2000);
    });
    socket.on("join-organisation", (orgId: unknown) => {
      if (typeof orgId !== "string" || !membershipOf(ctx.store, orgId, info.userId)) return;
      info.organisationId = orgId;
      void socket.join("organisation:" + orgId);
    });
    socket.on("join-user", () => void socket.join("user:" + info.userId));
    for (const hook of realtimeSocketHooks(ctx)) hook(socket, info.userId);
    const joinChannel = (id: unknown) => {
      const ch = typeof id === "string" ? ctx.store.channels.get(id) : undefined;
      if (!ch || !membershipOf(ctx.store, ch.organisationId, info.userId)) return;
      if (ch.type !== "public" && !ch.memberIds.includes(info.userId)) return;
      void socket.join("channel:" + ch.id);
    };
    socket.on("join", joinChannel);
    // A project's room carries its task changes: only its owner and members may listen.
    socket.on("join-project", (id: unknown) => {
      const p = typeof id === "string" ? projectTables().projects.get(id) : undefined;
      if (!p || !membershipOf(ctx.store, p.organisationId, info.userId)) return;
      if (p.ownerId !== info.userId && !p.members.some((m) => m.userId === info.userId)) return;
      void socket.join("project:" + p.id);
    });
    // "join-meeting" and the call signalling belong to the meetings module (routes/meetings-realtime.ts).
    socket.on("leave", (room: unknown) => {
      if (typeof room === "string" && /^(channel|project|meeting):/.test(room)) void socket.leave(room);
    });
    for (const ev of ["typing", "presence", "message.read"]) {
      socket.on(ev, (payload: any) => {
        const out = ev === "message.read" ? "read-receipt" : ev;
        relay(socket, out, ev === "message.read" ? { ...payload, readAt: new Date().toISOString() } : payload);
      });
    }
  });

  const api: RealtimeApi = {
    emit(event, payload, room) {
      if (room && room.length) nsp.to(room).emit(event, payload);
      else nsp.emit(event, payload);
    },
  };
  publishRealtime(ctx, api);
  ctx.onReset(() => {
    refusing = false;
    received.length = 0;
    publishRealtime(ctx, api);
    nsp.disconnectSockets(true);
  });
  ctx.onClose(
    () =>
      new Promise<void>((resolve) => {
        nsp.disconnectSockets(true);
        io.close(() => resolve());
      }),
  );

  const r = ctx.router;
  // {event, payload, room?}: push an event as the service would.
  r.post("/__control/realtime/emit", (req, res) => {
    const b = req.body ?? {};
    if (typeof b.event !== "string") return res.error(400, "event is required");
    api.emit(b.event, b.payload ?? null, typeof b.room === "string" ? b.room : undefined);
    res.json({ ok: true });
  });
  // {userId?}: the server closes the matching sockets ("io server disconnect" on the client).
  r.post("/__control/realtime/disconnect", async (req, res) => {
    const userId = req.body?.userId;
    const sockets = await nsp.fetchSockets();
    let n = 0;
    for (const s of sockets) {
      if (!userId || (s.data as ClientInfo).userId === userId) {
        s.disconnect(true);
        n++;
      }
    }
    res.json({ disconnected: n });
  });
  // {on}: refuse every handshake (and drop the connected clients) until turned off.
  r.post("/__control/realtime/refuse", (req, res) => {
    refusing = !!req.body?.on;
    if (refusing) {
      for (const s of nsp.sockets.values()) s.conn.close();
    }
    res.json({ refusing });
  });
  r.get("/__control/realtime/clients", async (_req, res) => {
    const sockets = await nsp.fetchSockets();
    res.json(sockets.map((s) => ({ id: s.id, userId: (s.data as ClientInfo).userId, rooms: [...s.rooms].filter((x) => x !== s.id) })));
  });
  r.get("/__control/realtime/received", (_req, res) => res.json(received));
}
