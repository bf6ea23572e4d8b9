// Which organisation files the task sheet offers under "App files", and their size text.
export interface OrgFile {
  id: string;
  originalName: string;
  size: number;
  status?: string | null;
  resourceType?: string | null;
  resourceId?: string | null;
}

const UNFINISHED = new Set(["pending", "failed", "quarantined"]);
/** Resource types whose files stay with their owner and are never offered. */
const PRIVATE_TYPES = new Set(["channel", "task", "meeting", "canvas", "avatar", "preboarding", "qa-bug"]);

export function appFiles<T extends OrgFile>(files: readonly T[], projectId: string, attached: ReadonlySet<string>): T[] {
  return files.filter(
    (f) =>
      !attached.has(f.id) &&
      !UNFINISHED.has(f.status ?? "") &&
      (!f.resourceType || (f.resourceType === "project" && f.resourceId === projectId) || !PRIVATE_TYPES.has(f.resourceType)),
  );
}

export const kbText = (bytes: number) => `${Math.max(1, Math.round(bytes / 1024))} KB`;
