// A case's side panel: Details (with the expected resolution), Comments, Activity and Attachments;
// managers edit the triage status, assign, resolve (a warning when the outcome is one) and close.
import { useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Button } from "@/ui/button";
import { askConfirm } from "@/ui/confirm";
import { formatDate, formatDateTime } from "@/ui/dates";
import { getEmployees, hrKeys, STALE_MS } from "../kit/api";
import { fullName } from "../kit/records";
import { useOrg } from "../kit/time-api";
import { ActionAlert, Choice, SectionTabs, SidePanel, StatusBadge, useActionError } from "../kit/ui";
import { assignHrCase, closeHrCase, commentHrCase, refreshCases, resolveHrCase, updateHrCaseStatus } from "./api";
import {
  caseActivity,
  commentAuthor,
  department,
  expectedResolution,
  OUTCOMES,
  outcomeLabel,
  raisedBy,
  regarding,
  reporterEmail,
  statusLabel,
  STATUS_LABEL,
  typeLabel,
  type HrCase,
} from "./rules";

type Tab = "details" | "comments" | "activity" | "attachments";

export function CasePanel({ c, manager, onClose }: { c: HrCase; manager: boolean; onClose(): void }) {
  const org = useOrg();
  const qc = useQueryClient();
  const people = useQuery({ queryKey: hrKeys.employees(org), queryFn: () => getEmployees(), enabled: manager, staleTime: STALE_MS.employees });
  const [tab, setTab] = useState<Tab>("details");
  const [editing, setEditing] = useState(false);
  const [assignee, setAssignee] = useState(c.assigneeEmployeeId ?? "");
  const [outcome, setOutcome] = useState("upheld");
  const [summary, setSummary] = useState("");
  const [severity, setSeverity] = useState("written");
  const [reason, setReason] = useState("");
  const [comment, setComment] = useState("");
  const [visibility, setVisibility] = useState<"internal" | "shared">("internal");
  const { error, run } = useActionError(() => refreshCases(qc));
  const settled = c.status === "resolved" || c.status === "closed";
  const exp = expectedResolution(c, new Date());
  const nameOf = (id: string | null) => {
    const e = (people.data ?? []).find((x) => x.id === id);
    return e ? fullName(e) : null;
  };
  const email = reporterEmail(c);
  const rows: Array<[string, string]> = [
    ["Title", c.subject],
    ["Type", typeLabel(c.type)],
    ["Raised By", `${raisedBy(c)}${email ? ` (${email})` : ""}`],
    ["Regarding", regarding(c)],
    ["Department", department(c)],
    ["Priority", c.priority],
    ["Status", statusLabel(c)],
    ["Date Raised", formatDate(c.createdAt)],
    ["Assigned To", nameOf(c.assigneeEmployeeId) ?? (c.assigneeEmployeeId ? "Assigned" : "Unassigned")],
    ["Confidentiality", c.isAnonymous ? "Anonymous filing" : "Shared (with reporter)"],
    ["Expected Resolution", `${formatDate(exp.at.toISOString())}${exp.note ? ` ${exp.note}` : ""}`],
    ["Outcome", c.resolution ? outcomeLabel(c.resolution.outcome) : "—"],
    ["Resolution Notes", c.resolution?.summary ?? "—"],
  ];
  return (
    <SidePanel testId="case-panel" record={c.id}>
      <div className="flex items-center gap-2">
        <span className="font-mono text-xs">{c.caseRef}</span>
        <StatusBadge status={c.status} label={statusLabel(c)} />
        <span className="flex-1" />
        {manager && !settled && (
          <Button size="sm" variant="ghost" onClick={() => setEditing(!editing)}>
            Edit
          </Button>
        )}
        {manager && c.status !== "closed" && (
          <Button
            size="sm"
            variant="secondary"
            onClick={() =>
              void (async () => {
                if (await askConfirm({ title: "Close case", text: `Close case ${c.caseRef}?`, confirmLabel: "Close Case" }))
                  await run(() => closeHrCase(c.id), "Couldn't close the case.");
              })()
            }
          >
            Close Case
          </Button>
        )}
        <Button size="sm" variant="ghost" aria-label="Close panel" onClick={onClose}>
          ✕
        </Button>
      </div>
      <ActionAlert text={error} />
      {editing && manager && !settled && (
        <div className="space-y-2 rounded border border-border p-3" data-testid="case-manage">
          <Choice
            label="Status"
            value={["open", "under_investigation", "action_required"].includes(c.status) ? c.status : "open"}
            onChange={(v) => void run(() => updateHrCaseStatus(c.id, v), "Couldn't update the status.")}
            options={["open", "under_investigation", "action_required"].map((s) => [s, STATUS_LABEL[s]!] as const)}
          />
          <div className="flex items-end gap-2">
            <div className="flex-1">
              <Choice
                label="Assignee"
                value={assignee}
                onChange={setAssignee}
                options={[["", "Unassigned"], ...(people.data ?? []).map((e) => [e.id, fullName(e)] as const)]}
              />
            </div>
            <Button size="sm" onClick={() => void run(() => assignHrCase(c.id, assignee || null), "Couldn't assign the case.")}>
              Assign
            </Button>
          </div>
          <Choice label="Outcome" value={outcome} onChange={setOutcome} options={OUTCOMES} />
          {outcome === "warning_issued" && (
            <>
              <p className="text-xs text-amber-700 dark:text-amber-300">A formal warning is recorded against the employee this case is about.</p>
              <Choice
                label="Severity"
                value={severity}
                onChange={setSeverity}
                options={[
                  ["verbal", "Verbal"],
                  ["written", "Written"],
                  ["final", "Final"],
                ]}
              />
              <input
                aria-label="Warning reason"
                placeholder="Warning reason"
                value={reason}
                onChange={(e) => setReason(e.target.value)}
                className="h-9 w-full rounded-md border border-border bg-background px-2"
              />
            </>
          )}
          <textarea
            aria-label="Resolution summary"
            placeholder="Resolution summary"
            value={summary}
            onChange={(e) => setSummary(e.target.value)}
            rows={2}
            className="w-full rounded-md border border-border bg-background p-2"
          />
          <Button
            size="sm"
            onClick={() =>
              void run(
                () =>
                  resolveHrCase(c.id, {
                    outcome,
                    summary: summary.trim(),
                    ...(outcome === "warning_issued" ? { warning: { severity, reason: reason.trim() } } : {}),
                  }),
                "Couldn't resolve the case.",
              ).then((ok) => ok && setEditing(false))
            }
          >
            Resolve
          </Button>
        </div>
      )}
      <SectionTabs
        label="Case sections"
        value={tab}
        onChange={setTab}
        tabs={[
          ["details", "Details"],
          ["comments", `Comments (${c.comments.length})`],
          ["activity", "Activity"],
          ["attachments", "Attachments"],
        ]}
      />
      {tab === "details" && (
        <div data-testid="case-details">
          <p className="mb-2 whitespace-pre-wrap">{c.description}</p>
          <dl>
            {rows.map(([k, v]) => (
              <div key={k} className="grid grid-cols-[9rem_1fr] gap-2 py-0.5">
                <dt className="text-text-muted">{k}</dt>
                <dd>{v}</dd>
              </div>
            ))}
          </dl>
        </div>
      )}
      {tab === "comments" && (
        <div className="space-y-2" data-testid="case-comments">
          {c.comments.length === 0 ? (
            <p className="text-text-muted">No comments yet.</p>
          ) : (
            <ul className="space-y-2">
              {c.comments.map((m) => (
                <li key={m.id} data-testid="case-comment" className="rounded border border-border p-2">
                  <div className="flex gap-2 text-xs text-text-muted">
                    <span className="font-medium text-text">{commentAuthor(m)}</span>
                    <span>{m.visibility === "internal" ? "HR only" : "Shared"}</span>
                    <span className="flex-1 text-right">{formatDateTime(m.createdAt)}</span>
                  </div>
                  <p className="whitespace-pre-wrap">{m.body}</p>
                </li>
              ))}
            </ul>
          )}
          {c.status !== "closed" && (
            <div className="flex items-end gap-2">
              <textarea
                aria-label="Comment"
                placeholder="Add a comment…"
                value={comment}
                onChange={(e) => setComment(e.target.value)}
                rows={2}
                className="flex-1 rounded-md border border-border bg-background p-2"
              />
              {manager && (
                <select
                  aria-label="Visibility"
                  value={visibility}
                  onChange={(e) => setVisibility(e.target.value as "internal" | "shared")}
                  className="h-9 rounded-md border border-border bg-background px-2"
                >
                  <option value="internal">HR only</option>
                  <option value="shared">Shared</option>
                </select>
              )}
              <Button
                size="sm"
                disabled={!comment.trim()}
                onClick={() =>
                  void run(() => commentHrCase(c.id, comment.trim(), manager ? visibility : "shared"), "Couldn't add the comment.").then(
                    (ok) => ok && setComment(""),
                  )
                }
              >
                Send
              </Button>
            </div>
          )}
        </div>
      )}
      {tab === "activity" && (
        <ul className="space-y-1" data-testid="case-activity">
          {caseActivity(c).map((x, i) => (
            <li key={i} className="flex justify-between gap-2">
              <span>{x.text}</span>
              <span className="text-xs text-text-muted">{formatDateTime(x.at)}</span>
            </li>
          ))}
        </ul>
      )}
      {tab === "attachments" && <p className="text-text-muted">No attachments on this case.</p>}
    </SidePanel>
  );
}
