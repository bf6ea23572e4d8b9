// A headless editing peer: the same provider as the app's, in Node, signed in as a seeded user.
import WebSocket from "ws";
import * as Y from "yjs";
import { WebsocketProvider } from "y-websocket";
import { DOUBLE_URL } from "../../lib/double.js";
import { until } from "../../lib/until.js";
import { apiAs } from "../projects/support.js";

export interface Peer {
  doc: Y.Doc;
  text: Y.Text;
  provider: WebsocketProvider;
  select(anchor: number, head: number): void;
  close(): void;
}

export async function peer(email: string, workspaceId: string, path: string, user: { id: string; name: string; color: string }): Promise<Peer> {
  const { token } = await apiAs(email, "POST", `/code/workspaces/${workspaceId}/collab-token`);
  const doc = new Y.Doc();
  const provider = new WebsocketProvider(DOUBLE_URL.replace(/^http/, "ws") + "/code-collab", workspaceId + "/" + encodeURIComponent(path), doc, {
    params: { ticket: token },
    WebSocketPolyfill: WebSocket as unknown as typeof globalThis.WebSocket,
    disableBc: true,
    maxBackoffTime: 500,
  });
  provider.awareness.setLocalStateField("user", user);
  await until("the peer synced", () => provider.synced);
  const text = doc.getText("content");
  return {
    doc,
    text,
    provider,
    select(anchor, head) {
      const rel = (i: number) => Y.relativePositionToJSON(Y.createRelativePositionFromTypeIndex(text, i));
      provider.awareness.setLocalStateField("selection", { anchor: rel(anchor), head: rel(head) });
    },
    close() {
      provider.destroy();
      doc.destroy();
    },
  };
}
