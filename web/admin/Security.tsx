// Security & Compliance: posture, roles, the two-factor policy, privacy requests, the access review
// and the evidence note.
import { useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Download } from "lucide-react";
import { getMembers, type Member } from "@/api/members";
import { queryKeys } from "@/api/query";
import { displayName } from "@/api/users";
import { saveFile } from "@/desktop/save-file";
import { useMainStore } from "@/store/main";
import { useMemberContext } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { formatDate, formatDateTime } from "@/ui/dates";
import { Field } from "@/ui/input";
import { Badge } from "@/ui/misc";
import { adminApi, type PrivacyRequest } from "./api";
import { DataTable, type Column } from "./DataTable";
import { useAction } from "./hooks";
import { useRoles } from "./Organisation";
import { blanks } from "./rules";
import { RolesCard } from "./Roles";
import { aiPosture, graceDays, GRACE_ERROR, mailPosture, mfaPosture, privilegedMembers } from "./section-rules";
import { AdminCard, FormError, FormNote, PlaceholderCard, useFivePages } from "./ui";

export const useMfaPolicy = (org: string) => useQuery({ queryKey: ["mfa-policy", org], queryFn: () => adminApi.mfaPolicy(org) });
export const useAiPolicy = (org: string) => useQuery({ queryKey: ["ai-policy", org], queryFn: () => adminApi.aiPolicy(org) });

export function SecuritySection() {
  const ctx = useMemberContext();
  return (
    <>
      <PostureCard />
      {ctx?.can("admin.role.manage") ? <RolesCard /> : null}
      {ctx?.can("admin.organization.settings") ? <MfaPolicyCard /> : null}
      {ctx?.can("admin.user.manage") ? <PrivacyCard /> : null}
      <AccessReviewCard />
      {ctx?.can("admin.audit.view") ? (
        <AdminCard title="Compliance evidence" testId="compliance-card">
          <p className="text-sm text-text-muted">
            Every role, member, policy and privacy mutation is recorded in the organisation audit log with actor, IP and client metadata.
          </p>
        </AdminCard>
      ) : null}
      <div className="grid gap-3 md:grid-cols-2">
        <PlaceholderCard title="Session management" />
        <PlaceholderCard title="Retention visibility" />
      </div>
    </>
  );
}

function PostureCard() {
  const org = useMainStore((s) => s.organisationId) ?? "";
  const mfa = useMfaPolicy(org);
  const ai = useAiPolicy(org);
  const mail = useQuery({ queryKey: queryKeys.emailProvider(org), queryFn: () => adminApi.mailServer(org), staleTime: 60_000 });
  const rows: Array<[string, string]> = [
    ["MFA", mfa.data ? mfaPosture(mfa.data) : "—"],
    ["AI", ai.isError ? "Unknown" : ai.data ? aiPosture(ai.data) : "—"],
    ["Outbound mail", mail.isError ? "—" : mail.data !== undefined ? mailPosture(mail.data) : "—"],
  ];
  return (
    <AdminCard title="Security posture" testId="posture-card">
      <dl className="grid gap-3 sm:grid-cols-3">
        {rows.map(([k, v]) => (
          <div key={k} className="rounded-md border border-border p-3">
            <dt className="text-xs text-text-muted">{k}</dt>
            <dd className="text-sm font-semibold" aria-label={k}>
              {v}
            </dd>
          </div>
        ))}
      </dl>
    </AdminCard>
  );
}

function MfaPolicyCard() {
  const org = useMainStore((s) => s.organisationId) ?? "";
  const policy = useMfaPolicy(org);
  const [grace, setGrace] = useState("7");
  const [note, setNote] = useState<string | null>(null);
  const [invalid, setInvalid] = useState<string | null>(null);
  const save = useAction(
    (body: { required: boolean; enforceInDays?: number }) => adminApi.saveMfaPolicy(org, body),
    "Couldn't save the MFA policy — please try again.",
    ["mfa-policy"],
  );
  const required = !!policy.data?.required;
  const send = async (body: { required: boolean; enforceInDays?: number }) => {
    setNote(null);
    if (await save.run(body)) setNote("Policy saved.");
  };
  const requireMfa = () => {
    const days = graceDays(grace);
    // A grace period outside 0–90 never reaches the service.
    if (days === null) {
      setNote(null);
      setInvalid(GRACE_ERROR);
      return;
    }
    setInvalid(null);
    void send({ required: true, enforceInDays: days });
  };
  return (
    <AdminCard
      title="Two-factor policy"
      testId="mfa-policy"
      badge={<Badge variant={required ? "success" : "secondary"}>{required ? "Required" : "Mandatory for all"}</Badge>}
    >
      <div className="flex flex-col gap-3">
        <p className="text-sm text-text-muted">
          Two-factor authentication is required for every account — members enrol an authenticator at sign-in before they can use the app. This flag records
          your organisation's declared policy for audit; it no longer controls whether MFA is enforced.
        </p>
        {required && policy.data?.enforcedAt ? <p className="text-sm">Enforcement begins {formatDateTime(policy.data.enforcedAt)}.</p> : null}
        <div className="max-w-48">
          <Field label="Grace period (days)" inputMode="numeric" value={grace} disabled={!required} onChange={(e) => setGrace(e.target.value)} />
        </div>
        <div className="flex flex-wrap gap-2">
          <Button size="sm" disabled={save.busy} onClick={requireMfa}>
            {required ? "Extend grace period" : "Require MFA"}
          </Button>
          {required ? (
            <Button size="sm" variant="secondary" disabled={save.busy} onClick={() => (setInvalid(null), void send({ required: false }))}>
              Disable requirement
            </Button>
          ) : null}
        </div>
        <FormError text={invalid ?? save.error} />
        <FormNote text={note} />
      </div>
    </AdminCard>
  );
}

function PrivacyCard() {
  const org = useMainStore((s) => s.organisationId) ?? "";
  const qc = useQueryClient();
  const requests = useQuery({ queryKey: ["privacy-requests", org], queryFn: () => adminApi.privacyRequests(org), refetchInterval: 10_000 });
  const [subject, setSubject] = useState("");
  const [email, setEmail] = useState("");
  const [note, setNote] = useState<string | null>(null);
  const [missing, setMissing] = useState<string | null>(null);
  const exportMine = useAction(() => adminApi.exportData(org), "Couldn't start the export — please try again.", ["privacy-requests"]);
  const erase = useAction((id: string, mail: string | null) => adminApi.erase(org, id, mail), "Couldn't start the erasure — please try again.", [
    "privacy-requests",
  ]);

  const startExport = async () => {
    setNote(null);
    if (await exportMine.run()) setNote("Your export has been queued — it appears below when ready.");
  };
  const startErase = async () => {
    setNote(null);
    const id = subject.trim();
    if (!id) return setMissing("Enter the member's user id to erase.");
    setMissing(null);
    if (await erase.run(id, email.trim() || null)) {
      setNote("Erasure queued across all services — check the request status below.");
      setSubject("");
      setEmail("");
    }
  };
  const download = (r: PrivacyRequest) =>
    void saveFile(new Blob([JSON.stringify(r.exportData ?? null, null, 2)], { type: "application/json" }), `export-${r.type}-${r.id}.json`);

  const columns: Column<PrivacyRequest>[] = [
    { id: "type", header: "Type", value: (r) => r.type, cell: (r) => blanks(r.type) },
    { id: "subject", header: "Subject", value: (r) => r.subjectEmail ?? r.subjectUserId ?? "", cell: (r) => r.subjectEmail ?? r.subjectUserId ?? "" },
    {
      id: "status",
      header: "Status",
      value: (r) => r.status,
      cell: (r) => (
        <span>
          <Badge variant={r.status === "completed" ? "success" : r.status === "failed" ? "error" : r.status === "partial" ? "warning" : "secondary"}>
            {r.status}
          </Badge>
          {r.error ? <span className="ml-2 text-xs text-text-muted">{r.error}</span> : null}
        </span>
      ),
    },
    { id: "requested", header: "Requested", value: (r) => r.createdAt, cell: (r) => formatDateTime(r.createdAt) },
    { id: "completed", header: "Completed", value: (r) => r.completedAt ?? "", cell: (r) => (r.completedAt ? formatDateTime(r.completedAt) : "—") },
    {
      id: "actions",
      header: "",
      plain: true,
      cell: (r) =>
        r.type === "export" && r.status === "completed" ? (
          <Button size="sm" variant="secondary" onClick={() => download(r)}>
            <Download size={14} /> Download
          </Button>
        ) : null,
    },
  ];

  return (
    <AdminCard title="Privacy requests" testId="privacy-card">
      <div className="flex flex-col gap-3">
        <div className="flex flex-wrap items-end gap-2">
          <Button size="sm" disabled={exportMine.busy} onClick={() => void startExport()}>
            Export my data
          </Button>
          <div className="min-w-48 flex-1">
            <Field label="Member user id" value={subject} onChange={(e) => setSubject(e.target.value)} />
          </div>
          <div className="min-w-48 flex-1">
            <Field label="Member email" note="Optional" type="email" value={email} onChange={(e) => setEmail(e.target.value)} />
          </div>
          <Button size="sm" variant="secondary" className="text-red-600" disabled={erase.busy} onClick={() => void startErase()}>
            Erase member
          </Button>
        </div>
        <FormError text={missing ?? exportMine.error ?? erase.error} />
        <FormNote text={note} />
        <DataTable
          name="privacy-requests"
          columns={columns}
          rows={requests.data}
          rowKey={(r) => r.id}
          loading={requests.isPending}
          failed={requests.isError && !requests.data}
          onRetry={() => void qc.invalidateQueries({ queryKey: ["privacy-requests", org] })}
          emptyTitle="No privacy requests yet."
        />
      </div>
    </AdminCard>
  );
}

function AccessReviewCard() {
  const org = useMainStore((s) => s.organisationId) ?? "";
  const go = useMainStore((s) => s.setAdminSection);
  const members = useQuery({ queryKey: queryKeys.members(org), queryFn: () => getMembers(org), staleTime: 60_000 });
  const roles = useRoles(org);
  const catalogue = useQuery({ queryKey: ["permissions", org], queryFn: () => adminApi.permissions(org), staleTime: 300_000 });
  const privileged = privilegedMembers<Member>(members.data ?? [], roles.data ?? [], catalogue.data ?? []);
  const { rows, pager } = useFivePages(privileged);
  return (
    <AdminCard
      title="Access review — members with administrative roles"
      testId="access-review"
      action={
        <Button size="sm" variant="secondary" onClick={() => go("audit")}>
          Admin action log
        </Button>
      }
    >
      {!privileged.length ? (
        <p className="text-sm text-text-muted">{members.isPending || roles.isPending ? "…" : "No privileged members"}</p>
      ) : (
        <>
          <table className="w-full text-left text-sm">
            <thead>
              <tr className="border-b border-border text-xs text-text-muted">
                <th className="py-2 font-medium">Member</th>
                <th className="py-2 font-medium">Role</th>
                <th className="py-2 font-medium">Category</th>
                <th className="py-2 font-medium">Joined</th>
              </tr>
            </thead>
            <tbody>
              {rows.map((m) => (
                <tr key={m.id} className="border-b border-border last:border-0" data-testid="review-row">
                  <td className="py-2">{displayName(m.user ?? null)}</td>
                  <td className="py-2">{blanks(m.role?.name ?? "")}</td>
                  <td className="py-2">{m.role?.roleCategory}</td>
                  <td className="py-2">{formatDate(m.createdAt)}</td>
                </tr>
              ))}
            </tbody>
          </table>
          {pager}
        </>
      )}
    </AdminCard>
  );
}
