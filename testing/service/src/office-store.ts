// The office documents' state: documents, folders, templates and the collaboration tickets that
// admit a user to a document's room (the routes and the room server both read them).
import { seedOffice, seedTemplates, type DocRole, type Folder, type OfficeDoc, type OfficeTemplate } from "./office-seed.ts";

export interface Ticket {
  token: string;
  documentId: string;
  userId: string;
  role: DocRole;
  canWrite: boolean;
  expiresAt: number;
}
interface OfficeState {
  docs: Map<string, OfficeDoc>;
  folders: Map<string, Folder>;
  templates: OfficeTemplate[];
  tickets: Map<string, Ticket>;
  ticketTtlMs: number;
  ticketsIssued: number;
  nextAi: string | null;
}

function fresh(): OfficeState {
  return { ...seedOffice(), templates: seedTemplates(), tickets: new Map(), ticketTtlMs: 120_000, ticketsIssued: 0, nextAi: null };
}
let S = fresh();
export const officeState = () => S;
export function resetOfficeState(): void {
  S = fresh();
}

/** The ticket's holder when it is current and names this document, else null. */
export function checkTicket(token: string | null, documentId: string): Ticket | null {
  const t = token ? S.tickets.get(token) : undefined;
  if (!t || t.documentId !== documentId || t.expiresAt <= Date.now()) return null;
  return t;
}
