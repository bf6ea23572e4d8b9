// The integration and import calls of the service under their interface names, cached under
// ("hrms-integrations", …, organisation). Credentials pass straight into the call that sends them.
import type { QueryClient } from "@tanstack/react-query";
import { apiRequest, downloadBinary } from "@/api/client";
import { orgKey } from "@/api/query";
import { isNativeHost } from "@/native/ipc";
import type { MappingEntry } from "./fields";
import type { MigrationJob } from "./jobs";
import type { ImportResult, ImportRow } from "./quick-import";

const seg = encodeURIComponent;

export interface Capability {
  read: string;
  write: string;
  notes?: string;
}
export interface CatalogueEntry {
  provider: string;
  label: string;
  capabilities: { authMethods: string[]; modules: Record<string, Capability> };
}
export interface Integration {
  id: string;
  provider: string;
  label: string;
  status: string;
  accountLabel?: string | null;
  lastTestedAt?: string | null;
  lastTestError?: string | null;
  scopes?: string[];
  lastMigrationAt?: string | null;
  lastSyncAt?: string | null;
}
export interface MigrationItem {
  id: string;
  sourceKey: string;
  status: string;
  action?: string | null;
  error?: string | null;
}
export interface MappingTemplate {
  id: string;
  name: string;
  module: string;
  source: string;
  mapping: MappingEntry[];
}
export interface SyncConfiguration {
  module: string;
  enabled: boolean;
  direction: string;
  pollIntervalMinutes: number;
  fieldPolicies: Record<string, unknown>;
  lastError?: string | null;
  lastRunAt?: string | null;
  health?: { scanned: number; applied: number; conflicts: number };
}
export interface SyncConflict {
  id: string;
  module: string;
  externalId?: string | null;
  createdAt: string;
}

export interface ConnectBody {
  provider: string;
  authMethod: string;
  baseUrl?: string;
  apiKey?: string;
  clientId?: string;
  clientSecret?: string;
  accountLabel?: string;
}

const post = <T = unknown>(path: string, body?: unknown) => apiRequest<T>(path, { method: "POST", ...(body === undefined ? {} : { body }) });
const noBlanks = <T extends object>(b: T) => Object.fromEntries(Object.entries(b).filter(([, v]) => v !== undefined && v !== "")) as T;

export const importEmployees = (body: { rows: ImportRow[]; invite: boolean; suppressLifecycleAutomation: boolean }) =>
  post<ImportResult>("/hrms/employees/import", body);
export const hrmsIntegrationCatalog = () => apiRequest<CatalogueEntry[]>("/hrms/integrations/catalog");
export const hrmsListIntegrations = () => apiRequest<Integration[]>("/hrms/integrations");
export const hrmsConnectIntegration = (body: ConnectBody) => post("/hrms/integrations", noBlanks(body));
export const hrmsBeginOAuth = (provider: string, accountsDomain: string) =>
  post<{ url: string }>(`/hrms/integrations/${seg(provider)}/oauth-begin`, { accountsDomain, ...(isNativeHost() ? { client: "desktop" } : {}) });
export const hrmsTestIntegration = (id: string) => post<{ ok: boolean; error?: string | null }>(`/hrms/integrations/${seg(id)}/test`);
export const hrmsDisconnectIntegration = (id: string) => apiRequest(`/hrms/integrations/${seg(id)}`, { method: "DELETE" });
export const hrmsListMappings = (module: string) => apiRequest<MappingTemplate[]>(`/hrms/integrations/mappings?module=${seg(module)}`);
export const hrmsSaveMapping = (body: { name: string; module: string; source: string; mapping: MappingEntry[] }) => post("/hrms/integrations/mappings", body);
export const hrmsListMigrationJobs = () => apiRequest<MigrationJob[]>("/hrms/integrations/migrations");
export const hrmsCreateMigrationJob = (body: {
  source: string;
  module: string;
  integrationId?: string;
  sourceFileId?: string;
  mapping: MappingEntry[];
  dryRun: boolean;
}) => post<MigrationJob>("/hrms/integrations/migrations", { direction: "import", target: "corvanta", ...body });
export const hrmsPreviewMigration = (id: string) => post<{ stats: Record<string, number> }>(`/hrms/integrations/migrations/${seg(id)}/preview`);
export const hrmsConfirmMigration = (id: string) => post(`/hrms/integrations/migrations/${seg(id)}/confirm`);
export const hrmsCancelMigration = (id: string) => post(`/hrms/integrations/migrations/${seg(id)}/cancel`);
export const hrmsRollbackPreview = (id: string) => post<{ plan: Array<{ action: string }> }>(`/hrms/integrations/migrations/${seg(id)}/rollback-preview`);
export const hrmsRollback = (id: string) => post(`/hrms/integrations/migrations/${seg(id)}/rollback`);
export const hrmsMigrationItems = (id: string, status: string | null, skip = 0) => {
  const q = new URLSearchParams();
  if (status) q.set("status", status);
  if (skip) q.set("skip", String(skip));
  const s = q.toString();
  return apiRequest<MigrationItem[]>(`/hrms/integrations/migrations/${seg(id)}/items${s ? `?${s}` : ""}`);
};
export const hrmsDownloadMigrationReport = (id: string) =>
  downloadBinary(`/hrms/integrations/migrations/${seg(id)}/report`, "Migration report", { Accept: "text/csv" });
export const hrmsExportEmployeesCsv = () =>
  downloadBinary("/hrms/integrations/migrations/export/employees?format=csv", "Employee export", { Accept: "text/csv" });
export const hrmsSyncConfigurations = (integrationId: string) =>
  apiRequest<SyncConfiguration[]>(`/hrms/integrations/sync/configurations/${seg(integrationId)}`);
export const hrmsUpsertSyncConfiguration = (integrationId: string, body: Omit<SyncConfiguration, "lastError" | "lastRunAt" | "health">) =>
  post(`/hrms/integrations/sync/configurations/${seg(integrationId)}`, body);
export const hrmsSyncConflicts = () => apiRequest<SyncConflict[]>("/hrms/integrations/sync/conflicts?status=pending");
export const hrmsResolveSyncConflict = (id: string, resolution: string) => post(`/hrms/integrations/sync/conflicts/${seg(id)}/resolve`, { resolution });

export const intKeys = {
  all: (org: string | null) => ["hrms-integrations", orgKey(org)] as const,
  catalog: (org: string | null) => ["hrms-integrations", orgKey(org), "catalog"] as const,
  list: (org: string | null) => ["hrms-integrations", orgKey(org), "list"] as const,
  jobs: (org: string | null) => ["hrms-integrations", orgKey(org), "jobs"] as const,
  items: (org: string | null, id: string, status: string | null) => ["hrms-integrations", orgKey(org), "items", id, { status }] as const,
  mappings: (org: string | null, module: string) => ["hrms-integrations", orgKey(org), "mappings", module] as const,
  sync: (org: string | null, id: string) => ["hrms-integrations", orgKey(org), "sync", id] as const,
  conflicts: (org: string | null) => ["hrms-integrations", orgKey(org), "conflicts"] as const,
};

/** After any action every "hrms-integrations" query of the organisation is read again. */
export const refreshIntegrations = (qc: QueryClient, org: string | null) => qc.invalidateQueries({ queryKey: intKeys.all(org) });
