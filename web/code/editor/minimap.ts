// A small minimap: each line painted as faint blocks on a canvas at the editor's right edge, the
// visible part shaded, a click scrolls there. (The packaged minimap writes a style attribute when
// it measures tokens, which the page's policy refuses and reports.)
import { EditorView, ViewPlugin, type ViewUpdate } from "@codemirror/view";

const WIDTH = 80;
const LINE = 2;

class Minimap {
  canvas = document.createElement("canvas");
  private frame = 0;
  constructor(readonly view: EditorView) {
    this.canvas.className = "cm-mini";
    this.canvas.width = WIDTH;
    this.canvas.addEventListener("mousedown", this.onDown);
    view.dom.appendChild(this.canvas);
    view.scrollDOM.addEventListener("scroll", this.schedule);
    this.schedule();
  }
  update(u: ViewUpdate) {
    if (u.docChanged || u.geometryChanged || u.viewportChanged) this.schedule();
  }
  schedule = () => {
    if (!this.frame) this.frame = requestAnimationFrame(() => { this.frame = 0; this.paint(); });
  };
  /** The first line shown: the map scrolls with the editor so the visible part stays in it. */
  private first() {
    const h = this.view.dom.clientHeight || 1;
    const lines = this.view.state.doc.lines;
    const shown = Math.floor(h / LINE);
    if (lines <= shown) return 1;
    const s = this.view.scrollDOM;
    const lineH = this.view.defaultLineHeight || 1;
    const top = s.scrollTop / lineH;
    const ratio = top / Math.max(1, s.scrollHeight / lineH - s.clientHeight / lineH);
    return Math.max(1, Math.min(lines - shown + 1, Math.round(1 + ratio * (lines - shown))));
  }
  private paint() {
    const h = this.view.dom.clientHeight;
    if (this.canvas.height !== h) this.canvas.height = h;
    this.canvas.style.height = `${h}px`;
    const ctx = this.canvas.getContext("2d");
    if (!ctx) return;
    ctx.clearRect(0, 0, WIDTH, h);
    const doc = this.view.state.doc;
    const first = this.first();
    const last = Math.min(doc.lines, first + Math.floor(h / LINE));
    ctx.fillStyle = "rgba(171,178,191,0.45)";
    for (let n = first; n <= last; n++) {
      const text = doc.line(n).text;
      const indent = text.length - text.trimStart().length;
      const len = Math.min(text.trimEnd().length - indent, WIDTH * 2);
      if (len > 0) ctx.fillRect(Math.min(indent, WIDTH) / 2, (n - first) * LINE, len / 2, LINE - 0.5);
    }
    const s = this.view.scrollDOM;
    const lineH = this.view.defaultLineHeight || 1;
    ctx.fillStyle = "rgba(255,255,255,0.08)";
    ctx.fillRect(0, (s.scrollTop / lineH + 1 - first) * LINE, WIDTH, Math.max(4, (s.clientHeight / lineH) * LINE));
  }
  private onDown = (e: MouseEvent) => {
    e.preventDefault();
    const rect = this.canvas.getBoundingClientRect();
    const line = Math.max(1, Math.min(this.view.state.doc.lines, this.first() + Math.floor((e.clientY - rect.top) / LINE)));
    const pos = this.view.state.doc.line(line).from;
    this.view.dispatch({ effects: EditorView.scrollIntoView(pos, { y: "center" }) });
  };
  destroy() {
    cancelAnimationFrame(this.frame);
    this.view.scrollDOM.removeEventListener("scroll", this.schedule);
    this.canvas.remove();
  }
}

export const minimap = [
  ViewPlugin.fromClass(Minimap),
  EditorView.baseTheme({
    ".cm-mini": { position: "absolute", top: "0", right: "0", width: `${WIDTH}px`, cursor: "pointer", zIndex: "5" },
    ".cm-scroller": { marginRight: `${WIDTH}px` },
  }),
];
