// One collaboration session per open file: a Y.Doc on the room workspaceId + "/" + the encoded
// path, its provider with the ticket, and a local undo manager. The ticket is reused for 240 s and
// refreshed before the provider reconnects with an older one.
import * as Y from "yjs";
import { WebsocketProvider } from "y-websocket";
import { apiRequest } from "@/api/client";
import { serviceProfile } from "@/native/test-settings";
import { colourHash } from "@/ui/colour-hash";

/** The shared text's name, the same in every client. */
export const SHARED_TEXT = "content";
export const TICKET_REUSE_MS = 240_000;

const tickets = new Map<string, { token: string; at: number }>();

/** A ticket for the workspace's rooms, or null when none can be had. */
export async function collabTicket(workspaceId: string, fresh = false): Promise<string | null> {
  const have = tickets.get(workspaceId);
  if (!fresh && have && Date.now() - have.at < TICKET_REUSE_MS) return have.token;
  try {
    const r = await apiRequest<{ token: string }>(`/code/workspaces/${encodeURIComponent(workspaceId)}/collab-token`, { method: "POST" });
    if (!r?.token) return null;
    tickets.set(workspaceId, { token: r.token, at: Date.now() });
    return r.token;
  } catch {
    tickets.delete(workspaceId);
    return null;
  }
}

export const collabRoom = (workspaceId: string, path: string) => workspaceId + "/" + encodeURIComponent(path);
export const collabServer = () => serviceProfile().appWsOrigin.replace(/\/$/, "") + "/code-collab";

export interface Me {
  id?: string | null;
  firstName?: string | null;
  lastName?: string | null;
  email?: string | null;
}
export function awarenessUser(me: Me | null | undefined) {
  const id = me?.id || "anon";
  const name = [me?.firstName, me?.lastName].filter(Boolean).join(" ") || me?.email || "You";
  return { id, name, color: colourHash(id) };
}

export class CollabSession {
  readonly doc = new Y.Doc();
  readonly text: Y.Text = this.doc.getText(SHARED_TEXT);
  readonly undo = new Y.UndoManager(this.text);
  readonly provider: WebsocketProvider;
  private gone = false;
  private renewing = false;
  private listeners = new Set<() => void>();
  synced = false;
  connected = false;

  private constructor(
    readonly workspaceId: string,
    readonly path: string,
    ticket: string,
    me: Me | null,
  ) {
    // Every window has its own connection to the server, which passes each change on. Copying each
    // key and each cursor move to the other windows as well cost the typing path a cross-process
    // message per key.
    this.provider = new WebsocketProvider(collabServer(), collabRoom(workspaceId, path), this.doc, {
      params: { ticket },
      maxBackoffTime: 5000,
      disableBc: true,
    });
    this.provider.awareness.setLocalStateField("user", awarenessUser(me));
    this.provider.on("sync", (s: boolean) => {
      this.synced = s;
      this.tell();
    });
    this.provider.on("status", (e: { status: string }) => {
      this.connected = e.status === "connected";
      this.tell();
    });
    this.provider.on("connection-close", () => void this.renewTicket());
    // Our own selection changes at every key: only the others' presence is news to the view.
    this.provider.awareness.on("change", (_c: unknown, origin: unknown) => {
      if (origin !== "local") this.tell();
    });
  }

  /** A session for the file, or null when no ticket can be had (the file is then edited over REST). */
  static async open(workspaceId: string, path: string, me: Me | null): Promise<CollabSession | null> {
    const ticket = await collabTicket(workspaceId);
    return ticket ? new CollabSession(workspaceId, path, ticket, me) : null;
  }

  /** Before the provider reconnects, it gets the current ticket (a new one once the old is 240 s old). */
  private async renewTicket() {
    if (this.gone || this.renewing) return;
    const have = tickets.get(this.workspaceId);
    if (have && Date.now() - have.at < TICKET_REUSE_MS) {
      this.provider.params = { ticket: have.token };
      return;
    }
    this.renewing = true;
    this.provider.disconnect();
    try {
      for (;;) {
        const t = await collabTicket(this.workspaceId, true);
        if (this.gone) return;
        if (t) {
          this.provider.params = { ticket: t };
          this.provider.connect();
          return;
        }
        await new Promise((r) => setTimeout(r, 3000));
      }
    } finally {
      this.renewing = false;
    }
  }

  /** People in the room other than this client. */
  peers(): Array<{ id: string; name: string; color: string }> {
    const out: Array<{ id: string; name: string; color: string }> = [];
    this.provider.awareness.getStates().forEach((s, id) => {
      if (id !== this.doc.clientID && s?.user) out.push(s.user);
    });
    return out;
  }

  onChange(fn: () => void): () => void {
    this.listeners.add(fn);
    return () => this.listeners.delete(fn);
  }
  private tell() {
    for (const fn of this.listeners) fn();
  }

  destroy(): void {
    this.gone = true;
    this.listeners.clear();
    this.undo.destroy();
    this.provider.destroy();
    this.doc.destroy();
  }
}
