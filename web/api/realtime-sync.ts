// Which cached data a realtime "sync" event makes stale, by the family of its tag.
export type QueryKeyPrefix = readonly unknown[];

export function syncKeys(tag: string, resourceId: string | null | undefined, organisationId: string | null): QueryKeyPrefix[] {
  const family = tag.split(".")[0];
  const O = organisationId ?? "none";
  switch (family) {
    case "hrms":
      return [["hrms"]];
    case "interview":
      return [["interview"]];
    case "file":
      return resourceId
        ? [
            ["files", O],
            ["file", resourceId],
          ]
        : [["files", O]];
    case "user":
      return [["me"], ["users"]];
    case "organisation":
      // A deleted organisation's own lists would only answer "Organisation not found.": the list of
      // organisations is what moves the app off it.
      if (tag === "organisation.deleted") return [["organisations"]];
      return [["organisations"], ["members", O], ["invitations", O], ["roles", O], ["workspaces", O], ["permissions", O], ["me-context"]];
    case "workspace":
      return [["workspaces", O]];
    case "client":
    case "guest":
      return [["clients", O]];
    case "ai":
      return [["ai-pending-actions"]];
    default:
      return [[family]];
  }
}
