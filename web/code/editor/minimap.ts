// A small minimap: each line painted as faint blocks on a canvas at the editor's right edge, the
// visible part shaded, a click scrolls there. (The packaged minimap writes a style attribute when
// it measures tokens, which the page's policy refuses and reports.)
import { EditorView, ViewPlugin, type ViewUpdate } from "@codemirror/view";

const WIDTH = 80;
const LINE = 2;
/** How far the map may lag behind the text while typing. */
const TYPING_MS = 200;

interface Geometry {
  height: number;
  scrollTop: number;
  scrollHeight: number;
  clientHeight: number;
  lineHeight: number;
}

class Minimap {
  canvas = document.createElement("canvas");
  private geo: Geometry = { height: 0, scrollTop: 0, scrollHeight: 1, clientHeight: 0, lineHeight: 1 };
  /** What the last paint showed: a repaint that would draw the same is skipped. */
  private drawn = "";
  private docChanged = true;
  // Geometry is read in the editor's own measure pass and the canvas drawn in its write pass:
  // reading sizes from a separate frame callback forced a second layout at every key.
  private readonly measure = {
    key: this,
    read: (view: EditorView): Geometry => {
      const s = view.scrollDOM;
      return {
        height: view.dom.clientHeight,
        scrollTop: s.scrollTop,
        scrollHeight: s.scrollHeight,
        clientHeight: s.clientHeight,
        lineHeight: view.defaultLineHeight || 1,
      };
    },
    write: (g: Geometry) => {
      this.geo = g;
      this.paint();
    },
  };
  constructor(readonly view: EditorView) {
    this.canvas.className = "cm-mini";
    this.canvas.width = WIDTH;
    this.canvas.addEventListener("mousedown", this.onDown);
    view.dom.appendChild(this.canvas);
    view.scrollDOM.addEventListener("scroll", this.schedule);
    this.schedule();
  }
  update(u: ViewUpdate) {
    if (u.docChanged) this.docChanged = true;
    if (u.geometryChanged || u.viewportChanged) this.schedule();
    // While typing the map follows a little behind: redrawing the canvas at every key cost each
    // key's frame a canvas upload.
    else if (u.docChanged && !this.typingTimer) this.typingTimer = setTimeout(this.schedule, TYPING_MS);
  }
  private typingTimer: ReturnType<typeof setTimeout> | null = null;
  schedule = () => {
    if (this.typingTimer) clearTimeout(this.typingTimer);
    this.typingTimer = null;
    this.view.requestMeasure(this.measure);
  };
  /** The first line shown: the map scrolls with the editor so the visible part stays in it. */
  private first() {
    const g = this.geo;
    const lines = this.view.state.doc.lines;
    const shown = Math.floor((g.height || 1) / LINE);
    if (lines <= shown) return 1;
    const top = g.scrollTop / g.lineHeight;
    const ratio = top / Math.max(1, g.scrollHeight / g.lineHeight - g.clientHeight / g.lineHeight);
    return Math.max(1, Math.min(lines - shown + 1, Math.round(1 + ratio * (lines - shown))));
  }
  private paint() {
    const g = this.geo,
      h = g.height;
    const first = this.first();
    const key = `${h} ${first} ${g.scrollTop} ${g.clientHeight} ${g.lineHeight}`;
    if (!this.docChanged && key === this.drawn) return;
    this.docChanged = false;
    this.drawn = key;
    if (this.canvas.height !== h) {
      this.canvas.height = h;
      this.canvas.style.height = `${h}px`;
    }
    const ctx = this.canvas.getContext("2d");
    if (!ctx) return;
    ctx.clearRect(0, 0, WIDTH, h);
    const doc = this.view.state.doc;
    const last = Math.min(doc.lines, first + Math.floor(h / LINE));
    ctx.fillStyle = "rgba(171,178,191,0.45)";
    for (let n = first; n <= last; n++) {
      const text = doc.line(n).text;
      const indent = text.length - text.trimStart().length;
      const len = Math.min(text.trimEnd().length - indent, WIDTH * 2);
      if (len > 0) ctx.fillRect(Math.min(indent, WIDTH) / 2, (n - first) * LINE, len / 2, LINE - 0.5);
    }
    ctx.fillStyle = "rgba(255,255,255,0.08)";
    ctx.fillRect(0, (g.scrollTop / g.lineHeight + 1 - first) * LINE, WIDTH, Math.max(4, (g.clientHeight / g.lineHeight) * LINE));
  }
  private onDown = (e: MouseEvent) => {
    e.preventDefault();
    const rect = this.canvas.getBoundingClientRect();
    const line = Math.max(1, Math.min(this.view.state.doc.lines, this.first() + Math.floor((e.clientY - rect.top) / LINE)));
    const pos = this.view.state.doc.line(line).from;
    this.view.dispatch({ effects: EditorView.scrollIntoView(pos, { y: "center" }) });
  };
  destroy() {
    if (this.typingTimer) clearTimeout(this.typingTimer);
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
