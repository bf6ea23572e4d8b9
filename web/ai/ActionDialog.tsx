// Review, edit, confirm or decline what the assistant proposes. Opened through the main store's
// `aiActionsOpen`; shows the first pending action of the filter's type (or the first of all).
import { useEffect, useRef, useState } from "react";
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { queryKeys } from "@/api/query";
import { getOrganisations } from "@/api/orgs";
import { getUsers } from "@/api/users";
import { useMainStore } from "@/store/main";
import { Dialog } from "@/ui/dialog";
import { Button } from "@/ui/button";
import { PENDING_KEY, usePendingActions, type PendingAction } from "@/desktop/ai-pending";
import { confirmEdits, spaced } from "./rules";
import { formatDateTime } from "@/ui/dates";

interface Draft {
  to?: string;
  subject?: string;
  summary?: string;
}

const titleOf = (a: PendingAction) => a.payload?.title || (a.actionType === "create_task" ? "Untitled task" : "Meeting summary email");
const subjectOf = (a: PendingAction) => a.payload?.subject || `Minutes of Meeting (MOM) - ${a.payload?.title || "Meeting"}`;

export default function ActionDialog() {
  const open = useMainStore((s) => s.aiActionsOpen);
  const filter = useMainStore((s) => s.pendingActionFilter);
  const O = useMainStore((s) => s.organisationId);
  const qc = useQueryClient();
  const pending = usePendingActions();
  // Edits kept per action while the dialog lives.
  const drafts = useRef(new Map<string, Draft>());
  const [, rerender] = useState(0);
  const list = pending.data ?? [];
  const action = filter ? list.find((a) => a.actionType === filter) : list[0];

  useEffect(() => {
    if (open && pending.isSuccess && list.length === 0) useMainStore.getState().setAiActionsOpen(false);
  }, [open, pending.isSuccess, list.length]);

  const orgs = useQuery({ queryKey: queryKeys.organisations, queryFn: getOrganisations, staleTime: 60_000, enabled: open });
  const ids = action?.payload?.participantIds ?? [];
  const users = useQuery({ queryKey: queryKeys.users(ids), queryFn: () => getUsers(ids), enabled: open && ids.length > 0, meta: { suppressErrorToast: true } });
  const participants = ids.map((id) => (users.data ?? []).find((u) => u.id === id)).filter((u): u is NonNullable<typeof u> => !!u);

  const done = () => void qc.invalidateQueries({ queryKey: PENDING_KEY });
  const confirm = useMutation({
    mutationFn: (a: PendingAction) => {
      let body: Record<string, unknown> = {};
      if (a.actionType === "send_meeting_summary_email") {
        const d = drafts.current.get(a.id) ?? {};
        const original = subjectOf(a);
        body = {
          edits: confirmEdits({
            participants,
            to: d.to ?? null,
            summary: d.summary ?? a.payload?.summary ?? "",
            subject: d.subject ?? original,
            originalSubject: original,
          }),
        };
      }
      return apiRequest(`/ai/actions/${encodeURIComponent(a.id)}/confirm`, { method: "POST", body });
    },
    onSuccess: done,
  });
  const decline = useMutation({
    mutationFn: (a: PendingAction) => apiRequest(`/ai/actions/${encodeURIComponent(a.id)}/decline`, { method: "POST" }),
    onSuccess: done,
  });

  const setDraft = (a: PendingAction, patch: Draft) => {
    drafts.current.set(a.id, { ...(drafts.current.get(a.id) ?? {}), ...patch });
    rerender((n) => n + 1);
  };
  const draft = action ? (drafts.current.get(action.id) ?? {}) : {};
  const label = (u: { firstName?: string | null; lastName?: string | null; email: string }) => {
    const n = [u.firstName ?? "", u.lastName ?? ""].join(" ").trim();
    return n ? `${n} <${u.email}>` : u.email;
  };
  const to = draft.to ?? participants[0]?.id ?? "";

  return (
    <Dialog
      open={open}
      onOpenChange={(o) => useMainStore.getState().setAiActionsOpen(o)}
      title={filter ? spaced(filter) : "Confirm AI action"}
      description="Review and edit before the assistant creates or sends anything."
      className="w-[min(92vw,40rem)]"
    >
      <div data-testid="ai-action-dialog" className="space-y-3 text-sm">
        {filter ? (
          <Button size="sm" variant="ghost" onClick={() => useMainStore.getState().setPendingActionFilter(null)}>
            Show all
          </Button>
        ) : null}
        {!action ? (
          <p>{filter ? `No pending ${spaced(filter)} actions.` : "No pending actions."}</p>
        ) : (
          <>
            <div>
              <p className="text-xs uppercase text-text-muted">
                {spaced(action.actionType)} · {formatDateTime(action.createdAt)}
              </p>
              <p className="font-medium" data-testid="ai-action-title">
                {titleOf(action)}
              </p>
              {action.actionType === "create_task" && action.payload?.description ? (
                <p className="whitespace-pre-wrap text-text-muted">{action.payload.description}</p>
              ) : null}
            </div>
            {action.actionType === "send_meeting_summary_email" ? (
              <fieldset className="space-y-2 rounded-md border border-border p-3">
                <legend className="px-1 text-xs font-semibold">Email preview</legend>
                <p>
                  <span className="text-text-muted">From</span> {(orgs.data ?? []).find((o) => o.id === O)?.name ?? "Organisation"}
                </p>
                <label className="block">
                  <span className="text-text-muted">To</span>{" "}
                  {participants.length ? (
                    <select
                      aria-label="To"
                      value={to}
                      onChange={(e) => setDraft(action, { to: e.target.value })}
                      className="rounded border border-border bg-surface px-2 py-1"
                    >
                      {participants.map((p) => (
                        <option key={p.id} value={p.id}>
                          {label(p)}
                        </option>
                      ))}
                    </select>
                  ) : (
                    "No recipients"
                  )}
                </label>
                <p>
                  <span className="text-text-muted">CC</span>{" "}
                  {participants
                    .filter((p) => p.id !== to)
                    .map(label)
                    .join(", ")}
                </p>
                <p>
                  <span className="text-text-muted">Guests</span>{" "}
                  {(action.payload?.guests ?? [])
                    .filter((g) => g.email)
                    .map((g) => `${g.name || "Guest"} <${g.email}>`)
                    .join(", ")}
                </p>
                <label className="block">
                  <span className="text-text-muted">Subject</span>
                  <input
                    aria-label="Subject"
                    value={draft.subject ?? subjectOf(action)}
                    onChange={(e) => setDraft(action, { subject: e.target.value })}
                    className="mt-1 w-full rounded border border-border bg-surface px-2 py-1"
                  />
                </label>
                <label className="block">
                  <span className="text-text-muted">Body</span>
                  <textarea
                    aria-label="Body"
                    rows={5}
                    value={draft.summary ?? action.payload?.summary ?? ""}
                    onChange={(e) => setDraft(action, { summary: e.target.value })}
                    className="mt-1 w-full rounded border border-border bg-surface px-2 py-1"
                  />
                </label>
              </fieldset>
            ) : null}
            <div className="flex justify-end gap-2">
              <Button variant="secondary" disabled={decline.isPending} onClick={() => decline.mutate(action)}>
                Decline
              </Button>
              <Button disabled={confirm.isPending} onClick={() => confirm.mutate(action)}>
                {confirm.isPending ? "Confirming…" : "Confirm"}
              </Button>
            </div>
          </>
        )}
      </div>
    </Dialog>
  );
}
