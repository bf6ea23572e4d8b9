// Events per second through the realtime path into the query cache: the double's Socket.IO
// namespace pushes "message.created" events, a real socket.io client receives them and the
// interface's RealtimeConnection patches a TanStack query cache. Prints figures; never fails on
// time. Run: cd testing/service && node --import tsx ../../bench/web_realtime_bench.mts
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import { startDouble } from "../testing/service/src/server.ts";
import { IDS } from "../testing/service/src/seed.ts";

const webRequire = createRequire(fileURLToPath(new URL("../web/package.json", import.meta.url)));
const { io } = webRequire("socket.io-client");
const { QueryClient } = webRequire("@tanstack/react-query");
(globalThis as any).__CORVANTA_PROFILE__ = { realtimeWsOrigin: "" };
// The connection watches the window and document; plain event targets stand in for them here.
(globalThis as any).window = new EventTarget();
(globalThis as any).document = new EventTarget();
const { RealtimeConnection } = await import("../web/api/realtime.ts");

const N = Number(process.env.EVENTS ?? 20_000);
const d = await startDouble({ port: 0 });
const token = d.ctx.auth.issue(IDS.users.member).accessToken;
const qc = new QueryClient();
qc.setQueryData(["messages", IDS.channelGeneral], { pages: [{ items: [], nextCursor: null }], pageParams: [] });
const noop = () => {};
const state: any = {
  organisationId: IDS.orgMain,
  activeView: "home",
  activeChannelId: null,
  activeMeetingId: null,
  heldCalls: [],
  setConnection: noop,
  setPendingCount: noop,
  incrementChannelUnread: noop,
  clearChannelUnread: noop,
  setUserPresence: noop,
  addNotificationToast: noop,
};
const conn = new RealtimeConnection({
  queryClient: qc,
  store: { getState: () => state, subscribe: () => noop },
  getValidAccessToken: async () => token,
  refreshSession: async () => null,
  signOut: noop,
  fetchMe: async () => ({}),
  markNotificationRead: async () => ({}),
  sendQueuedMessage: async () => ({}),
  userName: async () => undefined,
  playSound: noop,
  queue: { count: async () => 0, replay: async () => 0 },
  url: d.url,
  createSocket: (url: string, opts: any) => io(url, { ...opts, transports: ["websocket"] }),
});
await conn.start();
await new Promise<void>((r) => conn.socket!.on("connect", () => setTimeout(r, 100)));

const items = () => qc.getQueryData<any>(["messages", IDS.channelGeneral]).pages[0].items.length;
const rt = d.ctx.store.ext.get("realtime") as { emit(e: string, p: unknown, room?: string): void };
const t0 = performance.now();
for (let i = 0; i < N; i++) {
  rt.emit("message.created", { id: "m" + i, channelId: IDS.channelGeneral, senderId: IDS.users.admin, content: "x" + i }, "organisation:" + IDS.orgMain);
}
while (items() < N) await new Promise((r) => setTimeout(r, 5));
const secs = (performance.now() - t0) / 1000;
console.log(`realtime → cache: ${N} events in ${secs.toFixed(2)} s = ${Math.round(N / secs)} events/s (goal 1,000/s)`);
conn.close();
await d.close();
process.exit(0);
