// Support tickets: who may change a status, the filters and counters, and the export's text.
import { toCsv } from "@/files/csv";
import { inPeriod, type Period } from "../assets/rules";

export type TicketStatus = "new" | "open" | "pending" | "solved";
export type TicketPriority = "urgent" | "high" | "medium" | "low";

export const TICKET_STATUSES: ReadonlyArray<{ id: TicketStatus; label: string }> = [
  { id: "new", label: "New" },
  { id: "open", label: "Open" },
  { id: "pending", label: "Pending" },
  { id: "solved", label: "Solved" },
];
export const TICKET_PRIORITIES: ReadonlyArray<{ id: TicketPriority; label: string }> = [
  { id: "urgent", label: "Urgent" },
  { id: "high", label: "High" },
  { id: "medium", label: "Medium" },
  { id: "low", label: "Low" },
];

export interface Ticket {
  id: string;
  subject: string;
  description?: string | null;
  category?: string | null;
  priority: string;
  status: string;
  assigneeRoleId?: string | null;
  assigneeRole?: { name?: string | null; description?: string | null } | null;
  attachments?: Array<{ fileId: string; name: string }> | null;
  createdAt: string;
}

/** The role's description, else its name. */
export const assignedTo = (t: Ticket) => t.assigneeRole?.description || t.assigneeRole?.name || "—";

/** A super-administrator, or a holder of the ticket's assignee role. */
export function canChangeStatus(t: Ticket, me: { isSuperAdmin?: boolean; roleIds?: readonly string[] } | null | undefined): boolean {
  if (!me) return false;
  if (me.isSuperAdmin) return true;
  return !!t.assigneeRoleId && (me.roleIds ?? []).includes(t.assigneeRoleId);
}

export interface TicketFilters {
  priority: string;
  status: string;
  period: Period;
}

export const filterTickets = (list: readonly Ticket[], f: TicketFilters, now: number) =>
  list.filter((t) => (!f.priority || t.priority === f.priority) && (!f.status || t.status === f.status) && inPeriod(t.createdAt, f.period, now));

export function ticketCounts(list: readonly Ticket[]): Record<TicketStatus, number> {
  const out: Record<TicketStatus, number> = { new: 0, open: 0, pending: 0, solved: 0 };
  for (const t of list) if (t.status in out) out[t.status as TicketStatus]++;
  return out;
}

/** Every cell quoted, LF between lines; a subject that reads as a formula is guarded by the writer. */
export const ticketsCsv = (list: readonly Ticket[]) =>
  toCsv(
    ["Subject", "Category", "Priority", "Status", "Assigned to", "Created"],
    list.map((t) => [t.subject, t.category ?? "", t.priority, t.status, assignedTo(t), t.createdAt]),
    { quoting: "always", eol: "\n" },
  );
