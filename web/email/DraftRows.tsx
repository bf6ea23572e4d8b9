// The Drafts and Scheduled folders: one row per saved draft; a click opens it in a compose window.
import { formatDateTime } from "@/ui/dates";
import { useDraftRows } from "./api";
import { draftRecipients } from "./rules";
import type { ComposeSeed } from "./types";

export function DraftRows({ folder, mailboxId, onOpen }: { folder: "drafts" | "scheduled"; mailboxId: string | undefined; onOpen(seed: ComposeSeed): void }) {
  const rows = useDraftRows(folder, mailboxId);
  if (rows.isLoading) return <p className="p-4 text-sm text-text-muted">Loading mail…</p>;
  if (rows.isError)
    return (
      <p role="alert" className="p-4 text-sm text-red-500">
        Couldn't load mail — check the mailbox connection.
      </p>
    );
  const list = rows.data ?? [];
  if (!list.length) return <p className="p-4 text-sm text-text-muted">{`No ${folder} yet.`}</p>;
  return (
    <ul data-testid="draft-rows" className="min-h-0 flex-1 overflow-auto">
      {list.map((d) => (
        <li key={d.id}>
          <button
            type="button"
            data-testid="draft-row"
            className="flex w-full items-center gap-3 border-b border-border px-3 py-2 text-left text-sm hover:bg-surface-elevated"
            onClick={() => onOpen({ draftId: d.id })}
          >
            <span className="w-20 shrink-0 text-xs font-semibold text-red-500">{d.scheduledAt ? "Scheduled" : "Draft"}</span>
            <span className="w-48 shrink-0 truncate">{draftRecipients(d.to ?? [])}</span>
            <span className="min-w-0 flex-1 truncate">{d.subject || "(no subject)"}</span>
            <span className="shrink-0 text-xs text-text-muted">{d.scheduledAt ? "Sends " + formatDateTime(d.scheduledAt) : formatDateTime(d.updatedAt)}</span>
          </button>
        </li>
      ))}
    </ul>
  );
}
