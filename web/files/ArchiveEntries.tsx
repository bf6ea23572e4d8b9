// The entry list of an archive, with how many more the archive holds.
import type { StoredFile } from "./api";

export function archiveMoreText(shown: number, count: number | null | undefined): string | null {
  return count && count > shown ? `…and ${count - shown} more` : null;
}

export function ArchiveEntries({ file }: { file: StoredFile }) {
  const entries = file.metadata?.archiveEntries ?? [];
  const more = archiveMoreText(entries.length, file.metadata?.archiveEntryCount);
  return (
    <div data-testid="archive-entries" className="p-4 text-sm">
      <ul className="flex flex-col gap-1 font-mono text-xs">
        {entries.map((e, i) => (
          <li key={i}>{e}</li>
        ))}
      </ul>
      {more ? <p className="mt-2 text-xs text-text-muted">{more}</p> : null}
    </div>
  );
}
