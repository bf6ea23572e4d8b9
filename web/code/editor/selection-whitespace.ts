// Whitespace is marked only inside the selection: spaces get a middle dot, tabs an arrow.
import { RangeSetBuilder } from "@codemirror/state";
import { Decoration, EditorView, ViewPlugin, type DecorationSet, type ViewUpdate } from "@codemirror/view";

const space = Decoration.mark({ class: "cm-sel-space" });
const tab = Decoration.mark({ class: "cm-sel-tab" });

function marks(view: EditorView): DecorationSet {
  const b = new RangeSetBuilder<Decoration>();
  for (const r of view.state.selection.ranges) {
    if (r.empty) continue;
    for (const vis of view.visibleRanges) {
      const from = Math.max(r.from, vis.from),
        to = Math.min(r.to, vis.to);
      if (from >= to) continue;
      const text = view.state.sliceDoc(from, to);
      for (let i = 0; i < text.length; i++) {
        const c = text[i];
        if (c === " ") b.add(from + i, from + i + 1, space);
        else if (c === "\t") b.add(from + i, from + i + 1, tab);
      }
    }
  }
  return b.finish();
}

export const selectionWhitespace = [
  ViewPlugin.fromClass(
    class {
      decorations: DecorationSet;
      constructor(view: EditorView) {
        this.decorations = marks(view);
      }
      update(u: ViewUpdate) {
        if (!(u.selectionSet || u.docChanged || u.viewportChanged)) return;
        // Typing with a bare caret: nothing was marked and nothing is to be.
        if (this.decorations.size === 0 && u.state.selection.ranges.every((r) => r.empty)) return;
        this.decorations = marks(u.view);
      }
    },
    { decorations: (v) => v.decorations },
  ),
  EditorView.baseTheme({
    ".cm-sel-space, .cm-sel-tab": { position: "relative" },
    ".cm-sel-space::before": { content: '"·"', position: "absolute", left: "0", right: "0", textAlign: "center", color: "#6b7280", pointerEvents: "none" },
    ".cm-sel-tab::before": { content: '"→"', position: "absolute", left: "0", color: "#6b7280", pointerEvents: "none" },
  }),
];
