// Offboarding's dialogs and the case detail the hub tab expands: initiate and resign, then every
// section of a case (checklist, notes, notice, handover, exit interview, settlement, exit documents).
import { useState, type ReactNode } from "react";
import { errorMessage } from "@/api/errors";
import { getDisplayTimeZone } from "@/api/timezone";
import { saveFile } from "@/desktop/save-file";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { askConfirm } from "@/ui/confirm";
import { formatDate } from "@/ui/dates";
import { Dialog } from "@/ui/dialog";
import { Input } from "@/ui/input";
import {
  createOffboardingCase,
  downloadExitDocumentPdf,
  resignOffboarding,
  generateOffboardingSettlement,
  issueExitDocument,
  recordExitInterview,
  setOffboardingTaskStatus,
  transitionOffboardingCase,
  transitionOffboardingSettlement,
  updateKnowledgeTransfer,
  updateOffboardingCase,
  updateOffboardingNotice,
  updateOffboardingSettlement,
  useLifecycleRefresh,
} from "../kit/lifecycle";
import { formatMoney } from "../kit/money";
import { fullName } from "../kit/records";
import type { Employee } from "../kit/types";
import { Choice } from "../kit/ui";
import {
  byCategory,
  caseBody,
  caseName,
  dateEdited,
  DOCUMENT_LABELS,
  handoverChoices,
  initialLastDay,
  isOpen,
  lineEditable,
  noticeBody,
  noticeChanged,
  pdfName,
  REASON_LABELS,
  TYPE_LABELS,
  withLine,
  withoutLine,
  type ExitCase,
  type Settlement,
} from "./rules";

const day = (v: string | null | undefined) => (v ? formatDate(v) : "—");

/** Runs a case call, refreshes, and shows the service's message on failure. */
export function useCaseCall() {
  const refresh = useLifecycleRefresh();
  return async (call: () => Promise<unknown>, close = false): Promise<boolean> => {
    try {
      await call();
      await refresh(close ? "offboarding-close" : "offboarding");
      return true;
    } catch (e) {
      toast.error(errorMessage(e));
      return false;
    }
  };
}

function Labelled({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="flex flex-col gap-1 text-sm">
      <span className="font-medium">{label}</span>
      {children}
    </label>
  );
}

export function InitiateDialog({
  employees,
  cases,
  preselected,
  onClose,
}: {
  employees: Employee[];
  cases: ExitCase[];
  preselected: string | null;
  onClose: () => void;
}) {
  const refresh = useLifecycleRefresh();
  const open = new Set(cases.filter(isOpen).map((c) => c.employee?.id));
  const choices = employees.filter((e) => e.id === preselected || (e.status !== "terminated" && !open.has(e.id)));
  const [employeeId, setEmployeeId] = useState(preselected ?? "");
  const [type, setType] = useState(preselected ? "termination" : "resignation");
  const [reason, setReason] = useState("");
  const [last, setLast] = useState(() => initialLastDay(new Date(), getDisplayTimeZone()));
  const [busy, setBusy] = useState(false);
  const submit = async () => {
    setBusy(true);
    try {
      await createOffboardingCase(caseBody(employeeId, type, reason, last));
      await refresh("offboarding");
      onClose();
    } catch (e) {
      toast.error(errorMessage(e, "Couldn't start the offboarding — please try again."));
    } finally {
      setBusy(false);
    }
  };
  return (
    <Dialog open title="Initiate offboarding" description="Start an exit checklist for a departing employee." onOpenChange={(o) => (o ? null : onClose())}>
      <div className="flex flex-col gap-3">
        <Choice
          label="Employee *"
          testId="initiate-employee"
          value={employeeId}
          onChange={setEmployeeId}
          options={[["", "Select…"], ...choices.map((e) => [e.id, fullName(e)] as const)]}
        />
        <Choice label="Type" value={type} onChange={setType} options={Object.entries(TYPE_LABELS)} />
        <Labelled label="Reason">
          <Input value={reason} onChange={(e) => setReason(e.target.value)} />
        </Labelled>
        <Labelled label="Notice period (days)">
          <Input type="number" min={0} value={last.notice} onChange={(e) => setLast(noticeChanged(last, e.target.value))} />
        </Labelled>
        <Labelled label="Last working date">
          <Input type="date" value={last.date} onChange={(e) => setLast(dateEdited(last, e.target.value))} />
        </Labelled>
      </div>
      <div className="mt-4 flex justify-end gap-2">
        <Button variant="ghost" onClick={onClose}>
          Cancel
        </Button>
        <Button disabled={!employeeId || busy} onClick={() => void submit()}>
          Initiate
        </Button>
      </div>
    </Dialog>
  );
}

export function ResignDialog({ onClose }: { onClose: () => void }) {
  const refresh = useLifecycleRefresh();
  const [reason, setReason] = useState("");
  const [last, setLast] = useState(() => initialLastDay(new Date(), getDisplayTimeZone()));
  const [busy, setBusy] = useState(false);
  const submit = async () => {
    setBusy(true);
    try {
      const { employeeId: _e, type: _t, ...body } = caseBody("", "resignation", reason, last);
      await resignOffboarding(body);
      await refresh("offboarding");
      onClose();
    } catch (e) {
      toast.error(errorMessage(e, "Couldn't submit your resignation — please try again."));
    } finally {
      setBusy(false);
    }
  };
  return (
    <Dialog
      open
      title="Submit resignation"
      description="This starts your exit workflow and notifies your manager and HR."
      onOpenChange={(o) => (o ? null : onClose())}
    >
      <div className="flex flex-col gap-3">
        <Labelled label="Reason">
          <Input placeholder="Optional" value={reason} onChange={(e) => setReason(e.target.value)} />
        </Labelled>
        <Labelled label="Notice period (days)">
          <Input type="number" min={0} value={last.notice} onChange={(e) => setLast(noticeChanged(last, e.target.value))} />
        </Labelled>
        <Labelled label="Preferred last working date">
          <Input type="date" value={last.date} onChange={(e) => setLast(dateEdited(last, e.target.value))} />
        </Labelled>
      </div>
      <div className="mt-4 flex justify-end gap-2">
        <Button variant="ghost" onClick={onClose}>
          Cancel
        </Button>
        <Button disabled={busy} onClick={() => void submit()}>
          Submit resignation
        </Button>
      </div>
    </Dialog>
  );
}

export async function closeCase(x: ExitCase, action: "complete" | "cancel", run: ReturnType<typeof useCaseCall>) {
  const ok = await askConfirm(
    action === "complete"
      ? {
          title: "Complete offboarding",
          text: `Complete offboarding for ${caseName(x)}? This terminates the employee.`,
          confirmLabel: "Complete",
          destructive: true,
        }
      : { title: "Cancel case", text: "Cancel this offboarding case?", confirmLabel: "Cancel case", destructive: true },
  );
  if (ok) await run(() => transitionOffboardingCase(x.id, action), true);
}

export function SettlementView({ x, manage, editLines }: { x: ExitCase; manage: boolean; editLines: boolean }) {
  const run = useCaseCall();
  const s: Settlement | null | undefined = x.settlement;
  const [label, setLabel] = useState("");
  const [kind, setKind] = useState<"earning" | "deduction">("earning");
  const [amount, setAmount] = useState("");
  const can = manage && isOpen(x);
  if (!s)
    return (
      <div className="text-sm" data-testid="settlement">
        <p className="text-text-muted">No settlement generated yet.</p>
        {can ? (
          <Button size="sm" className="mt-2" onClick={() => void run(() => generateOffboardingSettlement(x.id))}>
            Generate
          </Button>
        ) : null}
      </div>
    );
  const money = (n: number) => formatMoney(n, s.currency);
  const lines = editLines && can && lineEditable(s);
  return (
    <div className="space-y-2 text-sm" data-testid="settlement" data-status={s.status}>
      <div className="flex items-center gap-3">
        <span className="rounded-full bg-surface-elevated px-2 py-0.5 text-xs capitalize">{s.status}</span>
        <span className="font-semibold" data-testid="settlement-net">{`Net ${money(s.netAmount)}`}</span>
      </div>
      {s.components.length ? (
        <ul className="divide-y divide-border rounded-md border border-border">
          {s.components.map((l) => (
            <li key={l.key} className="flex items-center justify-between px-3 py-1.5" data-testid="settlement-line">
              <span>{l.label}</span>
              <span className="flex items-center gap-2">
                <span
                  className={l.kind === "deduction" ? "text-red-700 dark:text-red-300" : ""}
                >{`${l.kind === "deduction" ? "−" : "+"}${money(l.amount)}`}</span>
                {lines && !l.auto ? (
                  <Button
                    size="icon"
                    variant="ghost"
                    aria-label={`Remove ${l.label}`}
                    onClick={() => void run(() => updateOffboardingSettlement(x.id, withoutLine(s, l.key)))}
                  >
                    ×
                  </Button>
                ) : null}
              </span>
            </li>
          ))}
        </ul>
      ) : (
        <p className="text-text-muted">No line items.</p>
      )}
      <div className="text-text-secondary">{`Earnings ${money(s.earningsTotal)} · Deductions ${money(s.deductionsTotal)}`}</div>
      {lines ? (
        <div className="flex flex-wrap items-end gap-2">
          <Input aria-label="Label" placeholder="Label" className="w-40" value={label} onChange={(e) => setLabel(e.target.value)} />
          <select
            aria-label="Kind"
            className="h-9 rounded-md border border-border bg-background px-2"
            value={kind}
            onChange={(e) => setKind(e.target.value as "earning" | "deduction")}
          >
            <option value="earning">Earning</option>
            <option value="deduction">Deduction</option>
          </select>
          <Input aria-label="Amount" placeholder="Amount" type="number" className="w-28" value={amount} onChange={(e) => setAmount(e.target.value)} />
          <Button
            size="sm"
            disabled={!withLine(s, label, kind, amount)}
            onClick={() =>
              void run(() => updateOffboardingSettlement(x.id, withLine(s, label, kind, amount))).then((ok) => {
                if (ok) {
                  setLabel("");
                  setAmount("");
                }
              })
            }
          >
            Add
          </Button>
        </div>
      ) : null}
      {can ? (
        <div className="flex gap-2">
          {lineEditable(s) ? (
            <>
              <Button size="sm" variant="secondary" onClick={() => void run(() => generateOffboardingSettlement(x.id))}>
                Recalculate
              </Button>
              <Button size="sm" onClick={() => void run(() => transitionOffboardingSettlement(x.id, "approve"))}>
                Approve
              </Button>
            </>
          ) : s.status === "approved" ? (
            <Button size="sm" onClick={() => void run(() => transitionOffboardingSettlement(x.id, "pay"))}>
              Mark paid
            </Button>
          ) : null}
        </div>
      ) : null}
    </div>
  );
}

export function ExitDocuments({ x, manage }: { x: ExitCase; manage: boolean }) {
  const run = useCaseCall();
  const can = manage && isOpen(x);
  const save = async (type: string) => {
    try {
      await saveFile(await downloadExitDocumentPdf(x.id, type), pdfName(type));
    } catch (e) {
      toast.error(errorMessage(e, "Couldn't download the document"));
    }
  };
  return (
    <ul className="space-y-1 text-sm" data-testid="exit-documents">
      {Object.entries(DOCUMENT_LABELS).map(([type, label]) => {
        const doc = (x.exitDocuments ?? []).find((d) => d.type === type && d.status === "issued");
        return (
          <li key={type} className="flex items-center justify-between gap-2" data-testid="exit-document" data-type={type}>
            <span>{label}</span>
            <span className="flex items-center gap-2">
              {doc ? (
                <>
                  <span className="text-text-muted">{`Issued ${day(doc.issuedAt)}`}</span>
                  <Button size="sm" variant="secondary" onClick={() => void save(type)}>
                    PDF
                  </Button>
                  {can ? (
                    <Button size="sm" variant="ghost" onClick={() => void run(() => issueExitDocument(x.id, type, true))}>
                      Revoke
                    </Button>
                  ) : null}
                </>
              ) : can ? (
                <Button size="sm" variant="secondary" onClick={() => void run(() => issueExitDocument(x.id, type))}>
                  Issue
                </Button>
              ) : (
                <span className="text-text-muted">Not issued</span>
              )}
            </span>
          </li>
        );
      })}
    </ul>
  );
}

export function NotesForm({ x, disabled }: { x: ExitCase; disabled: boolean }) {
  const run = useCaseCall();
  const [interview, setInterview] = useState(x.exitInterviewNotes ?? "");
  const [settlement, setSettlement] = useState(x.settlementNotes ?? "");
  return (
    <div className="space-y-2">
      <Labelled label="Exit interview notes">
        <textarea
          disabled={disabled}
          placeholder="Notes from the exit interview…"
          className="min-h-16 rounded-md border border-border bg-background p-2 text-sm"
          value={interview}
          onChange={(e) => setInterview(e.target.value)}
        />
      </Labelled>
      <Labelled label="Settlement notes">
        <textarea
          disabled={disabled}
          placeholder="Final settlement details…"
          className="min-h-16 rounded-md border border-border bg-background p-2 text-sm"
          value={settlement}
          onChange={(e) => setSettlement(e.target.value)}
        />
      </Labelled>
      <Button
        size="sm"
        disabled={disabled}
        onClick={() =>
          void run(() => updateOffboardingCase(x.id, { exitInterviewNotes: interview.trim() || null, settlementNotes: settlement.trim() || null }))
        }
      >
        Save notes
      </Button>
    </div>
  );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="rounded-md border border-border p-3">
      <h3 className="mb-2 text-sm font-semibold">{title}</h3>
      {children}
    </section>
  );
}

/** The hub's case: every input disabled unless the user manages cases and this one is open. */
export function CaseDetail({ x, manage, employees, cases }: { x: ExitCase; manage: boolean; employees: Employee[]; cases: ExitCase[] }) {
  const run = useCaseCall();
  const disabled = !manage || !isOpen(x);
  const [days, setDays] = useState(String(x.noticePeriodDays ?? ""));
  const [lastDay, setLastDay] = useState(x.lastWorkingDate ?? "");
  const [waived, setWaived] = useState(!!x.noticeWaived);
  const [buyout, setBuyout] = useState(x.noticeBuyout == null ? "" : String(x.noticeBuyout));
  const [handover, setHandover] = useState(x.knowledgeTransferToId ?? "");
  const [handoverNotes, setHandoverNotes] = useState(x.knowledgeTransferNotes ?? "");
  const [rating, setRating] = useState(x.exitInterview?.rating ? String(x.exitInterview.rating) : "");
  const [reason, setReason] = useState(x.exitInterview?.reasonCategory ?? "");
  const [feedback, setFeedback] = useState(x.exitInterview?.feedback ?? "");
  const [rehire, setRehire] = useState(x.exitInterview?.rehireEligible ?? true);
  const others = handoverChoices(employees, x.employee?.id, cases);
  return (
    <div className="space-y-3 p-3" data-testid="case-detail">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <span className="text-sm">{`Reason: ${x.reason ?? "—"}`}</span>
        {manage && isOpen(x) ? (
          <span className="flex gap-2">
            <Button size="sm" onClick={() => void closeCase(x, "complete", run)}>
              Complete offboarding
            </Button>
            <Button size="sm" variant="secondary" onClick={() => void closeCase(x, "cancel", run)}>
              Cancel case
            </Button>
          </span>
        ) : null}
      </div>
      <div className="grid gap-3 lg:grid-cols-2">
        <Section title="Checklist">
          {x.tasks.length ? (
            byCategory(x.tasks).map(([cat, tasks]) => (
              <div key={cat} className="mb-2">
                <div className="text-xs font-medium uppercase text-text-muted">{cat}</div>
                {tasks.map((t) => (
                  <div key={t.id} className="flex items-center justify-between gap-2 py-0.5 text-sm" data-testid="case-task">
                    <span className={t.status === "completed" ? "line-through text-text-muted" : ""}>
                      {t.status === "completed" ? "✓ " : ""}
                      {t.title}
                      {t.completedAt ? <span className="ml-2 text-xs">{day(t.completedAt)}</span> : null}
                    </span>
                    <Button
                      size="sm"
                      variant="ghost"
                      disabled={disabled}
                      onClick={() => void run(() => setOffboardingTaskStatus(x.id, t.id, t.status === "completed" ? "reopen" : "complete"))}
                    >
                      {t.status === "completed" ? "Reopen" : "Complete"}
                    </Button>
                  </div>
                ))}
              </div>
            ))
          ) : (
            <p className="text-sm text-text-muted">No tasks.</p>
          )}
        </Section>
        <Section title="Notes">
          <NotesForm x={x} disabled={disabled} />
        </Section>
        <Section title="Notice period">
          <div className="grid grid-cols-2 gap-2">
            <Labelled label="Notice days">
              <Input type="number" disabled={disabled} value={days} onChange={(e) => setDays(e.target.value)} />
            </Labelled>
            <Labelled label="Last working date">
              <Input type="date" disabled={disabled} value={lastDay} onChange={(e) => setLastDay(e.target.value)} />
            </Labelled>
            <label className="flex items-center gap-2 text-sm">
              <input type="checkbox" disabled={disabled} checked={waived} onChange={(e) => setWaived(e.target.checked)} /> Notice waived
            </label>
            <Labelled label="Buyout amount">
              <Input type="number" disabled={disabled} value={buyout} onChange={(e) => setBuyout(e.target.value)} />
            </Labelled>
          </div>
          {x.resignationDate ? <p className="mt-1 text-xs text-text-muted">{`Resigned on ${day(x.resignationDate)}`}</p> : null}
          <Button
            size="sm"
            className="mt-2"
            disabled={disabled}
            onClick={() => void run(() => updateOffboardingNotice(x.id, noticeBody(days, buyout, waived, lastDay)))}
          >
            Save notice
          </Button>
        </Section>
        <Section title="Knowledge transfer">
          <Choice
            label="Handover to"
            disabled={disabled}
            value={handover}
            onChange={setHandover}
            options={[["", "Not assigned"], ...others.map((e) => [e.id, fullName(e)] as const)]}
          />
          <Labelled label="Handover notes">
            <textarea
              disabled={disabled}
              className="min-h-12 rounded-md border border-border bg-background p-2 text-sm"
              value={handoverNotes}
              onChange={(e) => setHandoverNotes(e.target.value)}
            />
          </Labelled>
          <p className="mt-1 text-xs text-text-muted">{x.knowledgeTransferAt ? `Completed ${day(x.knowledgeTransferAt)}` : "Not completed"}</p>
          <div className="mt-2 flex gap-2">
            <Button
              size="sm"
              disabled={disabled}
              onClick={() => void run(() => updateKnowledgeTransfer(x.id, { knowledgeTransferToId: handover || null, notes: handoverNotes }))}
            >
              Save
            </Button>
            <Button
              size="sm"
              variant="secondary"
              disabled={disabled}
              onClick={() => void run(() => updateKnowledgeTransfer(x.id, { completed: !x.knowledgeTransferAt }))}
            >
              {x.knowledgeTransferAt ? "Reopen" : "Mark complete"}
            </Button>
          </div>
        </Section>
        <Section title="Exit interview">
          <div className="grid grid-cols-2 gap-2">
            <Labelled label="Rating (1–5)">
              <Input type="number" min={1} max={5} disabled={disabled} value={rating} onChange={(e) => setRating(e.target.value)} />
            </Labelled>
            <Choice
              label="Reason category"
              disabled={disabled}
              value={reason}
              onChange={setReason}
              options={[["", "Select…"], ...Object.entries(REASON_LABELS)]}
            />
          </div>
          <Labelled label="Feedback">
            <textarea
              disabled={disabled}
              className="min-h-12 rounded-md border border-border bg-background p-2 text-sm"
              value={feedback}
              onChange={(e) => setFeedback(e.target.value)}
            />
          </Labelled>
          <label className="mt-1 flex items-center gap-2 text-sm">
            <input type="checkbox" disabled={disabled} checked={rehire} onChange={(e) => setRehire(e.target.checked)} /> Eligible for rehire
          </label>
          <p className="mt-1 text-xs text-text-muted">
            {x.exitInterviewCompletedAt
              ? `Completed ${day(x.exitInterviewCompletedAt)}`
              : x.exitInterviewAt
                ? `Scheduled ${day(x.exitInterviewAt)}`
                : "Not scheduled"}
          </p>
          <div className="mt-2 flex gap-2">
            <Button
              size="sm"
              disabled={disabled}
              onClick={() =>
                void run(() =>
                  recordExitInterview(x.id, { rating: rating ? Number(rating) : null, reasonCategory: reason || null, rehireEligible: rehire, feedback }),
                )
              }
            >
              Save
            </Button>
            <Button
              size="sm"
              variant="secondary"
              disabled={disabled}
              onClick={() => void run(() => recordExitInterview(x.id, { completed: !x.exitInterviewCompletedAt }))}
            >
              {x.exitInterviewCompletedAt ? "Reopen" : "Mark done"}
            </Button>
          </div>
        </Section>
        <Section title="Full & final settlement">
          <SettlementView x={x} manage={manage} editLines />
        </Section>
        <Section title="Exit documents">
          <ExitDocuments x={x} manage={manage} />
        </Section>
      </div>
    </div>
  );
}
