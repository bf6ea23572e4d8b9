// The deck of one session as React state: the slides re-read on every change, seeding after the
// first sync, duplicate slides dropped, undo over this viewer's own edits, the save status and the
// peers' presence.
import { useEffect, useMemo, useState } from "react";
import * as Y from "yjs";
import type { CollabSession } from "../../collab/session";
import { DeckReader, LOCAL, slideList, type Slide } from "../deck/model";
import { seedWhenSynced, watchDuplicates } from "../deck/ops";
import { SaveStatus, type SaveText } from "./save-status";

export interface Peer {
  clientId: number;
  name: string;
  color: string;
  slide: string;
}

export function useDeck(session: CollabSession) {
  const doc = session.doc;
  const reader = useMemo(() => new DeckReader(doc), [doc]);
  const [slides, setSlides] = useState<Slide[]>(() => reader.read());
  const [saveText, setSaveText] = useState<SaveText>(session.connected ? "Saved" : "Offline");
  const [connected, setConnected] = useState(session.connected);
  const [peers, setPeers] = useState<Peer[]>([]);
  const [undo, setUndo] = useState<Y.UndoManager | null>(null);
  const [undoState, setUndoState] = useState({ undo: false, redo: false });

  useEffect(() => {
    const list = slideList(doc);
    const status = new SaveStatus(() => session.connected, setSaveText);
    const read = (events: Y.YEvent<Y.AbstractType<unknown>>[]) => {
      reader.touched(events);
      setSlides(reader.read());
      status.changed();
    };
    list.observeDeep(read);
    const stopDupes = watchDuplicates(doc);
    const offSession = session.onChange(() => {
      setConnected(session.connected);
      status.connection();
    });
    let live = true;
    void seedWhenSynced(doc, session.firstSync, () => live && session.canWrite);
    const undo = new Y.UndoManager(list, { trackedOrigins: new Set([LOCAL]), captureTimeout: 500 });
    setUndo(undo);
    const stacks = () => setUndoState({ undo: undo.undoStack.length > 0, redo: undo.redoStack.length > 0 });
    undo.on("stack-item-added", stacks);
    undo.on("stack-item-popped", stacks);
    setSlides(reader.read());
    return () => {
      live = false;
      list.unobserveDeep(read);
      stopDupes();
      offSession();
      status.dispose();
      undo.destroy();
    };
  }, [doc, session, reader]);

  useEffect(() => {
    const aw = session.awareness;
    const read = () => {
      const out: Peer[] = [];
      aw.getStates().forEach((state, id) => {
        if (id === aw.clientID || typeof state.slide !== "string") return;
        const user = (state.user ?? {}) as { name?: string; color?: string };
        out.push({ clientId: id, name: user.name || "User", color: user.color || "#888", slide: state.slide });
      });
      setPeers(out);
    };
    read();
    aw.on("change", read);
    return () => aw.off("change", read);
  }, [session]);

  return { doc, slides, saveText, connected, peers, undo, undoState };
}

/** The awareness value naming a slide: its id, or "idx:" and its index when it has none. */
export const slideKey = (slide: Slide | undefined, index: number) => slide?.id || `idx:${index}`;
/** Peers on the slide at `index`. */
export const peersOn = (peers: Peer[], slide: Slide | undefined, index: number) =>
  peers.filter((p) => p.slide === slideKey(slide, index) || p.slide === `idx:${index}`);
