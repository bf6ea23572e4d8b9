// The board's object model as the drawing surface sees it: plain records in world units.
export interface Point {
  x: number;
  y: number;
}
export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

export type Side = "n" | "e" | "s" | "w";
export type Routing = "straight" | "elbow" | "curved";

/** How an object is drawn: the keys the tools write and the renderers read. The service keeps the
 *  record as sent, so other keys pass through untouched. */
export interface ObjectStyle {
  [key: string]: unknown;
  fill?: string;
  stroke?: string;
  strokeWidth?: number;
  color?: string;
  opacity?: number;
  fontSize?: number;
  fontWeight?: number | string;
  fontFamily?: string;
  fontStyle?: string;
  underline?: boolean;
  strikethrough?: boolean;
  textAlign?: "left" | "center" | "right";
  textVAlign?: "top" | "middle" | "bottom";
  shape?: string;
  stickyColor?: string;
  text?: string;
  cornerRadius?: number;
  shadow?: boolean;
  scale?: "s" | "m" | "l";
  // Lines.
  routing?: string;
  dash?: string;
  dashed?: boolean;
  lineJumps?: boolean;
  label?: string;
  startArrow?: boolean;
  endArrow?: boolean;
  startCap?: string;
  endCap?: string;
}

/** What an object holds: its text and the fields of its kind (a card's title, a line's ends, a pen's points). */
export interface ObjectMetadata {
  [key: string]: unknown;
  text?: string;
  title?: string;
  name?: string;
  status?: string;
  role?: string;
  tag?: string;
  tagColor?: string;
  stickyType?: string;
  votes?: Record<string, number>;
  linkUrl?: string;
  taskId?: string;
  projectId?: string | null;
  meetingId?: string;
  fileId?: string;
  fileName?: string;
  size?: number;
  mimeType?: string;
  priority?: string;
  dueDate?: string;
  projectName?: string;
  projectStatus?: string;
  startObjectId?: string;
  endObjectId?: string;
  startAnchor?: Side;
  endAnchor?: Side;
  startPoint?: Point;
  endPoint?: Point;
  points?: Point[];
}

export interface BoardObject extends Box {
  id: string;
  type: string;
  rotation: number;
  zIndex: number;
  parentId: string | null;
  style: ObjectStyle;
  metadata: ObjectMetadata;
  locked: boolean;
  hidden: boolean;
  version?: number;
  updatedAt?: string;
  createdBy?: string;
  canvasId?: string;
}

export const LINE_TYPES = new Set(["CONNECTOR", "ARROW", "PEN"]);
export const isLine = (o: { type: string }) => LINE_TYPES.has(o.type);
/** Lines whose ends follow objects (pen strokes have none). */
export const isConnector = (o: { type: string }) => o.type === "CONNECTOR" || o.type === "ARROW";

export const center = (b: Box): Point => ({ x: b.x + b.width / 2, y: b.y + b.height / 2 });
export const contains = (b: Box, p: Point, grow = 0) => p.x >= b.x - grow && p.x <= b.x + b.width + grow && p.y >= b.y - grow && p.y <= b.y + b.height + grow;
export const intersects = (a: Box, b: Box) => a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
export const grow = (b: Box, by: number): Box => ({ x: b.x - by, y: b.y - by, width: b.width + 2 * by, height: b.height + 2 * by });

export function boundsOf(boxes: readonly Box[]): Box | null {
  if (!boxes.length) return null;
  let x1 = Infinity,
    y1 = Infinity,
    x2 = -Infinity,
    y2 = -Infinity;
  for (const b of boxes) {
    x1 = Math.min(x1, b.x);
    y1 = Math.min(y1, b.y);
    x2 = Math.max(x2, b.x + b.width);
    y2 = Math.max(y2, b.y + b.height);
  }
  return { x: x1, y: y1, width: x2 - x1, height: y2 - y1 };
}

export const boxOfPoints = (pts: readonly Point[]): Box => boundsOf(pts.map((p) => ({ x: p.x, y: p.y, width: 0, height: 0 })))!;
