// The employee's "Company Policy" page: the caller's assignments with their sections, banner and
// table, and an assignment's detail with the PDF, the acknowledgement and the signature.
import { useEffect, useMemo, useRef, useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { errorMessage } from "@/api/errors";
import { getDisplayTimeZone } from "@/api/timezone";
import { saveFile } from "@/desktop/save-file";
import { usePermission } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { formatDate, formatDateTime } from "@/ui/dates";
import { EmptyState } from "@/ui/misc";
import { fullName } from "../kit/records";
import { useOrg } from "../kit/time-api";
import { HrError, RowMenu, StatCard, StatusBadge, useMyEmployee } from "../kit/ui";
import {
  acknowledgePolicy,
  base64Bytes,
  getFileStatus,
  getPolicyAssignments,
  getPolicyDocument,
  getPolicySignedDocument,
  policyKeys,
  refreshPolicies,
  signPolicy,
  uploadSignature,
  viewPolicyAssignment,
} from "./api";
import { PdfViewer } from "./PdfViewer";
import {
  ackLabel,
  actionLabel,
  banner,
  canSubmitSignature,
  daysLabel,
  daysRemaining,
  deadlineLine,
  documentFileName,
  inSection,
  isActionable,
  isSigned,
  matchesSearch,
  previewLine,
  rowStatusLabel,
  SECTIONS,
  signatureOf,
  sortAssignments,
  versionOf,
  visibleAssignments,
  type PolicyAssignment,
  type SectionKey,
} from "./rules";
import { awaitCleanScan, ScanStopped, uploadOnce } from "./scan";
import { SignaturePad, type SignatureState } from "./SignaturePad";

/** Re-renders every minute so day counts stay current. */
function useMinuteClock(): Date {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const t = setInterval(() => setNow(new Date()), 60_000);
    return () => clearInterval(t);
  }, []);
  return now;
}

export default function CompanyPolicy() {
  const org = useOrg();
  const qc = useQueryClient();
  const manage = usePermission("hrms.policy.manage");
  const me = useMyEmployee();
  const list = useQuery({ queryKey: policyKeys.assignments(org, null), queryFn: () => getPolicyAssignments() });
  const now = useMinuteClock();
  const zone = getDisplayTimeZone();
  const [section, setSection] = useState<SectionKey>("all");
  const [search, setSearch] = useState("");
  const [category, setCategory] = useState<string | null>(null);
  const [nearest, setNearest] = useState(false);
  const [openId, setOpenId] = useState<string | null>(null);
  const [error, setError] = useState("");
  const pending = useMainStore((s) => s.pendingPolicyAssignmentId);

  // A manager's list holds everyone's assignments; this page is the caller's own.
  const mine = useMemo(
    () => visibleAssignments((list.data ?? []).filter((a) => !manage || (me.data && a.employee?.id === me.data.id))),
    [list.data, manage, me.data],
  );
  useEffect(() => {
    if (!pending || !list.data || (manage && me.isPending)) return;
    if (mine.some((a) => a.id === pending)) setOpenId(pending);
    useMainStore.setState({ pendingPolicyAssignmentId: null });
  }, [pending, list.data, mine, manage, me.isPending]);

  if (list.isPending) return <p className="p-6 text-sm text-text-secondary">Loading Company Policy…</p>;
  if (list.isError) return <HrError error={list.error} onRetry={() => void list.refetch()} />;
  const open = mine.find((a) => a.id === openId);
  if (open)
    return (
      <AssignmentDetail
        key={open.id}
        a={open}
        signer={me.data ? fullName(me.data) : ""}
        now={now}
        zone={zone}
        onBack={() => setOpenId(null)}
        onSigned={() => {
          setOpenId(null);
          void refreshPolicies(qc, org);
        }}
      />
    );

  const b = banner(mine);
  const categories = [...new Set(mine.map((a) => a.policy.category || "General"))].sort();
  const shown = sortAssignments(
    mine.filter((a) => inSection(a, section, now, zone) && matchesSearch(a, search, category)),
    nearest,
  );
  const count = (k: SectionKey) => mine.filter((a) => inSection(a, k, now, zone)).length;
  const download = async (a: PolicyAssignment) => {
    setError("");
    try {
      const r = await getPolicySignedDocument(a.id);
      await saveFile(new Blob([base64Bytes(r.document)], { type: "application/pdf" }), documentFileName(a.id, true));
    } catch (e) {
      setError(errorMessage(e, "Couldn't download the signed PDF."));
    }
  };

  return (
    <div className="space-y-4 text-text" data-testid="company-policy">
      <div>
        <h2 className="text-lg font-semibold">Company Policy</h2>
        <p className="text-sm text-text-secondary">Read, acknowledge and electronically sign company policies.</p>
      </div>
      <div
        data-testid="policy-banner"
        className={`flex flex-wrap items-center gap-3 rounded-lg border p-4 ${b.target ? "border-amber-400 bg-amber-50 dark:bg-amber-950/30" : "border-border bg-surface"}`}
      >
        <div className="flex-1">
          <div className="font-medium">{b.title}</div>
          <div className="text-sm text-text-secondary">{b.text}</div>
        </div>
        {b.target && <Button onClick={() => setOpenId(b.target!.id)}>Review Now</Button>}
      </div>
      {error && (
        <p role="alert" className="text-sm text-error-text">
          {error}
        </p>
      )}
      <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-4">
        <StatCard label="Assigned" value={mine.length} />
        <StatCard label="Action Required" value={count("action")} />
        <StatCard label="Signed" value={count("signed")} />
        <StatCard label="Overdue" value={count("overdue")} />
      </div>
      <div role="tablist" aria-label="Policy sections" className="flex flex-wrap gap-1 border-b border-border">
        {SECTIONS.map((s) => (
          <button
            key={s.key}
            role="tab"
            type="button"
            aria-selected={section === s.key}
            onClick={() => setSection(s.key)}
            className={`px-3 py-2 text-sm ${section === s.key ? "border-b-2 border-primary font-medium" : "text-text-secondary"}`}
          >
            {s.label} ({count(s.key)})
          </button>
        ))}
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <input
          className="h-9 w-64 rounded-md border border-border bg-background px-2 text-sm"
          placeholder="Search policies"
          aria-label="Search policies"
          value={search}
          onChange={(e) => setSearch(e.target.value)}
        />
        <select
          aria-label="Category"
          className="h-9 rounded-md border border-border bg-background px-2 text-sm"
          value={category ?? ""}
          onChange={(e) => setCategory(e.target.value || null)}
        >
          <option value="">All categories</option>
          {categories.map((c) => (
            <option key={c}>{c}</option>
          ))}
        </select>
        <Button size="sm" variant={nearest ? "secondary" : "ghost"} aria-pressed={nearest} onClick={() => setNearest((v) => !v)}>
          Nearest deadline first
        </Button>
      </div>
      {shown.length === 0 ? (
        mine.length && (search || category) ? (
          <EmptyState title="No matching policies" description="Try a different search or category filter." />
        ) : (
          <EmptyState title="No policies in this section" description="Assigned company policies will appear here." />
        )
      ) : (
        <div className="overflow-x-auto rounded-lg border border-border">
          <table className="w-full text-sm">
            <thead className="bg-surface-muted text-left text-xs text-text-secondary">
              <tr>
                {["Policy", "Category", "Version", "Assigned Date", "Effective Date", "Signature Due Date", "Days Remaining", "Status", "Action", ""].map(
                  (h) => (
                    <th key={h} className="px-3 py-2 font-medium">
                      {h}
                    </th>
                  ),
                )}
              </tr>
            </thead>
            <tbody>
              {shown.map((a) => {
                const v = versionOf(a);
                const days = daysLabel(daysRemaining(a.dueDate, now, zone));
                const act = actionLabel(a);
                return (
                  <tr key={a.id} data-testid="policy-assignment" className="border-t border-border">
                    <td className="px-3 py-2">
                      <div className="font-medium">{a.policy.title}</div>
                      <div className="max-w-xs truncate text-xs text-text-secondary">{previewLine(a)}</div>
                    </td>
                    <td className="px-3 py-2">{a.policy.category || "General"}</td>
                    <td className="px-3 py-2">v{v?.version ?? 1}</td>
                    <td className="px-3 py-2">{formatDate(a.assignedAt)}</td>
                    <td className="px-3 py-2">{v?.effectiveDate ? formatDate(v.effectiveDate.slice(0, 10)) : "—"}</td>
                    <td className="px-3 py-2">{a.dueDate ? formatDate(a.dueDate.slice(0, 10)) : "—"}</td>
                    <td className={`px-3 py-2 ${days.amber ? "text-amber-600" : ""}`}>{isSigned(a) ? "—" : days.text}</td>
                    <td className="px-3 py-2">
                      <StatusBadge status={a.status} label={rowStatusLabel(a, now, zone)} />
                    </td>
                    <td className="px-3 py-2">
                      <Button size="sm" variant={isSigned(a) ? "secondary" : "default"} disabled={act.disabled} onClick={() => setOpenId(a.id)}>
                        {act.label}
                      </Button>
                    </td>
                    <td className="px-3 py-2">
                      <RowMenu
                        label={`Actions for ${a.policy.title}`}
                        items={[
                          { label: "View policy details", onSelect: () => setOpenId(a.id) },
                          { label: "Download signed PDF", onSelect: () => void download(a), disabled: !isSigned(a) },
                        ]}
                      />
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
    </div>
  );
}

type Doc = { state: "loading" } | { state: "error"; message: string } | { state: "ready"; bytes: Uint8Array<ArrayBuffer> };

function AssignmentDetail({
  a,
  signer,
  now,
  zone,
  onBack,
  onSigned,
}: {
  a: PolicyAssignment;
  signer: string;
  now: Date;
  zone: string | null;
  onBack(): void;
  onSigned(): void;
}) {
  const signed = isSigned(a);
  const actionable = isActionable(a);
  const v = versionOf(a);
  const [viewedAt, setViewedAt] = useState(a.firstViewedAt);
  const [doc, setDoc] = useState<Doc>({ state: "loading" });
  const [attempt, setAttempt] = useState(0);
  const [ready, setReady] = useState(false);
  const [expanded, setExpanded] = useState(false);
  // The full-screen document closes on Escape like any overlay over the window.
  useEffect(() => {
    if (!expanded) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") setExpanded(false);
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [expanded]);
  const [ticked, setTicked] = useState(false);
  const [acknowledgedAt, setAcknowledgedAt] = useState(a.acknowledgedAt);
  const [sig, setSig] = useState<SignatureState>({ method: "draw", typed: signer.slice(0, 200), image: null });
  const [busy, setBusy] = useState<string | null>(null);
  const [error, setError] = useState("");
  const stop = useRef(new AbortController());
  const upload = useMemo(() => uploadOnce((image) => uploadSignature(image, a.id, a.policy.title)), [a.id, a.policy.title]);
  useEffect(() => {
    const ctl = stop.current;
    return () => ctl.abort();
  }, []);

  useEffect(() => {
    let gone = false;
    setDoc({ state: "loading" });
    void (async () => {
      try {
        if (!signed && actionable && attempt === 0) {
          const seen = await viewPolicyAssignment(a.id);
          if (!gone) setViewedAt(seen.firstViewedAt);
        }
        const r = signed ? await getPolicySignedDocument(a.id) : await getPolicyDocument(a.id);
        if (!gone) setDoc({ state: "ready", bytes: base64Bytes(r.document) });
      } catch (e) {
        if (!gone) setDoc({ state: "error", message: errorMessage(e, "Couldn't load the policy document.") });
      }
    })();
    return () => {
      gone = true;
    };
  }, [a.id, signed, actionable, attempt]);

  const download = async () => {
    if (doc.state !== "ready") return;
    setError("");
    try {
      await saveFile(new Blob([doc.bytes.slice()], { type: "application/pdf" }), documentFileName(a.id, signed));
    } catch (e) {
      setError(errorMessage(e, "Couldn't save the document."));
    }
  };
  const acknowledge = async () => {
    setError("");
    try {
      const r = await acknowledgePolicy(a.id);
      setTicked(true);
      setAcknowledgedAt(r.acknowledgedAt ?? new Date().toISOString());
    } catch (e) {
      setError(errorMessage(e, "Couldn't record the acknowledgement."));
    }
  };
  const signerName = sig.method === "type" ? sig.typed.trim() : signer;
  const enabled =
    !busy &&
    canSubmitSignature({ acknowledged: ticked, signerName, method: sig.method, hasImage: !!sig.image, documentReady: ready, dueDate: a.dueDate, actionable });
  const submit = async () => {
    setError("");
    if (sig.method !== "type" && !sig.image) return setError("Draw or upload your signature before submitting.");
    try {
      let fileId: string | undefined;
      if (sig.method !== "type" && sig.image) {
        setBusy("Checking signature…");
        fileId = await upload(sig.image);
        const outcome = await awaitCleanScan(() => getFileStatus(fileId!), stop.current.signal);
        if (outcome) return setError(outcome);
      }
      setBusy("Signing & storing PDF…");
      await signPolicy(a.id, {
        policyVersionId: a.policyVersionId,
        acknowledged: true,
        signerName,
        signatureMethod: sig.method,
        ...(fileId ? { signatureFileId: fileId } : {}),
      });
      onSigned();
    } catch (e) {
      if (!(e instanceof ScanStopped)) setError(errorMessage(e, "Couldn't sign the policy."));
    } finally {
      if (!stop.current.signal.aborted) setBusy(null);
    }
  };
  const line = deadlineLine(a, now, zone);
  const signature = signatureOf(a);

  const viewer =
    doc.state === "loading" ? (
      <p className="p-6 text-center text-sm text-text-secondary">Loading policy document…</p>
    ) : doc.state === "error" ? (
      <div role="alert" className="space-y-2 p-6 text-center text-sm">
        <p className="text-error-text">{doc.message}</p>
        <Button size="sm" variant="secondary" onClick={() => setAttempt((n) => n + 1)}>
          Retry document
        </Button>
      </div>
    ) : (
      <PdfViewer bytes={doc.bytes} title={a.policy.title} onReady={setReady} tall={expanded} />
    );

  return (
    <div className="space-y-4 text-text" data-testid="policy-assignment-detail">
      <div className="flex flex-wrap items-center gap-2">
        <Button size="sm" variant="ghost" onClick={onBack}>
          Back to policies
        </Button>
        <h2 className="flex-1 text-lg font-semibold">{a.policy.title}</h2>
        <StatusBadge status={a.status} label={rowStatusLabel(a, now, zone)} />
      </div>
      <div className="flex flex-wrap gap-6 text-sm">
        <span>Category: {a.policy.category || "General"}</span>
        <span>Version: v{v?.version ?? 1}</span>
        <span>Assigned: {formatDate(a.assignedAt)}</span>
        <span>Effective: {v?.effectiveDate ? formatDate(v.effectiveDate.slice(0, 10)) : "—"}</span>
        <span>Due: {a.dueDate ? formatDate(a.dueDate.slice(0, 10)) : "—"}</span>
      </div>
      {!signed && (
        <div data-testid="deadline-line" className="rounded-md border border-amber-300 bg-amber-50 px-3 py-2 text-sm dark:bg-amber-950/30">
          {line.text}
          {line.original && <span className="ml-2 text-text-secondary">Original deadline: {formatDate(line.original)}</span>}
        </div>
      )}
      {error && (
        <p
          role="alert"
          data-testid="policy-error"
          className="rounded-md border border-red-300 bg-red-50 px-3 py-2 text-sm text-red-700 dark:bg-red-950/30 dark:text-red-300"
        >
          {error}
        </p>
      )}
      <div className="grid gap-4 xl:grid-cols-[minmax(0,1fr)_22rem]">
        <div className="min-w-0 space-y-2">
          <div className="flex gap-2">
            <Button size="sm" variant="secondary" disabled={doc.state !== "ready"} onClick={() => void download()}>
              Download
            </Button>
            <Button size="sm" variant="secondary" disabled={doc.state !== "ready"} onClick={() => setExpanded(true)}>
              Expand document
            </Button>
          </div>
          {expanded ? (
            <div role="dialog" aria-label={a.policy.title} className="fixed inset-0 z-50 flex flex-col bg-background p-4">
              <div className="mb-2 flex justify-end">
                <Button size="sm" variant="secondary" onClick={() => setExpanded(false)}>
                  Close
                </Button>
              </div>
              {viewer}
            </div>
          ) : (
            viewer
          )}
        </div>
        <aside className="space-y-4 rounded-lg border border-border bg-surface p-4 text-sm" data-testid="sign-panel">
          {signed ? (
            <div className="space-y-2">
              <h3 className="font-semibold">Signed &amp; Completed</h3>
              <p className="text-text-secondary">The signature and signed PDF have been securely stored. Reminders have stopped.</p>
              {a.signedAt && <p>Signed on {formatDateTime(a.signedAt)}</p>}
              <p>
                Transaction reference <span className="font-mono">{signature?.id ?? "—"}</span>
              </p>
              <Button size="sm" onClick={() => void download()} disabled={doc.state !== "ready"}>
                Download signed PDF
              </Button>
            </div>
          ) : (
            <>
              <div>
                <h3 className="font-semibold">Your Action: Review &amp; Sign</h3>
                <p className="text-text-secondary">Read the policy, acknowledge your agreement and provide your electronic signature.</p>
              </div>
              <section>
                <h4 className="font-medium">1. Read &amp; Review</h4>
                <p className="text-text-secondary">
                  {viewedAt ? `You opened and viewed the policy. ${formatDateTime(viewedAt)}` : "Review the complete policy document."}
                </p>
              </section>
              <section>
                <h4 className="font-medium">2. Acknowledge {acknowledgedAt && <span className="text-xs text-green-600">✓</span>}</h4>
                <label className="mt-1 flex items-start gap-2">
                  <input type="checkbox" checked={ticked} disabled={!ready || ticked || !actionable} onChange={() => void acknowledge()} />
                  <span>{ackLabel(a)}</span>
                </label>
              </section>
              <section className="space-y-2">
                <h4 className="font-medium">3. Electronic Signature</h4>
                <SignaturePad value={sig} onChange={setSig} disabled={!!busy || !actionable} />
              </section>
              <p className="text-xs text-text-secondary">
                By selecting Sign &amp; Submit, you apply your electronic signature to this version. Reminders stop only after the signed PDF has been stored
                successfully.
              </p>
              <div className="flex gap-2">
                <Button disabled={!enabled} onClick={() => void submit()}>
                  {busy ?? "Sign & Submit"}
                </Button>
                <Button variant="ghost" onClick={onBack}>
                  Cancel
                </Button>
              </div>
            </>
          )}
        </aside>
      </div>
    </div>
  );
}
