// Members without an employee record ("drafts") and the directory's rows over employees and drafts.
import type { User } from "@/api/auth";
import type { Member } from "@/api/members";
import { effectiveStatus } from "./records";
import type { DraftEmployee, Employee } from "./types";

const NEVER_DRAFT = ["external", "guest"];

/**
 * The members who are not the user of any employee record. `all` must be the unfiltered list: a
 * filtered one would turn every employee it leaves out into a draft.
 */
export function draftEmployees(members: readonly Member[], users: readonly User[], all: readonly Pick<Employee, "userId">[]): DraftEmployee[] {
  const linked = new Set(all.map((e) => e.userId).filter(Boolean));
  const byId = new Map(users.map((u) => [u.id, u]));
  return members.flatMap((m) => {
    if (!m.userId || linked.has(m.userId) || NEVER_DRAFT.includes(m.role?.roleCategory ?? "")) return [];
    const u = byId.get(m.userId) ?? m.user ?? null;
    const email = u?.email ?? null;
    return [
      {
        id: m.id,
        userId: m.userId,
        membershipId: m.id,
        firstName: u?.firstName || (email ? email.split("@")[0] : "") || "Unknown",
        lastName: u?.lastName ?? "",
        workEmail: email,
        avatarFileId: u?.avatarFileId ?? null,
        roleName: m.role?.name ?? "member",
        createdAt: m.createdAt,
        draft: true as const,
      },
    ];
  });
}

export type DirectoryRow = { kind: "employee"; employee: Employee; status: string } | { kind: "draft"; draft: DraftEmployee; status: "draft" };

const matches = (fields: Array<string | null | undefined>, q: string) =>
  !q ||
  fields
    .map((f) => f ?? "")
    .join(" ")
    .toLowerCase()
    .includes(q);

/** The hub directory's rows: the fetched employees that match, then the drafts that match. */
export function directoryRows(employees: readonly Employee[], drafts: readonly DraftEmployee[], search: string): DirectoryRow[] {
  const q = search.trim().toLowerCase();
  const rows: DirectoryRow[] = [];
  for (const e of employees)
    if (matches([e.firstName, e.lastName, e.workEmail, e.employeeNumber], q)) rows.push({ kind: "employee", employee: e, status: effectiveStatus(e) });
  for (const d of drafts) if (matches([d.firstName, d.lastName, d.workEmail], q)) rows.push({ kind: "draft", draft: d, status: "draft" });
  return rows;
}
