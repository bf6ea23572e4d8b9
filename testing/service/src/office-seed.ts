// Seeded office documents: Ada's report shared with Milo (editor) and Mira (viewer), a commenter grant
// for Hana, Milo's budget workbook, a deck shared with the whole organisation, one trashed document, a
// folder, and a system template for every category and kind.
import { IDS } from "./seed.ts";
import { pid } from "./projects-seed.ts";

export type Kind = "doc" | "sheet" | "slides";
export type DocRole = "owner" | "manager" | "editor" | "commenter" | "viewer";
export const KINDS: Kind[] = ["doc", "sheet", "slides"];
export const ROLE_RANK: Record<DocRole, number> = { viewer: 1, commenter: 2, editor: 3, manager: 4, owner: 5 };

export interface Grant {
  id: string;
  principalType: "user" | "role" | "organisation";
  principalId: string;
  role: DocRole;
  expiresAt: string | null;
  revokedAt: string | null;
  createdAt: string;
}
export interface OfficeComment {
  id: string;
  authorId: string;
  body: string;
  parentId: string | null;
  anchor: { kind: "doc"; quote: string; from: number; to: number } | null;
  resolvedAt: string | null;
  createdAt: string;
}
export interface OfficeVersion {
  id: string;
  name: string | null;
  trigger: string;
  note: string | null;
  createdAt: string;
  createdBy: string;
  state: Uint8Array;
}
export interface OfficeDoc {
  id: string;
  organisationId: string;
  kind: Kind;
  title: string;
  ownerId: string;
  folderId: string | null;
  deletedAt: string | null;
  lastEditedAt: string | null;
  createdAt: string;
  updatedAt: string;
  starredBy: Set<string>;
  meta: Record<string, unknown>;
  grants: Grant[];
  comments: OfficeComment[];
  versions: OfficeVersion[];
  activity: Array<{ id: string; action: string; actorId: string; createdAt: string }>;
}
export interface Folder {
  id: string;
  organisationId: string;
  ownerId: string;
  name: string;
  parentId: string | null;
  createdAt: string;
}
export interface OfficeTemplate {
  id: string;
  organisationId: string | null;
  kind: Kind;
  title: string;
  description: string;
  category: string | null;
  isSystem: boolean;
  paragraphs: string[];
}

export const CATEGORIES = [
  "Business",
  "Project Management",
  "HR & Recruitment",
  "Finance",
  "Sales & Marketing",
  "Reports",
  "Presentations",
  "Personal Productivity",
];
const KIND_WORD: Record<Kind, string> = { doc: "Document", sheet: "Sheet", slides: "Deck" };

export const OFFICE_IDS = {
  report: pid(0x0f1, 1),
  budget: pid(0x0f1, 2),
  deck: pid(0x0f1, 3),
  trashed: pid(0x0f1, 4),
  folder: pid(0x0f2, 1),
};

/** The paragraphs a seeded document's room starts with. */
export const SEED_TEXT: Record<string, string[]> = {
  [OFFICE_IDS.report]: ["Quarterly report", "Revenue grew in every region."],
};

/** The spreadsheets whose rooms start with the sample workbook (office-sheet-seed.ts). */
export const SEED_WORKBOOKS: string[] = [OFFICE_IDS.budget];

export function seedTemplates(): OfficeTemplate[] {
  let n = 0;
  return CATEGORIES.flatMap((category) =>
    KINDS.map((kind) => ({
      id: pid(0x0f3, ++n),
      organisationId: null,
      kind,
      category,
      isSystem: true,
      title: `${category} ${KIND_WORD[kind]}`,
      description: `A ${KIND_WORD[kind].toLowerCase()} to start ${category.toLowerCase()} work.`,
      paragraphs: kind === "doc" ? [`${category} ${KIND_WORD[kind]}`, "Write here."] : [],
    })),
  );
}

export function seedOffice(): { docs: Map<string, OfficeDoc>; folders: Map<string, Folder> } {
  const at = "2026-01-05T09:00:00.000Z";
  const U = IDS.users;
  const docs = new Map<string, OfficeDoc>();
  let g = 0;
  const grant = (principalType: Grant["principalType"], principalId: string, role: DocRole): Grant => ({
    id: pid(0x0f4, ++g),
    principalType,
    principalId,
    role,
    expiresAt: null,
    revokedAt: null,
    createdAt: at,
  });
  const doc = (id: string, kind: Kind, title: string, ownerId: string, extra: Partial<OfficeDoc> = {}) => {
    docs.set(id, {
      id,
      organisationId: IDS.orgMain,
      kind,
      title,
      ownerId,
      folderId: null,
      deletedAt: null,
      lastEditedAt: at,
      createdAt: at,
      updatedAt: at,
      starredBy: new Set(),
      meta: { sizeBytes: 2048 },
      comments: [],
      versions: [],
      activity: [],
      ...extra,
      grants: [grant("user", ownerId, "owner"), ...(extra.grants ?? [])],
    });
  };
  doc(OFFICE_IDS.report, "doc", "Quarterly report", U.admin, {
    grants: [grant("user", U.member, "editor"), grant("user", U.mfa, "viewer"), grant("user", U.hr, "commenter")],
  });
  doc(OFFICE_IDS.budget, "sheet", "Budget 2027", U.member);
  doc(OFFICE_IDS.deck, "slides", "All-hands deck", U.admin, { grants: [grant("organisation", IDS.orgMain, "viewer")] });
  doc(OFFICE_IDS.trashed, "doc", "Old notes", U.admin, { deletedAt: at });
  const folders = new Map<string, Folder>([
    [OFFICE_IDS.folder, { id: OFFICE_IDS.folder, organisationId: IDS.orgMain, ownerId: U.admin, name: "Plans", parentId: null, createdAt: at }],
  ]);
  return { docs, folders };
}
