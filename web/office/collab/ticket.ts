// Collaboration tickets: the request, and the refresh on every socket close (at most once in 30 s).
import { apiRequest } from "@/api/client";
import type { DocRole } from "../rules";

export interface Ticket {
  token: string;
  role: DocRole;
  canWrite: boolean;
}
export const REFRESH_GAP_MS = 30_000;

export const fetchTicket = (documentId: string) => apiRequest<Ticket>(`/office/documents/${encodeURIComponent(documentId)}/collab-token`, { method: "POST" });

/**
 * Returns the close handler: the first close always fetches a ticket, later ones only when 30 s have
 * passed since the last fetch. A failed fetch is ignored and leaves the old ticket in place.
 */
export function ticketRefresher(fetch: () => Promise<Ticket>, apply: (t: Ticket) => void, now: () => number = Date.now): () => void {
  let last: number | null = null;
  return () => {
    const t = now();
    if (last !== null && t - last < REFRESH_GAP_MS) return;
    last = t;
    fetch().then(apply, () => {});
  };
}
