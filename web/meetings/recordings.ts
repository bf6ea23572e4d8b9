// The recordings tab's groups: files by meeting, each group's files and the groups newest first.
export interface GroupedFile {
  createdAt: string;
  resourceId: string | null;
}

export function groupRecordings<F extends GroupedFile>(files: F[]): Array<{ meetingId: string; files: F[] }> {
  const groups = new Map<string, F[]>();
  for (const f of [...files].sort((a, b) => Date.parse(b.createdAt) - Date.parse(a.createdAt))) {
    const k = f.resourceId ?? "";
    groups.set(k, [...(groups.get(k) ?? []), f]);
  }
  return [...groups].map(([meetingId, list]) => ({ meetingId, files: list }));
}
