// The vault's rules: a document's derived state on the organisation's calendar, the version chain
// and its Activity sentences, category colours, size texts, the filters and views, and who may do
// what with a document.
import { daysBetween, dayIn, dayOf } from "@/api/timezone";

export interface VaultDocument {
  id: string;
  employeeId: string;
  fileId: string;
  name?: string | null;
  category?: string | null;
  visibility?: "employee" | "hr_only" | null;
  expiresAt?: string | null;
  status?: string | null;
  version?: number | null;
  supersedesId?: string | null;
  uploadedBy?: string | null;
  createdAt: string;
  updatedAt?: string | null;
  file?: { id?: string; originalName?: string | null; mimeType?: string | null; size?: number | null } | null;
  employee?: {
    id: string;
    firstName?: string | null;
    lastName?: string | null;
    workEmail?: string | null;
    avatarFileId?: string | null;
    departmentId?: string | null;
  } | null;
}

export type DerivedState = { state: "superseded" | "archived" | "expired" | "valid" } | { state: "expiring"; daysLeft: number };

export const EXPIRING_DAYS = 30;
const DAY_MS = 86_400_000;

/**
 * Days from today to the expiry: a bare date is a calendar day compared with the organisation's
 * day (never UTC midnight); a date-time counts whole days rounded up. Negative once past.
 */
export function daysToExpiry(expiresAt: string, now: Date, zone: string | null): number {
  if (/^\d{4}-\d{2}-\d{2}$/.test(expiresAt)) return daysBetween(dayIn(now, zone), expiresAt);
  const t = Date.parse(expiresAt);
  if (Number.isNaN(t)) return Infinity;
  const ms = t - now.getTime();
  return ms < 0 ? -1 : Math.ceil(ms / DAY_MS);
}

/** Tested in this order: superseded, archived (or revoked), expired, expiring within 30 days, valid. */
export function derivedState(d: Pick<VaultDocument, "status" | "expiresAt">, now: Date, zone: string | null): DerivedState {
  if (d.status === "superseded") return { state: "superseded" };
  if (d.status === "archived" || d.status === "revoked") return { state: "archived" };
  const left = d.expiresAt ? daysToExpiry(d.expiresAt, now, zone) : Infinity;
  if (d.status === "expired" || left < 0) return { state: "expired" };
  if (left <= EXPIRING_DAYS) return { state: "expiring", daysLeft: Math.max(0, left) };
  return { state: "valid" };
}

export function stateLabel(s: DerivedState): string {
  switch (s.state) {
    case "expiring":
      return `Expires in ${s.daysLeft} ${s.daysLeft === 1 ? "day" : "days"}`;
    case "expired":
      return "Expired";
    case "superseded":
      return "Superseded";
    case "archived":
      return "Archived";
    default:
      return "Valid";
  }
}

/** The detail's expiry: the date, then "(Expired)" when expired, else "(Valid)". */
export const expiryDetail = (date: string, s: DerivedState) => `${date} (${s.state === "expired" ? "Expired" : "Valid"})`;

/** Follows `supersedesId` while the document is listed and not yet visited; the last one reached. */
export function chainRoot(doc: VaultDocument, byId: ReadonlyMap<string, VaultDocument>): VaultDocument {
  const seen = new Set<string>([doc.id]);
  let cur = doc;
  for (;;) {
    const next = cur.supersedesId ? byId.get(cur.supersedesId) : undefined;
    if (!next || seen.has(next.id)) return cur;
    seen.add(next.id);
    cur = next;
  }
}

/** Every listed document with the same root, highest version first. */
export function versionsOf(doc: VaultDocument, all: readonly VaultDocument[]): VaultDocument[] {
  const byId = new Map(all.map((d) => [d.id, d]));
  const root = chainRoot(doc, byId).id;
  return all.filter((d) => chainRoot(d, byId).id === root).sort((a, b) => (b.version ?? 1) - (a.version ?? 1));
}

export interface ActivityEntry {
  text: string;
  at: string;
}

/** The Activity tab's sentences, newest first. */
export function activity(versions: readonly VaultDocument[]): ActivityEntry[] {
  const asc = [...versions].sort((a, b) => (a.version ?? 1) - (b.version ?? 1));
  const out: ActivityEntry[] = [];
  asc.forEach((v, i) => {
    const n = v.version ?? 1;
    out.push({ text: `v${n} uploaded`, at: v.createdAt });
    if (v.status === "superseded") {
      const next = asc[i + 1];
      out.push({ text: `v${n} superseded${next ? ` by v${next.version ?? 1}` : ""}`, at: next ? next.createdAt : (v.updatedAt ?? v.createdAt) });
    }
    if (v.updatedAt && Date.parse(v.updatedAt) - Date.parse(v.createdAt) > 1000) out.push({ text: `v${n} details updated`, at: v.updatedAt });
    if (v.status === "expired") out.push({ text: `v${n} marked expired`, at: v.updatedAt ?? v.createdAt });
  });
  return out.sort((a, b) => Date.parse(b.at) - Date.parse(a.at));
}

/** Badge colours: known categories have their own, any other is chosen by the character sum of its name. */
const KNOWN: Record<string, string> = {
  identity: "blue",
  id: "blue",
  address: "teal",
  education: "purple",
  certificate: "purple",
  employment: "green",
  contract: "green",
  medical: "red",
};
export const OTHER_COLOURS = ["amber", "pink", "indigo", "cyan", "lime", "orange"] as const;
export function categoryColour(category: string | null | undefined): string {
  const c = (category ?? "").toLowerCase();
  if (KNOWN[c]) return KNOWN[c];
  let sum = 0;
  for (const ch of c) sum += ch.charCodeAt(0);
  return OTHER_COLOURS[sum % OTHER_COLOURS.length];
}

/** "{n} B" below 1,024 bytes, else KB below 1,048,576, else MB, with one decimal. */
export function sizeText(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1_048_576) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / 1_048_576).toFixed(1)} MB`;
}

export const DEFAULT_CATEGORIES = ["identity", "contract", "certificate", "payslip", "other"] as const;
export const capitalise = (s: string) => (s ? s[0].toUpperCase() + s.slice(1) : s);

/** The category filter: the defaults and those found, sorted. */
export function categoryChoices(docs: readonly VaultDocument[]): string[] {
  const all = new Set<string>(DEFAULT_CATEGORIES);
  for (const d of docs) if (d.category) all.add(d.category);
  return [...all].sort();
}

export interface Filters {
  search: string;
  departmentId: string;
  category: string;
  status: "" | "valid" | "expiring" | "expired" | "superseded" | "archived";
  expiry: "" | "30" | "90" | "expired" | "none";
  visibility: "" | "employee" | "hr_only";
}
export const NO_FILTERS: Filters = { search: "", departmentId: "", category: "", status: "", expiry: "", visibility: "" };

/** A document with what the filters and the table read, worked out once per list. */
export interface Row {
  doc: VaultDocument;
  state: DerivedState;
  daysLeft: number;
  haystack: string;
}

export function toRows(docs: readonly VaultDocument[], now: Date, zone: string | null): Row[] {
  return docs.map((doc) => {
    const e = doc.employee;
    return {
      doc,
      state: derivedState(doc, now, zone),
      daysLeft: doc.expiresAt ? daysToExpiry(doc.expiresAt, now, zone) : Infinity,
      haystack: [doc.name, doc.category, e?.firstName, e?.lastName, e?.workEmail].join(" ").toLowerCase(),
    };
  });
}

export function filterRows(rows: readonly Row[], f: Filters): Row[] {
  const q = f.search.trim().toLowerCase();
  return rows.filter((r) => {
    if (q && !r.haystack.includes(q)) return false;
    if (f.departmentId && r.doc.employee?.departmentId !== f.departmentId) return false;
    if (f.category && r.doc.category !== f.category) return false;
    if (f.status && r.state.state !== f.status) return false;
    if (f.visibility && (r.doc.visibility ?? "employee") !== f.visibility) return false;
    switch (f.expiry) {
      case "30":
      case "90":
        return r.daysLeft >= 0 && r.daysLeft <= Number(f.expiry);
      case "expired":
        return r.daysLeft < 0;
      case "none":
        return !r.doc.expiresAt;
      default:
        return true;
    }
  });
}

export type ViewTab = "all" | "category" | "expiring" | "expired" | "recent";

export function viewRows(rows: readonly Row[], tab: ViewTab): Row[] {
  switch (tab) {
    case "expiring":
      return rows.filter((r) => r.state.state === "expiring").sort((a, b) => a.daysLeft - b.daysLeft);
    case "expired":
      return rows.filter((r) => r.state.state === "expired");
    case "recent":
      return [...rows].sort((a, b) => Date.parse(b.doc.updatedAt ?? b.doc.createdAt) - Date.parse(a.doc.updatedAt ?? a.doc.createdAt));
    default:
      return [...rows];
  }
}

/** "By Category": groups in alphabetical order with "{n} document(s)". */
export function byCategory(rows: readonly Row[]): Array<{ category: string; count: string; rows: Row[] }> {
  const groups = new Map<string, Row[]>();
  for (const r of rows) {
    const c = r.doc.category || "other";
    groups.set(c, [...(groups.get(c) ?? []), r]);
  }
  return [...groups.keys()].sort().map((category) => {
    const list = groups.get(category)!;
    return { category, count: `${list.length} ${list.length === 1 ? "document" : "documents"}`, rows: list };
  });
}

export interface Cards {
  total: number;
  thisMonth: number;
  employees: number;
  expiring: number;
  expired: number;
}

export function cards(rows: readonly Row[], now: Date, zone: string | null): Cards {
  const first = dayIn(now, zone).slice(0, 8) + "01";
  let thisMonth = 0;
  let expiring = 0;
  let expired = 0;
  const people = new Set<string>();
  for (const r of rows) {
    const made = dayOf(r.doc.createdAt, zone);
    if (made && daysBetween(first, made) >= 0) thisMonth++;
    if (r.state.state === "expiring") expiring++;
    if (r.state.state === "expired") expired++;
    people.add(r.doc.employeeId);
  }
  return { total: rows.length, thisMonth, employees: people.size, expiring, expired };
}

export interface Rights {
  userId: string | null;
  ownEmployeeId: string | null;
  upload: boolean;
  del: boolean;
}

/** Edits and new versions: anyone's with the upload right, else only one's own record's. */
export const mayWrite = (d: VaultDocument, r: Rights) => r.upload || (!!r.ownEmployeeId && d.employeeId === r.ownEmployeeId);
/** Deletes: anyone's with the delete right, else only what one uploaded. */
export const mayDelete = (d: VaultDocument, r: Rights) => r.del || (!!r.userId && d.uploadedBy === r.userId);
export const mayVersion = (d: VaultDocument, r: Rights) => d.status !== "superseded" && mayWrite(d, r);
/** Bulk delete is offered when something is selected and every selected document may be deleted. */
export const bulkDeleteShown = (selected: readonly VaultDocument[], r: Rights) => selected.length > 0 && selected.every((d) => mayDelete(d, r));

/** "Upload new version": the same employee and category, the file's name, the old expiry (10 characters). */
export function versionBody(old: VaultDocument, fileId: string, fileName: string): Record<string, unknown> {
  return {
    employeeId: old.employeeId,
    fileId,
    category: old.category ?? "other",
    name: fileName,
    ...(old.expiresAt ? { expiresAt: old.expiresAt.slice(0, 10) } : {}),
    supersedesId: old.id,
  };
}
