// The setup tabs' reads and writes. Keys begin with "email" and the kind and end with the
// organisation, as the mail view's own do.
import { useQuery, type QueryClient } from "@tanstack/react-query";
import { ApiError, apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";
import { useMainStore } from "@/store/main";
import { query } from "../rules";
import { shareRows } from "./rules";
import type {
  AdminMailbox,
  AuditRow,
  Connection,
  DeliveryRow,
  Detection,
  Domain,
  FilterRule,
  FrequentContact,
  Grant,
  MigrationJob,
  Overview,
  Provider,
  Signature,
  Storage,
} from "./types";

const seg = encodeURIComponent;
const quiet = { suppressErrorToast: true };
const useOrg = () => orgKey(useMainStore((s) => s.organisationId));

function useGet<T>(
  kind: readonly unknown[],
  path: string,
  opts: { enabled?: boolean; refetchInterval?: number; structuralSharing?: (old: unknown, next: unknown) => unknown } = {},
) {
  const O = useOrg();
  return useQuery({ queryKey: ["email", ...kind, O], queryFn: () => apiRequest<T>(path), meta: quiet, retry: false, ...opts });
}

export const useProviders = () => useGet<{ providers: Provider[] }>(["providers"], "/email/providers");
export const useConnections = () => useGet<Connection[]>(["connections"], "/email/connections");
export const useDomains = () => useGet<Domain[]>(["domains"], "/email/domains");
export const useMigrations = () => useGet<MigrationJob[]>(["migrations"], "/email/migrations", { refetchInterval: 15_000 });
export const useGrants = (mailboxId: string | undefined) =>
  useGet<Grant[]>(["grants", mailboxId], `/email/mailboxes/${seg(mailboxId ?? "")}/permissions`, { enabled: !!mailboxId });
export const useSignatures = (mailboxId: string | undefined) =>
  useGet<Signature[]>(["signatures", mailboxId], "/email/signatures" + query({ mailboxId }), { enabled: !!mailboxId });
export const useRules = (mailboxId: string | undefined) =>
  useGet<FilterRule[]>(["rules", mailboxId], "/email/rules" + query({ mailboxId }), { enabled: !!mailboxId });
export const useFrequentContacts = () => useGet<FrequentContact[]>(["contacts", "frequent"], "/email/contacts/frequent");
export const useAdminOverview = () => useGet<Overview>(["admin", "overview"], "/email/admin/overview");
export const useAdminMailboxes = () => useGet<AdminMailbox[]>(["admin", "mailboxes"], "/email/admin/mailboxes");
export const useAdminStorage = () => useGet<Storage>(["admin", "storage"], "/email/admin/storage");
// Long flat lists: compared row by row, cheaper than the generic deep comparison.
const rows = (old: unknown, next: unknown) => (Array.isArray(next) ? shareRows(old, next as object[]) : next);
export const useAdminDeliveries = () =>
  useGet<DeliveryRow[]>(["admin", "deliveries"], "/email/admin/deliveries", { refetchInterval: 20_000, structuralSharing: rows });
export const useAdminAudit = () => useGet<AuditRow[]>(["admin", "audit"], "/email/admin/audit", { structuralSharing: rows });

/** Refetches the named kinds (each for every mailbox and organisation). */
export const refresh = (qc: QueryClient, ...kinds: string[]) => Promise.all(kinds.map((k) => qc.invalidateQueries({ queryKey: ["email", k] })));

/** Whether the service refused the caller the right to read this. */
export const isRefused = (e: unknown) => e instanceof ApiError && e.status === 403;

/** The service's own words for a refused request (an IMAP server's answer, say). */
export const serviceText = (e: unknown) =>
  e instanceof ApiError && e.status < 500 && e.rawMessage ? e.rawMessage : e instanceof Error ? e.message : String(e);

const send = <T = unknown>(method: string, path: string, body?: unknown) => apiRequest<T>(path, body === undefined ? { method } : { method, body });

export const setup = {
  oauthStart: (provider: string, desktop: boolean) =>
    send<{ url: string }>("POST", `/email/providers/${seg(provider)}/connect`, desktop ? { client: "desktop" } : {}),
  confirm: (token: string) => send("POST", `/email/providers/connect/${seg(token)}/confirm`, {}),
  cancelPending: (token: string) => send("DELETE", `/email/providers/connect/${seg(token)}`),
  imapConnect: (body: { provider: string; emailAddress: string; password: string; imapHost: string; imapPort: number; smtpHost: string; smtpPort: number }) =>
    send("POST", "/email/providers/imap/connect", body),
  importEml: (mailboxId: string, fileId: string) => send("POST", "/email/import", { mailboxId, fileId }),
  testConnection: (id: string) => send("POST", `/email/connections/${seg(id)}/test`, {}),
  disconnect: (id: string) => send("DELETE", `/email/connections/${seg(id)}`),
  addDomain: (name: string) => send<Domain>("POST", "/email/domains", { name }),
  domainStep: (id: string, step: "verify" | "propose" | "reconcile") => send<Domain>("POST", `/email/domains/${seg(id)}/${step}`, {}),
  detect: (id: string) => send<Detection>("POST", `/email/domains/${seg(id)}/detect`, {}),
  apply: (id: string, recordId: string) => send("POST", `/email/domains/${seg(id)}/apply`, { recordIds: [recordId], confirmed: true }),
  createMigration: (provider: string, connectionId?: string) =>
    send<{ id: string }>("POST", "/email/migrations", connectionId ? { provider, connectionId } : { provider }),
  addSource: (id: string, sourceAddress: string, password: string) =>
    send("POST", `/email/migrations/${seg(id)}/mailboxes`, { mailboxes: [password ? { sourceAddress, password } : { sourceAddress }] }),
  mapSource: (id: string, sourceId: string, targetMailboxId: string) =>
    send("POST", `/email/migrations/${seg(id)}/mapping`, { migrationMailboxIds: [sourceId], targetMailboxId }),
  jobAction: (id: string, action: string) => send("POST", `/email/migrations/${seg(id)}/${action}`, {}),
  grant: (mailboxId: string, userId: string, level: string) => send("POST", `/email/mailboxes/${seg(mailboxId)}/permissions`, { userId, level }),
  revoke: (mailboxId: string, userId: string) => send("DELETE", `/email/mailboxes/${seg(mailboxId)}/permissions/${seg(userId)}`),
  addSignature: (mailboxId: string, name: string, bodyHtml: string, isDefault: boolean) =>
    send("POST", "/email/signatures" + query({ mailboxId }), { name, bodyHtml, isDefault }),
  deleteSignature: (id: string) => send("DELETE", `/email/signatures/${seg(id)}`),
  addRule: (mailboxId: string, body: unknown) => send("POST", "/email/rules" + query({ mailboxId }), body),
  toggleRule: (id: string, enabled: boolean) => send("PATCH", `/email/rules/${seg(id)}`, { enabled }),
  deleteRule: (id: string) => send("DELETE", `/email/rules/${seg(id)}`),
};
