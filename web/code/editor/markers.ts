// Review markers: a glyph gutter and whole-line backgrounds for lines with open comments or
// suggestions, set from outside with `setMarkers`.
import { RangeSet, StateEffect, StateField, type Extension } from "@codemirror/state";
import { Decoration, EditorView, gutter, GutterMarker, type DecorationSet } from "@codemirror/view";

export interface LineMarker {
  line: number;
  kind: "comment" | "suggestion";
}
export const setMarkers = StateEffect.define<LineMarker[]>();

class Glyph extends GutterMarker {
  constructor(readonly kind: LineMarker["kind"]) {
    super();
  }
  override eq(o: Glyph) {
    return o.kind === this.kind;
  }
  override toDOM() {
    const el = document.createElement("div");
    el.className = this.kind === "comment" ? "code-comment-glyph" : "code-suggestion-glyph";
    el.title = this.kind === "comment" ? "Comment" : "Suggestion";
    return el;
  }
}

interface Marks {
  lines: DecorationSet;
  glyphs: RangeSet<GutterMarker>;
}

function build(view: { doc: EditorView["state"]["doc"] }, markers: LineMarker[]): Marks {
  const lines: Array<ReturnType<Decoration["range"]>> = [];
  const glyphs: Array<ReturnType<GutterMarker["range"]>> = [];
  const seen = new Set<number>();
  for (const m of [...markers].sort((a, b) => a.line - b.line || (a.kind === "suggestion" ? 1 : -1))) {
    if (m.line < 1 || m.line > view.doc.lines) continue;
    const from = view.doc.line(m.line).from;
    lines.push(Decoration.line({ class: m.kind === "comment" ? "code-comment-line" : "code-suggestion-line" }).range(from));
    if (!seen.has(m.line)) glyphs.push(new Glyph(m.kind).range(from));
    seen.add(m.line);
  }
  return { lines: Decoration.set(lines, true), glyphs: RangeSet.of(glyphs, true) };
}

const field = StateField.define<{ markers: LineMarker[]; marks: Marks }>({
  create: (s) => ({ markers: [], marks: build(s, []) }),
  update(v, tr) {
    let markers = v.markers;
    for (const e of tr.effects) if (e.is(setMarkers)) markers = e.value;
    // Markers are by line: an edit only moves them when there are any.
    if (markers === v.markers && (!tr.docChanged || !markers.length)) return v;
    return { markers, marks: build(tr.state, markers) };
  },
  provide: (f) => EditorView.decorations.from(f, (v) => v.marks.lines),
});

export function reviewMarkers(onGlyph: (line: number) => void): Extension {
  return [
    field,
    gutter({
      class: "cm-review-gutter",
      markers: (view) => view.state.field(field).marks.glyphs,
      initialSpacer: () => new Glyph("comment"),
      domEventHandlers: {
        mousedown: (view, block) => {
          onGlyph(view.state.doc.lineAt(block.from).number);
          return true;
        },
      },
    }),
  ];
}
