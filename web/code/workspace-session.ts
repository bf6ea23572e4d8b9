// The life of one open workspace view: records the opening, joins the workspace's room, refreshes
// the listed queries on its events (re-reading a clean file edited over REST), and on leaving
// saves pending edits, ends every session, leaves the room and stops listening.
import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useState, useSyncExternalStore } from "react";
import { useRealtime } from "@/desktop/realtime-provider";
import { keys, readFile, recordOpen, ROOT, saveFile } from "./api";
import type { Me } from "./collab";
import { OpenFiles } from "./open-files";

export const CODE_EVENTS = [
  "code.document.created",
  "code.document.synced",
  "code.document.moved",
  "code.document.deleted",
  "code.workspace.member_added",
  "code.workspace.member_removed",
  "code.workspace.member_role_changed",
  "code.workspace.updated",
  "code.comment.created",
  "code.comment.updated",
  "code.comment.resolved",
  "code.comment.reopened",
  "code.comment.deleted",
  "code.suggestion.created",
  "code.suggestion.accepted",
  "code.suggestion.rejected",
  "code.pr.created",
  "code.pr.updated",
  "code.pr.reviewed",
  "code.pr.merged",
  "code.pr.closed",
  "code.ai.review_completed",
  "code.repository.connected",
  "code.repository.disconnected",
  "code.repository.synced",
];

export function useWorkspaceSession(workspaceId: string, me: Me | null) {
  const rt = useRealtime();
  const qc = useQueryClient();
  const [files, setFiles] = useState<OpenFiles | null>(null);

  useEffect(() => {
    if (!me) return;
    const f = new OpenFiles({
      workspaceId,
      me,
      read: (path) => readFile(workspaceId, path),
      put: (path, content, v) => saveFile(workspaceId, path, content, v),
      onSaved: () => {
        void qc.invalidateQueries({ queryKey: keys.files(workspaceId) });
        void qc.invalidateQueries({ queryKey: keys.activity(workspaceId) });
      },
    });
    setFiles(f);
    void recordOpen(workspaceId);
    const conn = rt.connection;
    conn.joinRealtimeCodeWorkspace(workspaceId);
    const offs = CODE_EVENTS.map((ev) =>
      conn.onRealtimeEvent(ev, (p: { workspaceId?: string; path?: string; from?: string; to?: string }) => {
        if (p?.workspaceId && p.workspaceId !== workspaceId) return;
        void qc.invalidateQueries({ queryKey: [ROOT] });
        // Someone else's rename or delete moves or closes the tabs here too (ours already did).
        if (ev === "code.document.moved" && typeof p?.from === "string" && typeof p?.to === "string") f.renamed(p.from, p.to);
        else if (ev === "code.document.deleted" && typeof p?.path === "string") f.deleted(p.path);
        else if (typeof p?.path === "string") void f.changedOnServer(p.path);
      }),
    );
    return () => {
      offs.forEach((off) => off());
      conn.leaveRealtimeCodeWorkspace(workspaceId);
      void f.disposeAll();
      setFiles(null);
    };
    // The user's id is what matters; the rest of `me` only names them in awareness.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [workspaceId, me?.id, rt.connection, qc]);

  return files;
}

const noop = () => () => {};
/** Re-renders on every change of the open files. */
export function useOpenTabs(files: OpenFiles | null) {
  return useSyncExternalStore(files ? (fn) => files.subscribe(fn) : noop, () => files?.tabs ?? null);
}
