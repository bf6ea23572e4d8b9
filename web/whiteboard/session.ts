// Opening a board in this window: load, hydrate, join the room, autosave every 800 ms, apply the
// room's events, and on leaving flush once more in the background.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { useRealtime } from "@/desktop/realtime-provider";
import { toast } from "@/store/toasts";
import type { BoardObject } from "./geometry/types";
import { boardRead, keys, recordOpen, sendBatch, type BoardDetail } from "./api";
import { canEdit, type Comment } from "./store/board-store";
import { boardStore } from "./store/instance";
import { BoardSync, sendUntilLanded, TICK_MS, type ChangedEvent, type SaveStatus } from "./store/sync";
import { cursorColor } from "./wording";

export interface SessionState {
  board: BoardDetail | null;
  error: string | null;
  status: SaveStatus;
}

export function useBoardSession(canvasId: string, me: { id: string; name: string } | null): SessionState {
  const rt = useRealtime();
  const qc = useQueryClient();
  // The board record lives in the query cache, so renames, favourites and linked records show at once.
  const cachedBoard = useQuery({ ...boardRead(canvasId), enabled: false }).data;
  const [board, setBoard] = useState<BoardDetail | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [status, setStatus] = useState<SaveStatus>({ kind: "saved" });
  const meId = me?.id ?? null;

  useEffect(() => {
    if (!meId) return;
    const st = boardStore.getState();
    if (st.canvasId !== canvasId) st.reset(canvasId);
    boardStore.getState().set({ meId });
    let alive = true;
    setError(null);
    const cached = qc.getQueryData<BoardDetail>(keys.detail(canvasId));
    if (cached) setBoard(cached);
    const sync = new BoardSync({ store: boardStore, me: meId, send: (b) => sendBatch(canvasId, b), onStatus: (s) => alive && setStatus(s) });
    qc.fetchQuery(boardRead(canvasId)).then(
      (b) => {
        if (!alive) return;
        setBoard(b);
        boardStore.getState().hydrate({ objects: b.objects, comments: b.comments, collaborators: b.collaborators, role: b.role, seq: b.objectVersion });
        void recordOpen(canvasId);
      },
      (e) => alive && setError(e instanceof Error && e.message ? e.message : "Couldn't open this whiteboard."),
    );
    const conn = rt.connection;
    conn.joinRealtimeCanvas(canvasId);
    const again = setTimeout(() => conn.joinRealtimeCanvas(canvasId), 1500);
    const ours = (p: { canvasId?: string }) => p?.canvasId === canvasId;
    const offs = [
      conn.onRealtimeEvent("canvas.objects.changed", (p: ChangedEvent) => ours(p) && sync.changed(p)),
      conn.onRealtimeEvent("canvas.version.restored", (p: { canvasId: string; actorId: string; objects: BoardObject[]; seq?: number }) => {
        if (ours(p) && p.actorId !== meId) boardStore.getState().loadRestored(p.objects, p.seq);
      }),
      conn.onRealtimeEvent(
        "canvas.op",
        (p: { canvasId: string; userId: string; kind: string; payload: { x: number; y: number; name: string; color: string; selection?: string[] } }) => {
          if (!ours(p) || p.kind !== "cursor" || p.userId === meId) return;
          const s = boardStore.getState();
          s.setCursor({
            userId: p.userId,
            x: p.payload.x,
            y: p.payload.y,
            name: p.payload.name,
            color: p.payload.color,
            selection: p.payload.selection,
            at: Date.now(),
          });
          s.addActiveUser(p.userId, { name: p.payload.name, color: p.payload.color });
        },
      ),
      conn.onRealtimeEvent("canvas.user.joined", (p: { canvasId: string; userId: string }) => ours(p) && boardStore.getState().addActiveUser(p.userId, {})),
      conn.onRealtimeEvent("canvas.user.left", (p: { canvasId: string; userId: string }) => ours(p) && boardStore.getState().removeActiveUser(p.userId)),
      ...["canvas.comment.created", "canvas.comment.updated", "canvas.comment.resolved"].map((ev) =>
        conn.onRealtimeEvent(ev, (p: { canvasId: string; comment: Comment }) => ours(p) && boardStore.getState().upsertComment(p.comment)),
      ),
      conn.onRealtimeEvent("canvas.comment.deleted", (p: { canvasId: string; commentIds?: string[]; commentId?: string }) => {
        if (ours(p)) boardStore.getState().removeComment(p.commentIds ?? (p.commentId ? [p.commentId] : []));
      }),
    ];
    const timer = setInterval(() => void sync.tick(), TICK_MS);
    return () => {
      alive = false;
      clearTimeout(again);
      clearInterval(timer);
      offs.forEach((off) => off());
      conn.leaveRealtimeCanvas(canvasId);
      const s = boardStore.getState();
      if (s.canvasId === canvasId && canEdit(s.role) && !sync.refusedForGood) {
        const last = s.flushPending();
        if (last) {
          void sendUntilLanded(
            last,
            (b) => sendBatch(canvasId, b),
            (e) => toast.error(`Your last changes to this whiteboard were not saved: ${e instanceof Error ? e.message : "access was refused"}`),
          );
        }
      }
    };
  }, [canvasId, meId, rt.connection, qc]);

  return { board: cachedBoard ?? board, error, status };
}

/** The own cursor as the room sees it. */
export function cursorPayload(me: { id: string; name: string }, p: { x: number; y: number }) {
  return { x: p.x, y: p.y, name: me.name, color: cursorColor(me.id) };
}
