// Seeded whiteboards: a team board Ada owns with Milo as editor and Mira as viewer, a private board
// of Milo's, an archived one, and the two built-in templates.
import { IDS } from "./seed.ts";
import { pid } from "./projects-seed.ts";

export type BoardRole = "owner" | "editor" | "commenter" | "viewer";

export interface BoardObject {
  id: string;
  type: string;
  x: number;
  y: number;
  width: number;
  height: number;
  rotation: number;
  zIndex: number;
  parentId: string | null;
  style: Record<string, unknown>;
  metadata: Record<string, unknown>;
  locked: boolean;
  hidden: boolean;
  version: number;
  updatedAt: string;
  createdBy: string;
  canvasId: string;
}
export interface BoardComment {
  id: string;
  authorId: string;
  body: string;
  status: "open" | "resolved";
  parentId: string | null;
  objectId: string | null;
  x: number | null;
  y: number | null;
  mentions: string[];
  createdAt: string;
  metadata: Record<string, unknown>;
}
export interface BoardVersion {
  id: string;
  version: number;
  label: string | null;
  trigger: string;
  createdAt: string;
  objects: BoardObject[];
}
export interface Board {
  id: string;
  organisationId: string;
  name: string;
  description: string;
  visibility: "private" | "team" | "organisation";
  status: "active" | "archived";
  ownerId: string;
  favoriteBy: Set<string>;
  coverColor: string;
  collaborators: Array<{ id: string; userId: string; role: BoardRole }>;
  objects: Map<string, BoardObject>;
  comments: BoardComment[];
  versions: BoardVersion[];
  objectVersion: number;
  batchesSinceSnapshot: number;
  projectId: string | null;
  meetingId: string | null;
  openedAt: Map<string, string>;
  createdAt: string;
  updatedAt: string;
}
export interface Template {
  id: string;
  key: string;
  builtin: boolean;
  name: string;
  description: string;
  category: string;
  objects: Array<Partial<BoardObject>>;
}

export const BOARD_IDS = { launch: pid(0x7b, 1), milo: pid(0x7b, 2), archived: pid(0x7b, 3) };

/** The fields a client may write; the rest are kept by the double. */
export const SENT_FIELDS = ["id", "type", "x", "y", "width", "height", "rotation", "zIndex", "parentId", "style", "metadata", "locked", "hidden"] as const;

export function makeObject(canvasId: string, createdBy: string, o: Partial<BoardObject>, at: string): BoardObject {
  return {
    id: o.id!,
    type: o.type ?? "SHAPE",
    x: o.x ?? 0,
    y: o.y ?? 0,
    width: o.width ?? 100,
    height: o.height ?? 80,
    rotation: o.rotation ?? 0,
    zIndex: o.zIndex ?? 0,
    parentId: o.parentId ?? null,
    style: o.style ?? {},
    metadata: o.metadata ?? {},
    locked: o.locked ?? false,
    hidden: o.hidden ?? false,
    version: 1,
    updatedAt: at,
    createdBy,
    canvasId,
  };
}

export const TEMPLATES: Template[] = [
  {
    id: pid(0x7c, 1),
    key: "retrospective",
    builtin: true,
    name: "Retrospective",
    description: "What went well, what to improve, actions.",
    category: "Agile",
    objects: ["Went well", "To improve", "Actions"].map((name, i) => ({
      id: `f${i}`,
      type: "FRAME",
      x: i * 360,
      y: 0,
      width: 320,
      height: 400,
      zIndex: -1 - i,
      metadata: { name },
    })),
  },
  {
    id: pid(0x7c, 2),
    key: "flowchart",
    builtin: true,
    name: "Flowchart",
    description: "Start, a decision and an end.",
    category: "Diagramming",
    objects: [
      { id: "a", type: "SHAPE", x: 0, y: 0, width: 140, height: 60, style: { shape: "terminator", text: "Start" }, metadata: { text: "Start" } },
      { id: "b", type: "SHAPE", x: 240, y: -20, width: 140, height: 100, style: { shape: "diamond", text: "Decide" }, metadata: { text: "Decide" } },
      {
        id: "c",
        type: "CONNECTOR",
        x: 140,
        y: 30,
        width: 100,
        height: 1,
        style: { routing: "elbow", endArrow: true },
        metadata: { startObjectId: "a", endObjectId: "b", startAnchor: "e", endAnchor: "w" },
      },
    ],
  },
];

export function seedBoards(): Map<string, Board> {
  const at = "2026-01-05T09:00:00.000Z";
  const U = IDS.users;
  const boards = new Map<string, Board>();
  const board = (id: string, name: string, ownerId: string, extra: Partial<Board>, objects: Array<Partial<BoardObject>>) => {
    const b: Board = {
      id,
      organisationId: IDS.orgMain,
      name,
      description: "",
      visibility: "team",
      status: "active",
      ownerId,
      favoriteBy: new Set(),
      coverColor: "#eef4ff",
      collaborators: [],
      objects: new Map(),
      comments: [],
      versions: [],
      objectVersion: 1,
      batchesSinceSnapshot: 0,
      projectId: null,
      meetingId: null,
      openedAt: new Map(),
      createdAt: at,
      updatedAt: at,
      ...extra,
    };
    for (const o of objects) b.objects.set(o.id!, makeObject(id, ownerId, o, at));
    boards.set(id, b);
  };
  board(
    BOARD_IDS.launch,
    "Product Launch Plan",
    U.admin,
    {
      description: "Launch milestones and open questions",
      collaborators: [
        { id: pid(0x7d, 1), userId: U.member, role: "editor" },
        { id: pid(0x7d, 2), userId: U.mfa, role: "viewer" },
      ],
    },
    [
      {
        id: pid(0x7e, 1),
        type: "STICKY",
        x: 80,
        y: 80,
        width: 200,
        height: 200,
        zIndex: 1,
        style: { stickyColor: "yellow", fontSize: 12 },
        metadata: { text: "Pick launch date", stickyType: "IDEA" },
      },
    ],
  );
  board(BOARD_IDS.milo, "Milo's sketches", U.member, { visibility: "private" }, []);
  board(BOARD_IDS.archived, "Old roadmap", U.admin, { status: "archived" }, []);
  return boards;
}
