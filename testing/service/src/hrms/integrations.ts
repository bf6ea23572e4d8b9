// Connections to outside HR systems: the provider catalogue, connecting (credentials kept in the
// double's memory only, never answered), the connectivity test whose outcome a control sets, OAuth's
// consent address, disconnecting, the opt-in sync configurations and the seeded sync conflicts.
import type { Ctx } from "../context.ts";
import { newId, now } from "../store.ts";
import { IDS } from "../seed.ts";
import { hrCaller } from "./access.ts";
import { hrChanged } from "./events.ts";
import { invalid, text } from "./lifecycle.ts";

type Method = "oauth2" | "client_credentials" | "api_key" | "file";
interface ModuleCapability {
  read: string;
  write: string;
  notes: string;
}
export interface CatalogueEntry {
  provider: string;
  label: string;
  capabilities: { authMethods: Method[]; modules: Record<string, ModuleCapability> };
}

const api = (write: boolean, notes: string): ModuleCapability => ({ read: "api", write: write ? "write" : "none", notes });
const file = (notes: string): ModuleCapability => ({ read: "file", write: "file", notes });

/** One provider per connection method, and one that only exports files. */
export const CATALOGUE: CatalogueEntry[] = [
  {
    provider: "zoho_people",
    label: "Zoho People",
    capabilities: {
      authMethods: ["oauth2"],
      modules: {
        employees: api(true, "Employee forms, including custom fields"),
        departments: api(false, "Department form"),
        leave: api(false, "Approved leave records"),
      },
    },
  },
  {
    provider: "hrone",
    label: "HROne",
    capabilities: {
      authMethods: ["client_credentials"],
      modules: { employees: api(false, "Employee master"), attendance: api(false, "Daily punches") },
    },
  },
  {
    provider: "keka",
    label: "Keka",
    capabilities: {
      authMethods: ["api_key"],
      modules: { employees: api(true, "Employee directory"), leave_balances: api(false, "Leave balances per plan") },
    },
  },
  {
    provider: "greythr",
    label: "greytHR",
    capabilities: {
      authMethods: ["file"],
      modules: { employees: file("Employee export (XLSX)"), attendance: file("Muster roll export") },
    },
  },
];

export interface Integration {
  id: string;
  organisationId: string;
  provider: string;
  label: string;
  authMethod: Method;
  status: "connected" | "error" | "disconnected" | "pending";
  accountLabel: string | null;
  lastTestedAt: string | null;
  lastTestError: string | null;
  scopes: string[];
  lastMigrationAt: string | null;
  lastSyncAt: string | null;
  createdAt: string;
}

interface SyncConfiguration {
  module: string;
  enabled: boolean;
  direction: "inbound";
  pollIntervalMinutes: number;
  fieldPolicies: Record<string, unknown>;
  lastError: string | null;
  lastRunAt: string | null;
  health: { scanned: number; applied: number; conflicts: number };
}

interface SyncConflict {
  id: string;
  organisationId: string;
  integrationId: string | null;
  module: string;
  externalId: string | null;
  createdAt: string;
  status: "pending" | "resolved_remote" | "resolved_local" | "dismissed";
}

interface State {
  integrations: Integration[];
  /** Stored credentials by integration id: memory only, never part of a reply or the request log. */
  credentials: Map<string, Record<string, string>>;
  sync: Map<string, SyncConfiguration[]>;
  conflicts: SyncConflict[];
  /** What the next connectivity test answers. */
  test: { ok: boolean; error: string | null };
}

export function integrationState(ctx: Ctx): State {
  let s = ctx.store.ext.get("hrms-integrations") as State | undefined;
  if (!s) {
    const at = new Date(Date.now() - 3 * 86_400_000).toISOString();
    const conflict = (id: string, externalId: string | null): SyncConflict => ({
      id,
      organisationId: IDS.orgMain,
      integrationId: null,
      module: "employees",
      externalId,
      createdAt: at,
      status: "pending",
    });
    s = {
      integrations: [],
      credentials: new Map(),
      sync: new Map(),
      conflicts: [conflict("sc-1", "ZP-1042"), conflict("sc-2", null)],
      test: { ok: true, error: null },
    };
    ctx.store.ext.set("hrms-integrations", s);
  }
  return s;
}

/** The caller's organisation's integration of that id. */
export const integrationOf = (ctx: Ctx, orgId: string, id: unknown) =>
  integrationState(ctx).integrations.find((x) => x.id === id && x.organisationId === orgId);

const str = (v: unknown) => (typeof v === "string" && v.trim() ? v.trim() : undefined);

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const S = () => integrationState(ctx);
  const VIEW = "hrms.integration.view";
  const MANAGE = "hrms.integration.manage";

  r.get("/hrms/integrations/catalog", (req, res) => {
    if (hrCaller(ctx, req, res, VIEW)) res.json(CATALOGUE);
  });

  r.get("/hrms/integrations", (req, res) => {
    const c = hrCaller(ctx, req, res, VIEW);
    if (c) res.json(S().integrations.filter((x) => x.organisationId === c.orgId));
  });

  r.post("/hrms/integrations", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.integration.credentials");
    if (!c) return;
    const b = req.body ?? {};
    const entry = CATALOGUE.find((x) => x.provider === b.provider);
    if (!entry) return invalid(res, "Unknown provider");
    const method = b.authMethod as Method;
    if (!entry.capabilities.authMethods.includes(method) || method === "file" || method === "oauth2")
      return invalid(res, `${entry.label} does not connect with ${String(b.authMethod)}`);
    const creds: Record<string, string> = {};
    for (const k of ["baseUrl", "apiKey", "clientId", "clientSecret"]) {
      const v = str(b[k]);
      if (v) creds[k] = v;
    }
    if (!creds.baseUrl) return invalid(res, "baseUrl should not be empty");
    if (method === "api_key" && !creds.apiKey) return invalid(res, "apiKey should not be empty");
    if (method === "client_credentials" && !(creds.clientId && creds.clientSecret)) return invalid(res, "clientId and clientSecret should not be empty");
    const x = upsert(ctx, c.orgId, entry, method, text(b.accountLabel) ?? creds.baseUrl);
    S().credentials.set(x.id, creds);
    hrChanged(ctx, c.orgId, "integration.connected", x.id);
    res.json(x, 201);
  });

  // The consent address: a page of the double that names the chosen regional sign-in host.
  r.post("/hrms/integrations/:provider/oauth-begin", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.integration.credentials");
    if (!c) return;
    const entry = CATALOGUE.find((x) => x.provider === req.params.provider);
    if (!entry?.capabilities.authMethods.includes("oauth2")) return invalid(res, "This provider has no OAuth connection");
    const domain = str(req.body?.accountsDomain);
    if (!domain) return invalid(res, "accountsDomain should not be empty");
    const q = new URLSearchParams({ accountsDomain: domain, client: str(req.body?.client) ?? "web", state: newId() });
    res.json({ url: `${ctx.origin()}/__oauth/hrms/${encodeURIComponent(entry.provider)}/consent?${q}` });
  });

  r.get("/__oauth/hrms/:provider/consent", (req, res) => {
    const domain = (req.query.get("accountsDomain") ?? "").replace(/[<>&"]/g, "");
    res.send(`<!doctype html><title>Consent</title><p>Sign in at ${domain}</p>`, "text/html");
  });

  r.post("/hrms/integrations/:id/test", (req, res) => {
    const c = hrCaller(ctx, req, res, MANAGE);
    if (!c) return;
    const x = integrationOf(ctx, c.orgId, req.params.id);
    if (!x || x.status === "disconnected") return res.error(404, "Integration not found", "NOT_FOUND");
    const t = S().test;
    x.lastTestedAt = now();
    x.lastTestError = t.ok ? null : (t.error ?? "Provider rejected the credentials");
    x.status = t.ok ? "connected" : "error";
    x.scopes = t.ok ? Object.keys(CATALOGUE.find((e) => e.provider === x.provider)!.capabilities.modules).map((m) => `${m}.read`) : [];
    hrChanged(ctx, c.orgId, "integration.tested", x.id);
    res.json({ ok: t.ok, error: x.lastTestError });
  });

  r.delete("/hrms/integrations/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, MANAGE);
    if (!c) return;
    const x = integrationOf(ctx, c.orgId, req.params.id);
    if (!x) return res.error(404, "Integration not found", "NOT_FOUND");
    x.status = "disconnected";
    x.scopes = [];
    S().credentials.delete(x.id);
    for (const cfg of S().sync.get(x.id) ?? []) cfg.enabled = false;
    hrChanged(ctx, c.orgId, "integration.disconnected", x.id);
    res.empty(204);
  });

  r.get("/hrms/integrations/sync/configurations/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, VIEW);
    if (!c) return;
    if (!integrationOf(ctx, c.orgId, req.params.id)) return res.error(404, "Integration not found", "NOT_FOUND");
    res.json(S().sync.get(req.params.id!) ?? []);
  });

  r.post("/hrms/integrations/sync/configurations/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.sync.manage");
    if (!c) return;
    const x = integrationOf(ctx, c.orgId, req.params.id);
    if (!x) return res.error(404, "Integration not found", "NOT_FOUND");
    const b = req.body ?? {};
    if (typeof b.enabled !== "boolean") return invalid(res, "enabled must be a boolean");
    if (b.enabled && x.status !== "connected") return res.error(409, "Connect and pass a connectivity test before enabling sync", "CONFLICT");
    if (b.direction !== "inbound") return invalid(res, "direction must be inbound");
    const minutes = Number.isInteger(b.pollIntervalMinutes) && b.pollIntervalMinutes >= 5 ? (b.pollIntervalMinutes as number) : 60;
    const list = S().sync.get(x.id) ?? [];
    let cfg = list.find((k) => k.module === b.module);
    if (!cfg) {
      if (typeof b.module !== "string" || !b.module) return invalid(res, "module should not be empty");
      cfg = {
        module: b.module,
        enabled: false,
        direction: "inbound",
        pollIntervalMinutes: 60,
        fieldPolicies: {},
        lastError: null,
        lastRunAt: null,
        health: { scanned: 0, applied: 0, conflicts: 0 },
      };
      list.push(cfg);
      S().sync.set(x.id, list);
    }
    cfg.enabled = b.enabled;
    cfg.pollIntervalMinutes = minutes;
    if (b.fieldPolicies && typeof b.fieldPolicies === "object") cfg.fieldPolicies = b.fieldPolicies as Record<string, unknown>;
    if (cfg.enabled) {
      // The first run happens at once: the provider's records read, none new.
      cfg.lastRunAt = now();
      cfg.health = { scanned: 3, applied: 0, conflicts: S().conflicts.filter((k) => k.organisationId === c.orgId && k.status === "pending").length };
      x.lastSyncAt = cfg.lastRunAt;
    }
    hrChanged(ctx, c.orgId, "integration.sync", x.id);
    res.json(cfg);
  });

  r.get("/hrms/integrations/sync/conflicts", (req, res) => {
    const c = hrCaller(ctx, req, res, VIEW);
    if (!c) return;
    const status = req.query.get("status") || "pending";
    const integrationId = req.query.get("integrationId");
    res.json(S().conflicts.filter((k) => k.organisationId === c.orgId && k.status === status && (!integrationId || k.integrationId === integrationId)));
  });

  r.post("/hrms/integrations/sync/conflicts/:id/resolve", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.sync.manage");
    if (!c) return;
    const k = S().conflicts.find((x) => x.id === req.params.id && x.organisationId === c.orgId);
    if (!k) return res.error(404, "Conflict not found", "NOT_FOUND");
    const resolution = req.body?.resolution;
    if (!["resolved_remote", "resolved_local", "dismissed"].includes(resolution))
      return invalid(res, "resolution must be resolved_remote, resolved_local or dismissed");
    if (k.status !== "pending") return res.error(409, "This conflict is already resolved", "CONFLICT");
    k.status = resolution;
    hrChanged(ctx, c.orgId, "integration.conflict", k.id);
    res.json(k);
  });

  // The next connectivity test's outcome.
  r.post("/__control/hrms/integrations/test", (req, res) => {
    const ok = req.body?.ok !== false;
    S().test = { ok, error: ok ? null : (str(req.body?.error) ?? null) };
    res.json(S().test);
  });
}

function upsert(ctx: Ctx, orgId: string, entry: CatalogueEntry, method: Method, accountLabel: string): Integration {
  const s = integrationState(ctx);
  let x = s.integrations.find((i) => i.organisationId === orgId && i.provider === entry.provider);
  if (!x) {
    x = {
      id: newId(),
      organisationId: orgId,
      provider: entry.provider,
      label: entry.label,
      authMethod: method,
      status: "pending",
      accountLabel,
      lastTestedAt: null,
      lastTestError: null,
      scopes: [],
      lastMigrationAt: null,
      lastSyncAt: null,
      createdAt: now(),
    };
    s.integrations.push(x);
  }
  // Connected only after a passing test, as a reconnect's old test no longer speaks for new credentials.
  Object.assign(x, { authMethod: method, status: "pending", accountLabel, lastTestError: null, scopes: [] });
  return x;
}
