// Publishes the local selection into awareness as `selection` {anchor, head} (relative positions)
// and draws everyone else's: a tinted range and a caret with the person's name.
import * as Y from "yjs";
import type { Awareness } from "y-protocols/awareness";
import { RangeSetBuilder, type Extension } from "@codemirror/state";
import { Decoration, EditorView, ViewPlugin, WidgetType, type DecorationSet, type ViewUpdate } from "@codemirror/view";
import { PERSON_COLOURS } from "@/ui/colour-hash";

export interface AwarenessUser {
  id: string;
  name: string;
  color: string;
}
interface Peer {
  clientId: number;
  user: AwarenessUser;
  anchor: number;
  head: number;
}

class Caret extends WidgetType {
  constructor(
    readonly name: string,
    readonly color: string,
  ) {
    super();
  }
  override eq(o: Caret) {
    return o.name === this.name && o.color === this.color;
  }
  override toDOM() {
    const el = document.createElement("span");
    el.className = "cm-peer-caret";
    el.style.borderLeftColor = this.color;
    const label = document.createElement("span");
    label.className = "cm-peer-name";
    label.textContent = this.name;
    label.style.backgroundColor = this.color;
    el.appendChild(label);
    return el;
  }
  override ignoreEvent() {
    return true;
  }
}

/** How long the local selection may lag behind before it is published. */
const PUBLISH_MS = 50;

const colourIndex = (c: string) => Math.max(0, PERSON_COLOURS.indexOf(c as (typeof PERSON_COLOURS)[number]));
const tint = PERSON_COLOURS.map((_, i) => Decoration.mark({ class: `cm-peer-sel-${i}` }));

/** Everyone else's selection as absolute offsets in the current text. */
export function peersOf(awareness: Awareness, doc: Y.Doc, ytext: Y.Text): Peer[] {
  const out: Peer[] = [];
  awareness.getStates().forEach((s, clientId) => {
    if (clientId === awareness.clientID || !s?.selection || !s.user) return;
    try {
      const a = Y.createAbsolutePositionFromRelativePosition(Y.createRelativePositionFromJSON(s.selection.anchor), doc);
      const h = Y.createAbsolutePositionFromRelativePosition(Y.createRelativePositionFromJSON(s.selection.head), doc);
      if (!a || !h || a.type !== ytext || h.type !== ytext) return;
      out.push({ clientId, user: s.user as AwarenessUser, anchor: a.index, head: h.index });
    } catch {
      /* a malformed state draws nothing */
    }
  });
  return out;
}

export function remoteSelections(ytext: Y.Text, awareness: Awareness): Extension {
  const doc = ytext.doc!;
  const plugin = ViewPlugin.fromClass(
    class {
      decorations: DecorationSet = Decoration.none;
      /** The others' presence changed since the last build. */
      private stale = false;
      private publishTimer: ReturnType<typeof setTimeout> | null = null;
      // Own changes come from `publish`: redrawing is only for the others'.
      private onChange = (_c: unknown, origin: unknown) => {
        if (origin === "local") return;
        this.stale = true;
        this.view.dispatch({});
      };
      constructor(readonly view: EditorView) {
        awareness.on("change", this.onChange);
        this.decorations = this.build();
      }
      update(u: ViewUpdate) {
        // The selection goes out once per burst of keys rather than with every one: encoding and
        // sending it sat inside each key's frame.
        if ((u.selectionSet || u.focusChanged) && !this.publishTimer) {
          this.publishTimer = setTimeout(() => {
            this.publishTimer = null;
            this.publish(this.view);
          }, PUBLISH_MS);
        }
        if (u.docChanged || this.stale) {
          this.stale = false;
          this.decorations = this.build();
        }
      }
      publish(view: EditorView) {
        const sel = view.state.selection.main;
        const len = ytext.length;
        const anchor = Y.relativePositionToJSON(Y.createRelativePositionFromTypeIndex(ytext, Math.min(sel.anchor, len)));
        const head = Y.relativePositionToJSON(Y.createRelativePositionFromTypeIndex(ytext, Math.min(sel.head, len)));
        awareness.setLocalStateField("selection", { anchor, head });
      }
      build(): DecorationSet {
        const len = this.view.state.doc.length;
        const items: Array<{ from: number; to: number; deco: Decoration }> = [];
        for (const p of peersOf(awareness, doc, ytext)) {
          const from = Math.min(p.anchor, p.head, len),
            to = Math.min(Math.max(p.anchor, p.head), len);
          if (from < to) items.push({ from, to, deco: tint[colourIndex(p.user.color)]! });
          const at = Math.min(p.head, len);
          items.push({ from: at, to: at, deco: Decoration.widget({ widget: new Caret(p.user.name, p.user.color), side: 1 }) });
        }
        items.sort((a, b) => a.from - b.from || a.to - b.to);
        const b = new RangeSetBuilder<Decoration>();
        for (const i of items) b.add(i.from, i.to, i.deco);
        return b.finish();
      }
      destroy() {
        awareness.off("change", this.onChange);
        if (this.publishTimer) clearTimeout(this.publishTimer);
      }
    },
    { decorations: (v) => v.decorations },
  );
  return [
    plugin,
    EditorView.baseTheme({
      ".cm-peer-caret": { position: "relative", borderLeft: "2px solid", marginLeft: "-1px", marginRight: "-1px" },
      ".cm-peer-name": {
        position: "absolute",
        top: "-1.3em",
        left: "-2px",
        fontSize: "10px",
        lineHeight: "1.2",
        padding: "0 3px",
        borderRadius: "3px 3px 3px 0",
        color: "#fff",
        whiteSpace: "nowrap",
        pointerEvents: "none",
        fontFamily: "sans-serif",
      },
      ...Object.fromEntries(PERSON_COLOURS.map((c, i) => [`.cm-peer-sel-${i}`, { backgroundColor: c + "40" }])),
    }),
  ];
}
