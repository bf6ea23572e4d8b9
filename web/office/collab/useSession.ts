// The session as a React value: opened per document, disposed on leave; re-renders on status.
import { useEffect, useState, useSyncExternalStore } from "react";
import { friendlyAuthMessage } from "@/api/errors";
import { openCollabSession, type CollabSession, type CollabUser } from "./session";

export function useCollabSession(documentId: string | null, user: CollabUser | null, organisationId: string | null) {
  const [state, setState] = useState<{ session: CollabSession | null; error: string | null }>({ session: null, error: null });
  useEffect(() => {
    if (!documentId || !user || !organisationId) return;
    let live = true;
    let opened: CollabSession | null = null;
    setState({ session: null, error: null });
    openCollabSession(documentId, user, organisationId).then(
      (s) => {
        if (!live) return void s.dispose();
        opened = s;
        setState({ session: s, error: null });
      },
      (e) => live && setState({ session: null, error: friendlyAuthMessage(e, "") || "Failed to connect" }),
    );
    return () => {
      live = false;
      void opened?.dispose();
    };
  }, [documentId, user?.id, user?.name, organisationId]); // eslint-disable-line react-hooks/exhaustive-deps
  return state;
}

/** The session's status text source, re-read on every connection change. */
export function useSessionStatus(session: CollabSession | null) {
  return useSyncExternalStore(
    (fn) => (session ? session.onChange(fn) : () => {}),
    () => (session ? `${session.status()}|${session.canWrite}|${session.role}` : "none"),
  );
}

export function statusText(status: string): string | null {
  return status === "offline" ? "Offline — edits saved on this device" : status === "syncing" ? "Syncing…" : null;
}
