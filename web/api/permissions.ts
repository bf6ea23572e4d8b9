// Permission matching over the member context. All functions are pure.

export interface DataScope {
  module: string;
  scope: string;
  scopeValue?: string | null;
}

export interface AiPolicy {
  aiEnabled?: boolean;
  externalProcessingAllowed?: boolean;
  codeAssistant?: boolean;
  meetingSummaries?: boolean;
  meetingTranscription?: boolean;
  recruitmentAi?: boolean;
  workspaceAi?: boolean;
}

export interface MemberContext {
  id: string;
  organisationId: string;
  permissions: string[];
  dataScopes: DataScope[];
  isSuperAdmin: boolean;
  roleName: string;
  roleCategory: string;
  aiPolicy?: AiPolicy | null;
  isPlatformOrganisation?: boolean;
  /** The ids of the member's roles. */
  roleIds?: string[];
}

export interface ScopeContext {
  resourceOrganisationId?: string;
  actorIds?: readonly string[];
  teamMemberIds?: readonly string[];
  resourceDepartmentId?: string;
  departmentMemberIds?: readonly string[];
}

export const ADMIN_MANAGED_ROLE_CATEGORIES = ["administrative", "managerial"] as const;
export const RESTRICTED_ROLE_CATEGORIES = ["candidate", "guest", "external"] as const;

export function isRestrictedCategory(category: string | null | undefined): boolean {
  return (RESTRICTED_ROLE_CATEGORIES as readonly string[]).includes(category ?? "");
}

/** Whether one granted string covers one wanted string. */
export function permissionMatches(granted: string, wanted: string): boolean {
  if (granted === "*" || granted === wanted) return true;
  const g = granted.split(".");
  const w = wanted.split(".");
  if (g.length > w.length) return false;
  if (g.length < w.length && g[g.length - 1] !== "*") return false;
  return g.every((seg, i) => seg === "*" || seg === w[i]);
}

export function hasPermission(m: MemberContext | null | undefined, wanted: string): boolean {
  if (!m) return false;
  return m.permissions.some((g) => permissionMatches(g, wanted));
}

/**
 * The looser test the mail, social and growth areas use: "*", the exact string, or a grant ending in
 * ".*" whose text before the "*" begins the wanted string ("email.*" covers "email.domain.view").
 */
export function hasAreaPermission(m: MemberContext | null | undefined, wanted: string): boolean {
  if (!m) return false;
  return m.permissions.some((g) => g === "*" || g === wanted || (g.endsWith(".*") && wanted.startsWith(g.slice(0, -1))));
}

const moduleOf = (permission: string) => permission.split(".")[0] ?? "";

export function scopesFor(m: MemberContext | null | undefined, module: string): DataScope[] {
  if (!m) return [];
  return (m.dataScopes ?? []).filter((s) => s.module === "*" || s.module === module);
}

const shares = (a: readonly string[] | undefined, b: readonly string[] | undefined) => !!a && !!b && a.some((x) => b.includes(x));

export function can(m: MemberContext | null | undefined, wanted: string, ctx?: ScopeContext): boolean {
  if (!m) return false;
  if (m.isSuperAdmin) return true;
  if (ctx && ctx.resourceOrganisationId !== undefined && ctx.resourceOrganisationId !== m.organisationId) return false;
  const p = hasPermission(m, wanted);
  const applying = scopesFor(m, moduleOf(wanted));
  if (applying.some((s) => s.scope === "organisation")) return true;
  if (!ctx) return p;
  if (p && (m.dataScopes ?? []).length === 0) return true;
  if (applying.length === 0) return p;
  const actors = ctx.actorIds ?? [];
  return applying.some((s) => {
    switch (s.scope) {
      case "organisation":
        return true;
      case "own":
      case "assigned":
        return actors.includes(m.id);
      case "team":
        return shares(ctx.teamMemberIds, actors);
      case "department":
        return (s.scopeValue != null && s.scopeValue === ctx.resourceDepartmentId) || shares(ctx.departmentMemberIds, actors);
      default:
        return false;
    }
  });
}

export function canAny(m: MemberContext | null | undefined, wanted: string[]): boolean {
  return wanted.some((w) => can(m, w));
}

export function hasPermissionPrefix(m: MemberContext | null | undefined, prefix: string): boolean {
  if (!m) return false;
  if (m.permissions.some((g) => g.startsWith(prefix))) return true;
  if (m.permissions.includes("*")) return true;
  const segments = prefix.replace(/\.$/, "").split(".");
  for (let k = segments.length; k >= 1; k--) {
    if (m.permissions.includes(segments.slice(0, k).join(".") + ".*")) return true;
  }
  return false;
}

export type AiFeature = "codeAssistant" | "meetingSummaries" | "meetingTranscription" | "recruitmentAi" | "workspaceAi";

export function aiAllowed(m: MemberContext | null | undefined, feature: AiFeature): boolean {
  const p = m?.aiPolicy;
  if (!p) return true;
  return p.aiEnabled !== false && p.externalProcessingAllowed !== false && p[feature] !== false;
}
