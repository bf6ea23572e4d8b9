// The collaboration session every office editor opens: ticket, local store, socket provider with
// awareness, connection tracking, ticket refresh and dispose.
import * as Y from "yjs";
import { WebsocketProvider } from "y-websocket";
import { IndexeddbPersistence } from "y-indexeddb";
import { isApiError } from "@/desktop/app-core";
import { isNativeHost } from "@/native/ipc";
import { serviceProfile } from "@/native/test-settings";
import { TEST_MODE_MARK } from "@/native/test-settings";
import { persistedGet, persistedSet } from "@/native/db/persisted";
import { colourHash } from "@/ui/colour-hash";
import type { DocRole } from "../rules";
import { hostDocStore } from "./host-store";
import { fetchTicket, ticketRefresher, type Ticket } from "./ticket";

export type CollabStatus = "connected" | "syncing" | "offline";
export interface CollabUser {
  id: string;
  name: string;
}

export interface CollabSession {
  documentId: string;
  doc: Y.Doc;
  provider: WebsocketProvider;
  awareness: WebsocketProvider["awareness"];
  role: DocRole;
  canWrite: boolean;
  connected: boolean;
  synced: boolean;
  /** Resolves at the first sync with the room (editors seed new content only after it). */
  firstSync: Promise<void>;
  status(): CollabStatus;
  onChange(fn: () => void): () => void;
  dispose(): Promise<void>;
}

/** Benchmarks in test mode may ask for the browser store inside the host, to compare the two. */
function hostStore(): boolean {
  const w = window as unknown as Record<string, unknown>;
  return isNativeHost() && !(w[TEST_MODE_MARK] === true && w.__corvantaOfficeStore === "indexeddb");
}

const ROLE_KEY = (id: string) => `office-role:${id}`;
const RETRY_MS = 5_000;

/** A ticket request that got no answer (no network), as opposed to a refusal. */
const unanswered = (e: unknown) => isApiError(e) && e.status === 0;

export async function openCollabSession(documentId: string, user: CollabUser, organisationId: string): Promise<CollabSession> {
  // 1. The ticket; without an answer the session opens from the stored state, read-only unless an
  // earlier ticket gave a role.
  let ticket: Ticket | null = null;
  try {
    ticket = await fetchTicket(documentId);
    persistedSet(ROLE_KEY(documentId), { role: ticket.role, canWrite: ticket.canWrite }, { organisationId });
  } catch (e) {
    if (!unanswered(e)) throw e;
  }
  let role: DocRole = ticket?.role ?? "viewer";
  let canWrite = ticket?.canWrite ?? false;
  if (!ticket) {
    const kept = await persistedGet<{ role?: DocRole; canWrite?: boolean }>(ROLE_KEY(documentId), { organisationId }).catch(() => undefined);
    if (kept?.role) ({ role, canWrite } = { role: kept.role, canWrite: kept.canWrite === true });
  }

  // 2. The shared document and its local store, loaded before the socket opens.
  const doc = new Y.Doc();
  const store = hostStore() ? hostDocStore(documentId, organisationId, doc) : new IndexeddbPersistence(`office-doc:${documentId}`, doc);
  try {
    await store.whenSynced;
  } catch {
    // A store that cannot be read leaves the room as the only source.
  }

  // 3. The provider with the ticket and the awareness user.
  const provider = new WebsocketProvider(serviceProfile().appWsOrigin + "/office-collab", documentId, doc, {
    params: ticket ? { ticket: ticket.token } : {},
    connect: ticket !== null,
    disableBc: true,
  });
  provider.awareness.setLocalStateField("user", { id: user.id || "anon", name: user.name || "You", color: colourHash(user.id || "anon") });

  const listeners = new Set<() => void>();
  const notify = () => listeners.forEach((fn) => fn());
  let resolveSync!: () => void;
  const firstSync = new Promise<void>((r) => (resolveSync = r));

  const session: CollabSession = {
    documentId,
    doc,
    provider,
    awareness: provider.awareness,
    role,
    canWrite,
    connected: false,
    synced: false,
    firstSync,
    status: () => (!session.connected ? "offline" : session.synced ? "connected" : "syncing"),
    onChange(fn) {
      listeners.add(fn);
      return () => listeners.delete(fn);
    },
    async dispose() {
      disposed = true;
      clearInterval(retry);
      window.removeEventListener("online", fetchLater);
      provider.off("status", onStatus);
      provider.off("sync", onSync);
      provider.off("connection-close", refresh);
      listeners.clear();
      provider.disconnect();
      provider.destroy();
      await store.destroy();
      doc.destroy();
    },
  };

  const applyTicket = (t: Ticket) => {
    provider.params = { ...provider.params, ticket: t.token };
    session.role = t.role;
    session.canWrite = t.canWrite;
    persistedSet(ROLE_KEY(documentId), { role: t.role, canWrite: t.canWrite }, { organisationId });
    notify();
  };

  // 4. Connection tracking.
  const onStatus = ({ status }: { status: string }) => {
    session.connected = status === "connected";
    if (!session.connected) session.synced = false;
    notify();
  };
  const onSync = (synced: boolean) => {
    session.synced = synced;
    if (synced) resolveSync();
    notify();
  };
  provider.on("status", onStatus);
  provider.on("sync", onSync);

  // 5. A fresh ticket on close, at most every 30 s; the provider's next reconnect reads it.
  const refresh = ticketRefresher(() => fetchTicket(documentId), applyTicket);
  provider.on("connection-close", refresh);

  // Opened without a ticket: fetch one when the network returns, then connect.
  let disposed = false;
  const fetchLater = () => {
    if (disposed || provider.params.ticket) return;
    fetchTicket(documentId).then(
      (t) => {
        if (disposed || provider.params.ticket) return;
        applyTicket(t);
        provider.connect();
      },
      () => {},
    );
  };
  const retry = ticket ? undefined : setInterval(fetchLater, RETRY_MS);
  if (!ticket) window.addEventListener("online", fetchLater);
  return session;
}
