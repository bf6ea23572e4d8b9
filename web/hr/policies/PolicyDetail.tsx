// A policy as HR sees it: its facts and signed share, the body, the assignment tables with reminders,
// the signed rows with their evidence and documents, the reminders and the audit log; new versions,
// the version history, status changes, assigning and the assignments' CSV.
import { useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { errorMessage } from "@/api/errors";
import { saveFile } from "@/desktop/save-file";
import { saveCsv } from "@/files/csv";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Ring } from "@/ui/charts/Ring";
import { formatDate, formatDateTime } from "@/ui/dates";
import { Dialog } from "@/ui/dialog";
import { EmptyState } from "@/ui/misc";
import type { Department } from "../kit/types";
import { useOrg } from "../kit/time-api";
import { RowMenu, StatusBadge } from "../kit/ui";
import { addPolicyVersion, assignPolicy, base64Bytes, getPolicySignedDocument, refreshPolicies, remindPolicyAssignment } from "./api";
import { PdfViewer } from "./PdfViewer";
import { PolicyBody } from "./PolicyBody";
import { PolicyEditor, usePolicyEditor } from "./PolicyEditor";
import { EmployeePicker } from "./PolicyForm";
import { NEXT_STATUS, usePolicyStatus } from "./PolicyStatus";
import {
  ago,
  assignmentsCsv,
  assignmentsCsvName,
  AUDIENCE_LABEL,
  countAssignments,
  employeeCode,
  fileSize,
  isSigned,
  signatureOf,
  signedFileName,
  transactionId,
  type Policy,
  type PolicyAssignment,
} from "./rules";

type Tab = "overview" | "assignments" | "signed" | "pending" | "overdue" | "reminders" | "audit";
const ended = (a: PolicyAssignment) => a.status === "revoked" || a.status === "withdrawn";
const open = (a: PolicyAssignment) => !isSigned(a) && !ended(a);
const nameOf = (a: PolicyAssignment) => (a.employee ? `${a.employee.firstName} ${a.employee.lastName}`.trim() : "Employee");

interface AuditEvent {
  at: string;
  text: string;
}
function auditLog(list: PolicyAssignment[]): AuditEvent[] {
  const out: AuditEvent[] = [];
  for (const a of list) {
    const n = nameOf(a);
    out.push({ at: a.assignedAt, text: `${n} was assigned the policy` });
    if (a.firstViewedAt) out.push({ at: a.firstViewedAt, text: `${n} opened the policy` });
    if (a.acknowledgedAt && !isSigned(a)) out.push({ at: a.acknowledgedAt, text: `${n} acknowledged the policy` });
    if (a.signedAt && isSigned(a)) out.push({ at: a.signedAt, text: `${n} signed the policy` });
    if (a.lastReminderAt) out.push({ at: a.lastReminderAt, text: `Reminder sent to ${n}` });
  }
  return out.sort((x, y) => y.at.localeCompare(x.at)).slice(0, 30);
}

export function PolicyDetail({
  policy: p,
  assignments,
  departments,
  onBack,
}: {
  policy: Policy;
  assignments: PolicyAssignment[];
  departments: Department[];
  onBack(): void;
}) {
  const org = useOrg();
  const qc = useQueryClient();
  const status = usePolicyStatus();
  const [tab, setTab] = useState<Tab>("overview");
  const [dialog, setDialog] = useState<"edit" | "history" | "assign" | null>(null);
  const [chosen, setChosen] = useState<string | null>(null);
  const [viewing, setViewing] = useState<{ a: PolicyAssignment; bytes: Uint8Array } | null>(null);
  const [docs, setDocs] = useState<Record<string, Uint8Array>>({});
  const v = p.versions[0];
  const counts = countAssignments(assignments);
  const live = assignments.filter((a) => !ended(a));
  const signed = assignments.filter(isSigned);
  const pending = assignments.filter((a) => open(a) && a.status !== "overdue");
  const overdue = assignments.filter((a) => a.status === "overdue");
  const reminders = assignments.filter((a) => a.reminderCount > 0 || open(a));
  const next = NEXT_STATUS[p.status];
  const audience = p.audience === "department" ? (departments.find((d) => d.id === p.departmentId)?.name ?? "Department") : AUDIENCE_LABEL[p.audience];

  const remind = async (a: PolicyAssignment) => {
    try {
      await remindPolicyAssignment(a.id);
      toast.success(`Reminder sent to ${nameOf(a)}.`);
      void refreshPolicies(qc, org);
    } catch (e) {
      toast.error(errorMessage(e, "Couldn't send the reminder."));
    }
  };
  const signedDoc = async (a: PolicyAssignment) => {
    if (docs[a.id]) return docs[a.id]!;
    const bytes = base64Bytes((await getPolicySignedDocument(a.id)).document);
    setDocs((d) => ({ ...d, [a.id]: bytes }));
    return bytes;
  };
  const act = async (run: () => Promise<unknown>, fallback: string) => {
    try {
      await run();
    } catch (e) {
      toast.error(errorMessage(e, fallback));
    }
  };
  const download = (a: PolicyAssignment) =>
    act(
      async () => saveFile(new Blob([(await signedDoc(a)).slice()], { type: "application/pdf" }), signedFileName(p.title, versionNumber(a))),
      "Couldn't download the signed PDF.",
    );
  const view = (a: PolicyAssignment) => act(async () => setViewing({ a, bytes: await signedDoc(a) }), "Couldn't open the signed PDF.");
  const versionNumber = (a: PolicyAssignment) => p.versions.find((x) => x.id === a.policyVersionId)?.version ?? v?.version ?? 1;

  const table = (list: PolicyAssignment[], dateLabel: "Assigned" | "Due Date", empty: [string, string]) =>
    list.length === 0 ? (
      <EmptyState title={empty[0]} description={empty[1]} />
    ) : (
      <table className="w-full text-sm">
        <thead className="text-left text-xs text-text-secondary">
          <tr>
            {["Employee", "Employee ID", "Department", dateLabel, "Status", ""].map((h) => (
              <th key={h} className="px-2 py-1 font-medium">
                {h}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {list.map((a) => (
            <tr key={a.id} data-testid="assignment-row" className="border-t border-border">
              <td className="px-2 py-1">
                {nameOf(a)}
                <div className="text-xs text-text-secondary">{a.employee?.workEmail}</div>
              </td>
              <td className="px-2 py-1">{employeeCode(a)}</td>
              <td className="px-2 py-1">{a.employee?.department?.name ?? "—"}</td>
              <td className="px-2 py-1">{formatDate((dateLabel === "Assigned" ? a.assignedAt : a.dueDate) ?? "") || "—"}</td>
              <td className="px-2 py-1">
                <StatusBadge status={a.status} />
              </td>
              <td className="px-2 py-1">
                {open(a) && (
                  <Button size="sm" variant="secondary" onClick={() => void remind(a)}>
                    Remind
                  </Button>
                )}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    );
  const pick = signed.find((a) => a.id === chosen);
  const tabs: Array<[Tab, string]> = [
    ["overview", "Overview"],
    ["assignments", `Assignments (${live.length})`],
    ["signed", `Signed by Employee (${signed.length})`],
    ["pending", `Pending (${pending.length})`],
    ["overdue", `Overdue (${overdue.length})`],
    ["reminders", "Reminders"],
    ["audit", "Audit Log"],
  ];

  return (
    <div className="space-y-4 text-text" data-testid="policy-detail">
      <div className="flex flex-wrap items-center gap-2">
        <Button size="sm" variant="ghost" onClick={onBack}>
          Back to policies
        </Button>
        <h2 className="flex-1 text-lg font-semibold">
          {p.title} <span className="text-sm font-normal text-text-secondary">v{v?.version ?? 1}.0</span>
        </h2>
        <StatusBadge status={p.status} />
        {p.status !== "archived" && (
          <Button size="sm" variant="secondary" onClick={() => setDialog("edit")}>
            Edit
          </Button>
        )}
        <Button size="sm" variant="secondary" onClick={() => setDialog("history")}>
          Version History
        </Button>
        <RowMenu
          label="More"
          items={[
            ...(next ? [{ label: next.label, onSelect: () => void status.change(p, next.to) }] : []),
            ...(p.audience === "assigned" && p.status !== "archived" ? [{ label: "Assign employees", onSelect: () => setDialog("assign") }] : []),
            { label: "Export assignments CSV", onSelect: () => void saveCsv(assignmentsCsv(assignments), assignmentsCsvName(p.title)) },
          ]}
        />
      </div>
      <div className="grid gap-4 lg:grid-cols-[minmax(0,1fr)_16rem]">
        <div className="grid grid-cols-2 gap-3 text-sm sm:grid-cols-4">
          <div>
            <div className="text-xs text-text-secondary">Category</div>
            {p.category || "General"}
          </div>
          <div>
            <div className="text-xs text-text-secondary">Effective Date</div>
            {v?.effectiveDate ? formatDate(v.effectiveDate.slice(0, 10)) : "—"}
          </div>
          <div>
            <div className="text-xs text-text-secondary">Signature Due Date</div>
            {p.signatureDueDate ? formatDate(p.signatureDueDate.slice(0, 10)) : "—"}
          </div>
          <div>
            <div className="text-xs text-text-secondary">Assigned To</div>
            {counts.total} Employee(s)
          </div>
          <div className="col-span-full text-text-secondary">Audience: {audience}</div>
        </div>
        <Ring
          title="Signed"
          values={[
            ["Signed", counts.signed],
            ["Open", counts.total - counts.signed],
          ]}
          centre={counts.compliance === null ? "—" : `${counts.compliance}%`}
          centreLabel="Signed"
          colours={["#22c55e", "#94a3b8"]}
        />
      </div>
      <div role="tablist" aria-label="Policy detail" className="flex flex-wrap gap-1 border-b border-border">
        {tabs.map(([k, l]) => (
          <button
            key={k}
            role="tab"
            type="button"
            aria-selected={tab === k}
            onClick={() => setTab(k)}
            className={`px-3 py-2 text-sm ${tab === k ? "border-b-2 border-primary font-medium" : "text-text-secondary"}`}
          >
            {l}
          </button>
        ))}
      </div>
      {tab === "overview" && <PolicyBody body={v?.body ?? ""} />}
      {tab === "assignments" && table(live, "Assigned", ["No assignments", "Publish the policy to assign it to the audience."])}
      {tab === "pending" && table(pending, "Due Date", ["Nothing pending", "Every assigned employee has signed."])}
      {tab === "overdue" && table(overdue, "Due Date", ["No overdue signatures", "No employee is past their signature due date."])}
      {tab === "signed" &&
        (signed.length === 0 ? (
          <EmptyState title="No signatures yet" description="Signed employees will appear here with their signed document and transaction reference." />
        ) : (
          <div className="space-y-3">
            <table className="w-full text-sm">
              <thead className="text-left text-xs text-text-secondary">
                <tr>
                  {["Employee", "Signed Date & Time", "Transaction ID", ""].map((h) => (
                    <th key={h} className="px-2 py-1 font-medium">
                      {h}
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody>
                {signed.map((a) => (
                  <tr key={a.id} data-testid="signed-row" className="border-t border-border">
                    <td className="px-2 py-1">{nameOf(a)}</td>
                    <td className="px-2 py-1">{a.signedAt ? formatDateTime(a.signedAt) : "—"}</td>
                    <td className="px-2 py-1 font-mono" data-testid="transaction-id">
                      {transactionId(signatureOf(a))}
                    </td>
                    <td className="flex gap-1 px-2 py-1">
                      <Button size="sm" variant="ghost" onClick={() => setChosen(a.id)}>
                        View details
                      </Button>
                      <Button size="sm" variant="ghost" onClick={() => void download(a)}>
                        Download
                      </Button>
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
            {pick && (
              <SignatureDetails
                a={pick}
                fileName={signedFileName(p.title, versionNumber(pick))}
                size={docs[pick.id]?.length}
                onView={() => void view(pick)}
                onDownload={() => void download(pick)}
              />
            )}
          </div>
        ))}
      {tab === "reminders" &&
        (reminders.length === 0 ? (
          <EmptyState title="No reminders sent" description="A reminder goes out when each policy is assigned; HR can nudge employees anytime with Remind." />
        ) : (
          <table className="w-full text-sm">
            <thead className="text-left text-xs text-text-secondary">
              <tr>
                {["Employee", "Due Date", "Last Reminder", "Reminders Sent", "Status", ""].map((h) => (
                  <th key={h} className="px-2 py-1 font-medium">
                    {h}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {reminders.map((a) => (
                <tr key={a.id} data-testid="reminder-row" className="border-t border-border">
                  <td className="px-2 py-1">{nameOf(a)}</td>
                  <td className="px-2 py-1">{a.dueDate ? formatDate(a.dueDate.slice(0, 10)) : "—"}</td>
                  <td className="px-2 py-1">{a.lastReminderAt ? ago(a.lastReminderAt, new Date()) : "—"}</td>
                  <td className="px-2 py-1">{a.reminderCount}</td>
                  <td className="px-2 py-1">
                    <StatusBadge status={a.status} />
                  </td>
                  <td className="px-2 py-1">
                    {open(a) && (
                      <Button size="sm" variant="secondary" onClick={() => void remind(a)}>
                        Remind
                      </Button>
                    )}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        ))}
      {tab === "audit" &&
        (assignments.length === 0 ? (
          <EmptyState title="No activity yet" description="Assignment, view and signature events will appear here." />
        ) : (
          <ul className="space-y-1 text-sm" data-testid="audit-log">
            {auditLog(assignments).map((e, i) => (
              <li key={i} className="flex gap-3">
                <span className="w-40 text-text-secondary">{formatDateTime(e.at)}</span>
                <span>{e.text}</span>
              </li>
            ))}
          </ul>
        ))}
      {dialog === "edit" && <VersionDialog policy={p} onClose={() => setDialog(null)} />}
      {dialog === "history" && (
        <Dialog open onOpenChange={(o) => !o && setDialog(null)} title="Version History">
          <ul className="space-y-2 text-sm">
            {p.versions.map((x) => (
              <li key={x.id} className="flex items-center gap-2">
                <span className="font-medium">v{x.version}.0</span>
                <span className="flex-1 text-text-secondary">
                  Effective {x.effectiveDate ? formatDate(x.effectiveDate.slice(0, 10)) : "—"} · created {formatDate(x.createdAt)}
                </span>
                {x.published && <StatusBadge status="published" label="Published" />}
              </li>
            ))}
          </ul>
        </Dialog>
      )}
      {dialog === "assign" && <AssignDialog policy={p} onClose={() => setDialog(null)} />}
      {viewing && (
        <Dialog
          open
          onOpenChange={(o) => !o && setViewing(null)}
          title={`Signed by ${signatureOf(viewing.a)?.signerName ?? nameOf(viewing.a)} · ${viewing.a.signedAt ? formatDateTime(viewing.a.signedAt) : ""}`}
          className="!w-[min(92vw,56rem)]"
        >
          <PdfViewer bytes={viewing.bytes} title={p.title} />
        </Dialog>
      )}
      {status.dialog}
    </div>
  );
}

function SignatureDetails({
  a,
  fileName,
  size,
  onView,
  onDownload,
}: {
  a: PolicyAssignment;
  fileName: string;
  size: number | undefined;
  onView(): void;
  onDownload(): void;
}) {
  const s = signatureOf(a);
  const method = s?.signatureMethod === "draw" ? " (drawn)" : s?.signatureMethod === "upload" ? " (uploaded)" : "";
  return (
    <section className="space-y-2 rounded-lg border border-border bg-surface p-4 text-sm" data-testid="signature-details">
      <h3 className="font-semibold">Signature Details</h3>
      <div className="grid grid-cols-2 gap-2">
        <span>Assigned Date: {formatDate(a.assignedAt)}</span>
        <span>Signature Due Date: {a.dueDate ? formatDate(a.dueDate.slice(0, 10)) : "—"}</span>
        <span>Signed Date &amp; Time: {a.signedAt ? formatDateTime(a.signedAt) : "—"}</span>
        <span>
          Transaction ID: <span className="font-mono">{transactionId(s)}</span>
        </span>
      </div>
      <div className="flex items-center gap-2">
        <span className="flex-1">
          {fileName}
          <span className="block text-xs text-text-secondary">PDF{size ? ` · ${fileSize(size)}` : ""}</span>
        </span>
        <Button size="sm" variant="ghost" onClick={onView}>
          View
        </Button>
        <Button size="sm" variant="ghost" onClick={onDownload}>
          Download
        </Button>
      </div>
      <div>
        <div className="text-xs text-text-secondary">Electronic Signature{method}</div>
        <div className="text-2xl" style={{ fontFamily: '"Dancing Script", cursive' }}>
          {s?.signerName}
        </div>
      </div>
    </section>
  );
}

function VersionDialog({ policy: p, onClose }: { policy: Policy; onClose(): void }) {
  const org = useOrg();
  const qc = useQueryClient();
  const n = (p.versions[0]?.version ?? 1) + 1;
  const [body, setBody] = useState(p.versions[0]?.body ?? "");
  // The new version is written in the policy editor: a plain text box would store text such as
  // "5 < 7" as markup and show it mangled, and would show the current version's markup as tags.
  const { editor, flush } = usePolicyEditor(p.versions[0]?.body ?? "", setBody, "Updated policy body");
  const [effective, setEffective] = useState("");
  const [error, setError] = useState("");
  const save = async () => {
    const content = flush();
    if (!content.trim()) return;
    try {
      await addPolicyVersion(p.id, { body: content, effectiveDate: effective || null });
      toast.success("New version saved — policy returned to review.");
      void refreshPolicies(qc, org);
      onClose();
    } catch (e) {
      setError(errorMessage(e, "Couldn't save the new version."));
    }
  };
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title={`Edit policy — creates version ${n}.0 and returns it to review`} className="!w-[min(92vw,48rem)]">
      <PolicyEditor editor={editor} body={body} />
      <label className="mt-2 block text-sm">
        Effective date
        <input
          type="date"
          className="ml-2 rounded-md border border-border bg-background px-2"
          value={effective}
          onChange={(e) => setEffective(e.target.value)}
        />
      </label>
      {error && (
        <p role="alert" className="mt-2 text-sm text-error-text">
          {error}
        </p>
      )}
      <div className="mt-4 flex justify-end gap-2">
        <Button variant="ghost" onClick={onClose}>
          Cancel
        </Button>
        <Button disabled={!body.trim()} onClick={() => void save()}>
          Save v{n}.0
        </Button>
      </div>
    </Dialog>
  );
}

function AssignDialog({ policy: p, onClose }: { policy: Policy; onClose(): void }) {
  const org = useOrg();
  const qc = useQueryClient();
  const [ids, setIds] = useState<string[]>([]);
  const [due, setDue] = useState(p.signatureDueDate?.slice(0, 10) ?? "");
  const [error, setError] = useState("");
  const save = async () => {
    try {
      await assignPolicy(p.id, ids, due || null);
      toast.success("Employees assigned.");
      void refreshPolicies(qc, org);
      onClose();
    } catch (e) {
      setError(errorMessage(e, "Couldn't assign the policy."));
    }
  };
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title="Assign employees">
      <EmployeePicker value={ids} onChange={setIds} />
      <label className="mt-2 block text-sm">
        Due date
        <input type="date" className="ml-2 rounded-md border border-border bg-background px-2" value={due} onChange={(e) => setDue(e.target.value)} />
      </label>
      {error && (
        <p role="alert" className="mt-2 text-sm text-error-text">
          {error}
        </p>
      )}
      <div className="mt-4 flex justify-end gap-2">
        <Button variant="ghost" onClick={onClose}>
          Cancel
        </Button>
        <Button disabled={!ids.length} onClick={() => void save()}>
          Assign
        </Button>
      </div>
    </Dialog>
  );
}
