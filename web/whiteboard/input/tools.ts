// What each placing tool makes: kind, least size (and size by click) and initial style/metadata.
import type { BoardObject, Box, ObjectMetadata, ObjectStyle } from "../geometry/types";
import type { ToolOptions } from "../store/board-store";

interface ToolKind {
  type: string;
  min: [number, number];
  click?: [number, number];
  init(o: ToolOptions): { style: ObjectStyle; metadata: ObjectMetadata };
}

const card = (type: string, metadata: ObjectMetadata, w = 220): ToolKind => ({ type, min: [w, 110], init: () => ({ style: {}, metadata }) });

export const TOOL_KINDS: Record<string, ToolKind> = {
  sticky: {
    type: "STICKY",
    min: [140, 120],
    click: [200, 200],
    init: (o) => ({ style: { stickyColor: o.stickyColor, fontSize: 12 }, metadata: { text: "", stickyType: o.stickyType } }),
  },
  text: { type: "TEXT", min: [120, 28], init: () => ({ style: { fontSize: 18, color: "#273248" }, metadata: { text: "" } }) },
  shape: {
    type: "SHAPE",
    min: [60, 48],
    init: (o) => ({ style: { shape: o.shape, fill: o.fill, stroke: o.stroke, text: "", fontSize: 13 }, metadata: { text: "" } }),
  },
  frame: { type: "FRAME", min: [320, 240], init: () => ({ style: { fill: "#f4f8ff", stroke: "#d9e2ee" }, metadata: { name: "Frame" } }) },
  table: {
    type: "TABLE",
    min: [280, 160],
    init: () => ({
      style: {},
      metadata: {
        rows: [
          ["Column A", "Column B", "Column C"],
          ["", "", ""],
          ["", "", ""],
        ],
      },
    }),
  },
  mindmap: { type: "MINDMAP", min: [200, 60], init: () => ({ style: { shape: "rounded", fontSize: 14 }, metadata: { text: "Central idea", role: "root" } }) },
  task: card("TASK", { title: "New task", status: "Todo" }),
  project: card("PROJECT", { title: "Project" }),
  meeting: card("MEETING", { title: "Meeting" }),
  person: card("PERSON", { name: "Team member" }, 200),
  file: { type: "FILE", min: [200, 140], init: () => ({ style: {}, metadata: { uploading: true, fileName: "Uploading…" } }) },
  image: { type: "IMAGE", min: [200, 140], init: () => ({ style: {}, metadata: { uploading: true, fileName: "Uploading…" } }) },
};

/** The object a placing tool makes: the dragged box (at least the least size), or the click size centred on the point. */
export function objectFor(tool: string, id: string, at: Box, dragged: boolean, o: ToolOptions, zIndex: number): BoardObject | null {
  const k = TOOL_KINDS[tool];
  if (!k) return null;
  const [w, h] = dragged ? [Math.max(k.min[0], at.width), Math.max(k.min[1], at.height)] : (k.click ?? k.min);
  const { style, metadata } = k.init(o);
  return {
    id,
    type: k.type,
    x: dragged ? at.x : at.x - w / 2,
    y: dragged ? at.y : at.y - h / 2,
    width: w,
    height: h,
    rotation: 0,
    zIndex,
    parentId: null,
    style,
    metadata,
    locked: false,
    hidden: false,
    version: 1,
  };
}
