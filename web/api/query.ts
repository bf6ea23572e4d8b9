// Cache keys shared by the areas and the shell.

/** Organisation part of a cache key. */
export const orgKey = (orgId: string | null | undefined) => orgId ?? "none";

export const queryKeys = {
  accessToken: ["access-token"] as const,
  storedSession: ["stored-session"] as const,
  organisations: ["organisations"] as const,
  me: ["me"] as const,
  meContext: (org: string | null) => ["me-context", orgKey(org)] as const,
  workspaces: (org: string | null) => ["workspaces", orgKey(org)] as const,
  members: (org: string | null) => ["members", orgKey(org)] as const,
  users: (ids: string[]) => ["users", [...ids].sort()] as const,
  // Lists the area pages cache; the shell reads them (search, details) without fetching.
  channels: (org: string | null) => ["channels", orgKey(org)] as const,
  projects: (org: string | null) => ["projects", orgKey(org)] as const,
  meetings: (org: string | null) => ["meetings", orgKey(org)] as const,
  files: (org: string | null) => ["files", orgKey(org)] as const,
  emailProvider: (org: string | null) => ["email-provider", orgKey(org)] as const,
  preferences: ["user-preferences"] as const,
  unreadCount: (org: string | null) => ["unread-count", orgKey(org)] as const,
  notificationCounts: (org: string | null) => ["notification-counts", orgKey(org)] as const,
};
