// The hub's employee detail: header, contact and employment cards, the documents on file (read
// only), and the place later profile sections fill.
import { useState, type ReactNode } from "react";
import { useQuery } from "@tanstack/react-query";
import { ArrowLeft } from "lucide-react";
import { usePermission } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { formatDate } from "@/ui/dates";
import { Spinner } from "@/ui/misc";
import { getEmployee, getEmployeeDocuments, getEmployeeProfile, hrKeys, STALE_MS } from "../kit/api";
import { canEditRecords, recordSection, type RecordSectionId } from "../kit/profile-slots";
import { SECTION_TITLES } from "./profile";
import { useMe } from "./queries";
import { formatMoney } from "../kit/money";
import { departmentName, designationName, effectiveStatus, employmentTypeLabel, fullName, genderLabel } from "../kit/records";
import type { DraftEmployee, Employee } from "../kit/types";
import { EmployeePhoto, HrError, StatusBadge } from "../kit/ui";
import { EmployeeFormDialog } from "./EmployeeForm";
import { InviteDialog } from "./InviteDialog";

const dash = (v: string | null | undefined) => v || "—";
const date = (v: string | null | undefined) => (v ? formatDate(v.slice(0, 10)) : "—");

export function EmployeeDetail({ id, onBack, drafts }: { id: string; onBack: () => void; drafts: DraftEmployee[] }) {
  const org = useMainStore((s) => s.organisationId);
  const setView = useMainStore((s) => s.setActiveView);
  const canEdit = usePermission("hrms.employee.edit");
  const seesPay = usePermission("hrms.payroll.view");
  const [editing, setEditing] = useState(false);
  const [inviting, setInviting] = useState(false);
  const q = useQuery({ queryKey: hrKeys.employee(org, id), queryFn: () => getEmployee(id), staleTime: STALE_MS.employees });
  const back = (
    <Button variant="ghost" size="sm" onClick={onBack}>
      <ArrowLeft size={14} /> Back to directory
    </Button>
  );
  if (q.isPending) return <Spinner />;
  if (q.isError)
    return (
      <div>
        {back}
        <HrError error={q.error} onRetry={() => void q.refetch()} />
      </div>
    );
  const e = q.data;
  const name = fullName(e);
  const sub = [designationName(e), departmentName(e)].filter((x) => x !== "—").join(" · ");
  return (
    <div className="space-y-4" data-testid="employee-detail">
      {back}
      <div className="flex flex-wrap items-center gap-4 rounded-lg border border-border bg-surface p-4">
        <EmployeePhoto name={name} fileId={e.avatarFileId} size={56} />
        <div className="min-w-0 flex-1">
          <div className="flex items-center gap-2">
            <h2 className="text-lg font-semibold" data-testid="employee-name">
              {name}
            </h2>
            <StatusBadge status={effectiveStatus(e)} />
          </div>
          <div className="text-sm text-text-muted">
            {sub}
            {e.employeeNumber ? <span className="ml-2">#{e.employeeNumber}</span> : null}
          </div>
        </div>
        {canEdit && e.status === "active" && !e.userId ? (
          <Button variant="secondary" onClick={() => setInviting(true)}>
            Invite
          </Button>
        ) : null}
        {/* The full-screen profile, for those whose menu offers no way to the employee pages. */}
        <Button variant="secondary" onClick={() => setView("employee-detail", { employeeId: e.id })}>
          Full profile
        </Button>
        {canEdit ? <Button onClick={() => setEditing(true)}>Edit</Button> : null}
      </div>
      <div className="grid gap-4 lg:grid-cols-2">
        <Card title="Contact">
          <Fact label="Work email" value={dash(e.workEmail)} />
          <Fact label="Personal email" value={dash(e.personalEmail)} />
          <Fact label="Phone" value={dash(e.phone)} />
          <Fact label="Date of birth" value={date(e.dateOfBirth)} />
          <Fact label="Gender" value={genderLabel(e.gender)} />
          <Fact label="Address" value={dash(e.address)} />
        </Card>
        <Card title="Employment">
          <Fact label="Joining date" value={date(e.joiningDate)} />
          <Fact label="Type" value={employmentTypeLabel(e.employmentType)} />
          <Fact label="Manager" value={dash(e.manager ? fullName(e.manager) : null)} />
          <Fact label="Emergency contact" value={dash(e.emergencyContactName)} />
          <Fact label="Emergency phone" value={dash(e.emergencyContactPhone)} />
          {seesPay && e.salary ? <Fact label="Base salary" value={formatMoney(e.salary.base, e.salary.currency)} /> : null}
        </Card>
        <Documents employeeId={e.id} />
      </div>
      <ProfileSections employee={e} />
      {editing ? <EmployeeFormDialog mode="edit" employee={e} draft={null} drafts={drafts} onClose={() => setEditing(false)} /> : null}
      {inviting ? <InviteDialog employee={e} onClose={() => setInviting(false)} /> : null}
    </div>
  );
}

function Card({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="rounded-lg border border-border bg-surface p-4">
      <h3 className="mb-3 text-sm font-semibold">{title}</h3>
      <dl className="grid grid-cols-[10rem_1fr] gap-x-4 gap-y-2 text-sm">{children}</dl>
    </section>
  );
}

function Fact({ label, value }: { label: string; value: string }) {
  return (
    <>
      <dt className="text-text-muted">{label}</dt>
      <dd className="min-w-0 break-words">{value}</dd>
    </>
  );
}

function Documents({ employeeId }: { employeeId: string }) {
  const org = useMainStore((s) => s.organisationId);
  const q = useQuery({ queryKey: hrKeys.documents(org, employeeId), queryFn: () => getEmployeeDocuments(employeeId), staleTime: STALE_MS.employees });
  return (
    <section className="rounded-lg border border-border bg-surface p-4" data-testid="documents-card">
      <h3 className="mb-3 text-sm font-semibold">Documents</h3>
      {q.isPending ? (
        <Spinner />
      ) : q.isError ? (
        <HrError error={q.error} onRetry={() => void q.refetch()} />
      ) : q.data.length ? (
        <ul className="space-y-1 text-sm">
          {q.data.map((d) => (
            <li key={d.id} className="flex justify-between gap-2">
              <span className="truncate">{d.name || d.fileId || d.id}</span>
              <span className="text-text-muted">{d.category || "document"}</span>
            </li>
          ))}
        </ul>
      ) : (
        <p className="text-sm text-text-muted">No documents on file.</p>
      )}
    </section>
  );
}

const SLOT_TITLES: Array<[RecordSectionId, string]> = [
  ["addresses", SECTION_TITLES.addresses],
  ["contacts", "Emergency contacts"],
  ["family", SECTION_TITLES.family],
  ["education", SECTION_TITLES.education],
  ["experience", SECTION_TITLES.experience],
  ["bank", "Bank accounts"],
  ["statutory", SECTION_TITLES.statutory],
  ["skills", SECTION_TITLES.skills],
];

/** The personal records, as the modules that keep them fill the slots; bank and statutory only when the service sent them. */
function ProfileSections({ employee: e }: { employee: Employee }) {
  const org = useMainStore((s) => s.organisationId);
  const me = useMe()?.id ?? null;
  const edits = usePermission("hrms.employee.edit");
  const pays = usePermission("hrms.payroll.manage");
  const q = useQuery({ queryKey: hrKeys.profile(org, e.id), queryFn: () => getEmployeeProfile(e.id), staleTime: STALE_MS.employees });
  if (q.isError) return <HrError fallback="Couldn't load the employee profile." error={q.error} onRetry={() => void q.refetch()} />;
  const profile = q.data;
  if (!profile) return null;
  const canEdit = canEditRecords(e, me, (p) => (p === "hrms.employee.edit" ? edits : p === "hrms.payroll.manage" ? pays : false));
  const shown = SLOT_TITLES.filter(([id]) => (id === "bank" ? "bankAccounts" in profile : id === "statutory" ? "statutoryProfile" in profile : true));
  return (
    <div className="grid gap-4 lg:grid-cols-2" data-testid="profile-sections">
      {shown.map(([id, title]) => {
        const View = recordSection(id);
        return View ? (
          <Card key={id} title={title}>
            <div className="col-span-2">
              <View employee={e} profile={profile} canEdit={canEdit} />
            </div>
          </Card>
        ) : null;
      })}
    </div>
  );
}
