// Reads a page starts the moment its view is entered, before it renders: an area registers, per
// view, what to prefetch into the cache, and the page's own queries then find those reads under
// way (or done) instead of sending them only after their first commit.
import { useEffect, useState } from "react";
import type { FetchQueryOptions, QueryClient } from "@tanstack/react-query";
import type { MemberContext } from "@/api/permissions";
import { useMainStore } from "@/store/main";

export interface ViewEntry {
  client: QueryClient;
  organisationId: string | null;
  member: MemberContext | null;
}

type Starter = (entry: ViewEntry) => void;

const starters = new Map<string, Starter>();

/** Registers what `view` reads first; the page's module does it when it loads. */
export function registerViewReads(view: string, start: Starter): void {
  starters.set(view, start);
}

/** Starts the reads registered for `view`, if any. A page shown inside another (the HR dashboard as a home) is started by its host's own starter. */
export function startViewReads(view: string, entry: ViewEntry): void {
  const start = starters.get(view);
  if (!start) return;
  try {
    start(entry);
  } catch (e) {
    // A failed start costs only the head start: the page's own queries read as they always did.
    console.error("starting the reads of", view, "failed:", e);
  }
}

/** Prefetches each of a page's reads as its own options say (a fresh one is not asked again). */
export function prefetchAll(client: QueryClient, reads: Record<string, object>): void {
  // Each read's own options hold its types; the cache takes them alike.
  for (const q of Object.values(reads) as FetchQueryOptions[]) void client.prefetchQuery(q);
}

/** Where the user is: the view, and in settings the section too, since each section reads its own. */
export function placeOf(s: { activeView: string; settingsSection: string | null }): string {
  return s.activeView === "settings" && s.settingsSection ? `settings/${s.settingsSection}` : s.activeView;
}

/**
 * Mount options for a view's reads: a read the view's latest entry already answered is not asked
 * again when the page mounts, and one the entry failed keeps its failure for its own retry instead
 * of being tried again unasked. Before any entry the page reads as it always did.
 */
export function entryGuard() {
  let enteredAt = 0;
  const answeredBeforeEntry = (q: { state: { dataUpdatedAt: number; errorUpdatedAt: number } }) =>
    !enteredAt || Math.max(q.state.dataUpdatedAt, q.state.errorUpdatedAt) < enteredAt;
  return {
    enter(now = Date.now()) {
      enteredAt = now;
    },
    onMount: { refetchOnMount: answeredBeforeEntry, retryOnMount: false },
  };
}

let member: MemberContext | null = null;
let entryClient: QueryClient | null = null;
/**
 * The member context the layout renders with, for starters run outside React. Its first arrival
 * (signed in, or the app opened signed in) enters the view already shown: no view change marks it,
 * and the page's reads are as much its entry's as any later view's.
 */
export function setEntryMember(m: MemberContext | null): void {
  const arrived = !!m && !member;
  member = m;
  if (!arrived || !entryClient) return;
  const s = useMainStore.getState();
  startViewReads(placeOf(s), { client: entryClient, organisationId: s.organisationId, member: m });
}

/**
 * Starts each entered place's reads as the view (or the settings section) changes. Call before the first render: store
 * listeners run in the order they subscribed, and the requests must leave before the page's render
 * (queued by the components' own listeners) takes the main thread.
 */
export function watchViewEntries(client: QueryClient): () => void {
  entryClient = client;
  const stop = useMainStore.subscribe((s, prev) => {
    const place = placeOf(s);
    if (place !== placeOf(prev)) startViewReads(place, { client, organisationId: s.organisationId, member });
  });
  return () => {
    stop();
    entryClient = null;
  };
}

/**
 * Whether a page may show its first reads yet: false while some are still arriving, for at most
 * `holdMs` after the page mounts, then true for good. Answers landing one by one would each draw
 * and lay out the page again; held, they are drawn together in one commit. A read that is slow (or
 * retried) releases the page after the hold, and what has arrived shows with the rest still pending.
 */
export function useFirstReadsTogether(pending: boolean, holdMs = FIRST_READS_HOLD_MS): boolean {
  const [open, setOpen] = useState(!pending);
  // Opened in the same render the last answer arrives in: an effect would cost a second commit.
  if (!pending && !open) setOpen(true);
  useEffect(() => {
    if (open) return;
    const t = setTimeout(() => setOpen(true), holdMs);
    return () => clearTimeout(t);
  }, [open, holdMs]);
  return open || !pending;
}

/** Long enough for a page's reads to arrive together on a busy machine; short enough not to be seen as a wait. */
export const FIRST_READS_HOLD_MS = 250;
