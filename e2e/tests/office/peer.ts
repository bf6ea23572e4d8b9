// A second member in a document's room from Node: yjs over y-websocket with a ticket of its own.
import WebSocket from "ws";
import * as Y from "yjs";
import { WebsocketProvider } from "y-websocket";
import { DOUBLE_URL } from "../../lib/double.js";
import { apiAs } from "../projects/support.js";

export { Y };
export async function peer(email: string, name: string, id: string) {
  const { token } = await apiAs(email, "POST", `/office/documents/${id}/collab-token`, {});
  const doc = new Y.Doc();
  const p = new WebsocketProvider(DOUBLE_URL.replace(/^http/, "ws") + "/office-collab", id, doc, {
    params: { ticket: token },
    WebSocketPolyfill: WebSocket as unknown as typeof globalThis.WebSocket,
    disableBc: true,
  });
  p.awareness.setLocalStateField("user", { id: "peer", name, color: "#805ad5" });
  await new Promise<void>((r) => (p.synced ? r() : p.once("sync", (s: boolean) => s && r())));
  return {
    doc,
    p,
    close: () => {
      p.destroy();
      doc.destroy();
    },
  };
}
