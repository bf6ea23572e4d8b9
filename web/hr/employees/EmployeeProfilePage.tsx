// The full-screen employee profile for the store's `activeEmployeeId`: the header with its facts and
// actions, then the collapsible sections, the personal-record ones filled through the kit's slots.
import { useRef, useState, type ReactNode, type Ref } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { ArrowLeft, ChevronDown, ChevronRight, Pencil } from "lucide-react";
import { openDirectChannel } from "@/api/direct";
import { errorMessage } from "@/api/errors";
import { displayName, getUsers } from "@/api/users";
import { queryKeys } from "@/api/query";
import { usePermission } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { formatDate } from "@/ui/dates";
import { Spinner } from "@/ui/misc";
import { getEmployee, getEmployeeProfile, hrKeys, refreshAfter, STALE_MS, updateEmployee } from "../kit/api";
import { CURRENCIES } from "../kit/form";
import { canEditRecords, editMyDetailsView, recordSection, type RecordSectionId } from "../kit/profile-slots";
import { capitalWords, departmentName, designationName, effectiveStatus, employmentTypeLabel, fullName, genderLabel, initials } from "../kit/records";
import type { Employee, EmployeeProfile } from "../kit/types";
import { Choice, EmployeePhoto, HrError, StatusBadge } from "../kit/ui";
import { EmployeeFormDialog } from "./EmployeeForm";
import {
  aboutSentence,
  assetTitle,
  compensationBody,
  compensationText,
  emergencyContacts,
  experienceYears,
  hasBankOrStatutory,
  NO_SALARY,
  SECTION_TITLES,
  visibleSections,
  type ProfileSectionId,
} from "./profile";
import { useEmployees, useMe, useMembersWithUsers } from "./queries";
import { draftEmployees } from "../kit/drafts";
import { useEmployeeAssets, useEmployeeProjects } from "./work";

const dash = (v: string | null | undefined) => v || "—";
const day = (v: string | null | undefined) => (v ? formatDate(v.slice(0, 10)) : "—");

export default function EmployeeProfilePage() {
  const org = useMainStore((s) => s.organisationId);
  const id = useMainStore((s) => s.activeEmployeeId);
  const setView = useMainStore((s) => s.setActiveView);
  const back = (
    <Button variant="ghost" size="sm" onClick={() => setView("employees")}>
      <ArrowLeft size={14} /> Employee Details
    </Button>
  );
  const employee = useQuery({ queryKey: hrKeys.employee(org, id ?? ""), queryFn: () => getEmployee(id!), staleTime: STALE_MS.employees, enabled: !!id });
  const profile = useQuery({ queryKey: hrKeys.profile(org, id ?? ""), queryFn: () => getEmployeeProfile(id!), staleTime: STALE_MS.employees, enabled: !!id });
  return (
    <div data-testid="page" data-view="employee-detail" className="h-full overflow-auto p-6 text-text">
      <div className="mb-4">{back}</div>
      {!id ? (
        <p className="text-sm text-text-muted">No employee chosen.</p>
      ) : employee.isPending ? (
        <Spinner />
      ) : employee.isError ? (
        <HrError error={employee.error} onRetry={() => void employee.refetch()} />
      ) : (
        <Profile employee={employee.data} profile={profile.data ?? null} profileQuery={profile} />
      )}
    </div>
  );
}

function Profile({
  employee: e,
  profile,
  profileQuery,
}: {
  employee: Employee;
  profile: EmployeeProfile | null;
  profileQuery: { isError: boolean; isPending: boolean; error: unknown; refetch: () => unknown };
}) {
  const me = useMe()?.id ?? null;
  const canEdit = usePermission("hrms.employee.edit");
  const seesPay = usePermission("hrms.payroll.view");
  const managesPay = usePermission("hrms.payroll.manage");
  const setView = useMainStore((s) => s.setActiveView);
  const [editing, setEditing] = useState<"form" | "mine" | null>(null);
  const [opening, setOpening] = useState(false);
  const bankRef = useRef<HTMLElement>(null);
  const all = useEmployees({}, canEdit);
  const { members, users } = useMembersWithUsers(canEdit);
  const drafts = all.data && members.data ? draftEmployees(members.data, users.data ?? [], all.data) : [];
  const own = !!me && e.userId === me;
  const EditMine = editMyDetailsView();
  const recordsEditable = canEditRecords(e, me, (p) => (p === "hrms.employee.edit" ? canEdit : p === "hrms.payroll.manage" ? managesPay : false));
  const name = fullName(e);
  const years = experienceYears(profile?.skills);
  const title = designationName(e);
  const manager = e.manager ? fullName(e.manager) : "";

  async function message() {
    setOpening(true);
    try {
      setView("dm", { channelId: await openDirectChannel(e.userId!) });
    } catch (err) {
      toast.error(errorMessage(err, "Couldn't open the conversation."));
    } finally {
      setOpening(false);
    }
  }

  return (
    <div className="space-y-4" data-testid="employee-profile">
      <header className="flex flex-wrap items-start gap-4 rounded-lg border border-border bg-surface p-5">
        <EmployeePhoto name={name} fileId={e.avatarFileId} size={72} />
        <div className="min-w-0 flex-1 space-y-2">
          <div className="flex flex-wrap items-center gap-2">
            <h1 className="text-xl font-semibold" data-testid="employee-name">
              {name}
            </h1>
            <StatusBadge status={effectiveStatus(e)} />
          </div>
          <div className="flex flex-wrap gap-x-3 text-sm text-text-muted">
            {title !== "—" ? <span>• {title}</span> : null}
            {years > 0 ? <span data-testid="experience">• {years}+ years of Experience</span> : null}
          </div>
          <dl className="grid grid-cols-2 gap-x-6 gap-y-2 pt-2 text-sm sm:grid-cols-4">
            <HeadFact label="Employee ID" value={dash(e.employeeNumber)} />
            <HeadFact label="Team" value={departmentName(e)} />
            <HeadFact label="Date Of Join" value={day(e.joiningDate)} />
            <div>
              <dt className="text-xs text-text-muted">Report Office</dt>
              <dd className="flex items-center gap-2">
                {manager ? (
                  <>
                    <span
                      aria-hidden
                      className="inline-flex h-6 w-6 items-center justify-center rounded-full bg-primary-subtle text-[10px] font-semibold text-on-primary-subtle"
                    >
                      {initials(manager)}
                    </span>
                    {manager}
                  </>
                ) : (
                  "—"
                )}
              </dd>
            </div>
          </dl>
        </div>
        <div className="flex flex-wrap gap-2">
          {canEdit ? (
            <Button onClick={() => setEditing("form")}>
              <Pencil size={14} /> Edit Info
            </Button>
          ) : own && EditMine ? (
            <Button onClick={() => setEditing("mine")}>
              <Pencil size={14} /> Edit Info
            </Button>
          ) : null}
          {e.userId && !own ? (
            <Button variant="secondary" disabled={opening} onClick={() => void message()}>
              Message
            </Button>
          ) : null}
          {hasBankOrStatutory(profile) ? (
            <Button variant="secondary" onClick={() => bankRef.current?.scrollIntoView({ behavior: "smooth", block: "start" })}>
              Bank & Statutory
            </Button>
          ) : null}
        </div>
      </header>
      {profileQuery.isError ? (
        <HrError fallback="Couldn't load the employee profile." error={profileQuery.error} onRetry={() => void profileQuery.refetch()} />
      ) : null}
      {visibleSections(seesPay, profile).map((sid) => (
        <SectionBody
          key={sid}
          id={sid}
          employee={e}
          profile={profile}
          canEdit={canEdit}
          recordsEditable={recordsEditable}
          onEdit={() => setEditing("form")}
          anchor={sid === "bank" || (sid === "statutory" && !profile?.bankAccounts) ? bankRef : undefined}
        />
      ))}
      {editing === "form" ? <EmployeeFormDialog mode="edit" employee={e} draft={null} drafts={drafts} onClose={() => setEditing(null)} /> : null}
      {editing === "mine" && EditMine ? <EditMine employee={e} onClose={() => setEditing(null)} /> : null}
    </div>
  );
}

function HeadFact({ label, value }: { label: string; value: string }) {
  return (
    <div>
      <dt className="text-xs text-text-muted">{label}</dt>
      <dd>{value}</dd>
    </div>
  );
}

const RECORD_SECTIONS: ReadonlySet<string> = new Set<RecordSectionId>(["bank", "statutory", "family", "education", "experience", "addresses", "skills"]);

function SectionBody({
  id,
  employee: e,
  profile,
  canEdit,
  recordsEditable,
  onEdit,
  anchor,
}: {
  id: ProfileSectionId;
  employee: Employee;
  profile: EmployeeProfile | null;
  canEdit: boolean;
  recordsEditable: boolean;
  onEdit: () => void;
  anchor?: Ref<HTMLElement>;
}) {
  if (RECORD_SECTIONS.has(id)) {
    const View = recordSection(id as RecordSectionId);
    if (!View || !profile) return null;
    return (
      <Section id={id} anchor={anchor}>
        <View employee={e} profile={profile} canEdit={recordsEditable} />
      </Section>
    );
  }
  switch (id) {
    case "basic":
      return (
        <Section id={id} onEdit={canEdit ? onEdit : undefined}>
          <Facts>
            <Fact label="Phone" value={dash(e.phone)} />
            <Fact label="Email" value={dash(e.workEmail)} />
            <Fact label="Status" value={capitalWords(effectiveStatus(e))} />
            <Fact label="Birthday" value={day(e.dateOfBirth)} />
            <Fact label="Gender" value={genderLabel(e.gender)} />
            <Fact label="Address" value={dash(e.address)} />
          </Facts>
        </Section>
      );
    case "personal":
      return (
        <Section id={id} onEdit={canEdit ? onEdit : undefined}>
          <Facts>
            {profile && "statutoryProfile" in profile ? <Fact label="Passport No" value={dash(profile.statutoryProfile?.passportNumber)} /> : null}
            <Fact label="Personal email" value={dash(e.personalEmail)} />
            <Fact label="Employment type" value={employmentTypeLabel(e.employmentType)} />
            <Fact label="Location" value={dash(e.location?.name)} />
          </Facts>
        </Section>
      );
    case "emergency": {
      const lines = emergencyContacts(e, profile);
      const Contacts = recordSection("contacts");
      const structured = !!profile?.emergencyContacts.length;
      return (
        <Section id={id}>
          {Contacts && profile ? (
            <>
              {!structured && lines.length ? <ContactLines lines={lines} /> : null}
              <Contacts employee={e} profile={profile} canEdit={recordsEditable} hideEmpty={!structured && lines.length > 0} />
            </>
          ) : lines.length ? (
            <ContactLines lines={lines} />
          ) : (
            <p className="text-sm text-text-muted">No emergency contacts on file.</p>
          )}
        </Section>
      );
    }
    case "compensation":
      return (
        <Section id={id}>
          <Compensation employee={e} canEdit={canEdit} />
        </Section>
      );
    case "about":
      return (
        <Section id={id}>
          <p className="text-sm" data-testid="about">
            {aboutSentence(e, formatDate)}
          </p>
        </Section>
      );
    case "work":
      return (
        <Section id={id}>
          <Work employee={e} />
        </Section>
      );
    default:
      return null;
  }
}

function ContactLines({ lines }: { lines: ReturnType<typeof emergencyContacts> }) {
  return (
    <ul className="space-y-2 text-sm" data-testid="emergency-contacts">
      {lines.map((c, i) => (
        <li key={i} className="flex flex-wrap gap-x-3">
          <span className="w-24 text-text-muted">{c.label}</span>
          <span className="font-medium">{c.name}</span>
          {c.detail ? <span className="text-text-muted">{c.detail}</span> : null}
        </li>
      ))}
    </ul>
  );
}

function Section({ id, children, onEdit, anchor }: { id: ProfileSectionId; children: ReactNode; onEdit?: () => void; anchor?: Ref<HTMLElement> }) {
  const [open, setOpen] = useState(true);
  const title = SECTION_TITLES[id];
  return (
    <section ref={anchor} data-testid={`section-${id}`} className="scroll-mt-4 rounded-lg border border-border bg-surface">
      <div className="flex items-center gap-2 px-4 py-3">
        <button type="button" aria-expanded={open} className="flex flex-1 items-center gap-2 text-left font-semibold" onClick={() => setOpen((o) => !o)}>
          {open ? <ChevronDown size={16} /> : <ChevronRight size={16} />}
          {title}
        </button>
        {onEdit ? (
          <Button size="sm" variant="ghost" aria-label={`Edit ${title}`} onClick={onEdit}>
            <Pencil size={14} />
          </Button>
        ) : null}
      </div>
      {open ? <div className="border-t border-border px-4 py-3">{children}</div> : null}
    </section>
  );
}

function Facts({ children }: { children: ReactNode }) {
  return <dl className="grid gap-x-6 gap-y-2 text-sm sm:grid-cols-[10rem_1fr]">{children}</dl>;
}

function Fact({ label, value }: { label: string; value: string }) {
  return (
    <>
      <dt className="text-text-muted">{label}</dt>
      <dd className="min-w-0 break-words">{value}</dd>
    </>
  );
}

function Compensation({ employee: e, canEdit }: { employee: Employee; canEdit: boolean }) {
  const org = useMainStore((s) => s.organisationId);
  const qc = useQueryClient();
  const shown = compensationText(e.salary);
  const [base, setBase] = useState(e.salary?.base ? String(e.salary.base) : "");
  const [currency, setCurrency] = useState((e.salary?.currency || "INR").toUpperCase());
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const body = compensationBody(e.salary, base, currency);

  async function save() {
    if (!body) return;
    setSaving(true);
    setError(null);
    try {
      await updateEmployee(e.id, body);
      await refreshAfter(qc, "employee", org);
    } catch (err) {
      setError(errorMessage(err, "Couldn't save the employee."));
    } finally {
      setSaving(false);
    }
  }

  return (
    <div className="space-y-3" data-testid="compensation">
      {shown ? (
        <div>
          <div className="text-2xl font-semibold tabular-nums">{shown.amount}</div>
          <div className="text-xs text-text-muted">{shown.period}</div>
        </div>
      ) : (
        <p className="text-sm text-text-muted">{NO_SALARY}</p>
      )}
      {canEdit ? (
        <form
          className="flex flex-wrap items-end gap-2"
          onSubmit={(ev) => {
            ev.preventDefault();
            void save();
          }}
        >
          <label className="flex flex-col gap-1 text-sm">
            <span className="font-medium">Base salary</span>
            <input
              aria-label="Base salary"
              inputMode="decimal"
              placeholder="e.g. 150000"
              className="h-9 w-40 rounded-md border border-border bg-background px-2 text-sm"
              value={base}
              onChange={(ev) => setBase(ev.target.value)}
            />
          </label>
          <Choice label="Currency" value={currency} onChange={setCurrency} options={CURRENCIES.map((c) => [c, c] as const)} />
          <Button type="submit" disabled={!body || saving}>
            {saving ? "Saving…" : "Save"}
          </Button>
          {error ? (
            <p role="alert" className="w-full text-sm text-red-600 dark:text-red-400">
              {error}
            </p>
          ) : null}
        </form>
      ) : null}
    </div>
  );
}

function Work({ employee: e }: { employee: Employee }) {
  const [tab, setTab] = useState<"projects" | "assets">("projects");
  return (
    <div className="space-y-3">
      <div role="tablist" className="flex gap-1">
        {(["projects", "assets"] as const).map((t) => (
          <button
            key={t}
            role="tab"
            type="button"
            aria-selected={tab === t}
            className={`rounded-md px-3 py-1 text-sm capitalize ${tab === t ? "bg-primary text-on-primary" : "text-text-muted hover:bg-surface-elevated"}`}
            onClick={() => setTab(t)}
          >
            {t}
          </button>
        ))}
      </div>
      {tab === "projects" ? <Projects userId={e.userId ?? null} /> : <Assets userId={e.userId ?? null} />}
    </div>
  );
}

function Projects({ userId }: { userId: string | null }) {
  const q = useEmployeeProjects(userId, usePermission("collaboration.project.view"));
  const owners = [...new Set((q.data ?? []).map((p) => p.project.ownerId).filter((x): x is string => !!x))];
  const users = useQuery({ queryKey: queryKeys.users(owners), queryFn: () => getUsers(owners), staleTime: 60_000, enabled: owners.length > 0 });
  if (q.isPending) return <Spinner />;
  if (q.isError) return <HrError error={q.error} onRetry={() => void q.refetch()} />;
  const rows = q.data ?? [];
  if (!rows.length) return <p className="text-sm text-text-muted">No project assignments.</p>;
  return (
    <ul className="grid gap-3 md:grid-cols-2" data-testid="employee-projects">
      {rows.map(({ project: p, total, done }) => (
        <li key={p.id} className="rounded-md border border-border p-3 text-sm">
          <div className="font-medium">{p.name}</div>
          <div className="text-text-muted">
            {total} tasks • {done} Completed
          </div>
          <dl className="mt-2 grid grid-cols-2 gap-2 text-xs">
            <div>
              <dt className="text-text-muted">Deadline</dt>
              <dd>{day(p.targetDate)}</dd>
            </div>
            <div>
              <dt className="text-text-muted">Project Lead</dt>
              <dd>
                {displayName(
                  (users.data ?? []).find((u) => u.id === p.ownerId),
                  "—",
                )}
              </dd>
            </div>
          </dl>
        </li>
      ))}
    </ul>
  );
}

function Assets({ userId }: { userId: string | null }) {
  const q = useEmployeeAssets(userId);
  if (q.isPending) return <Spinner />;
  if (q.isError) return <HrError error={q.error} onRetry={() => void q.refetch()} />;
  const rows = q.data ?? [];
  if (!rows.length) return <p className="text-sm text-text-muted">No assets assigned.</p>;
  return (
    <ul className="space-y-2" data-testid="employee-assets">
      {rows.map((a) => (
        <li key={a.id} className="flex flex-wrap items-center justify-between gap-2 rounded-md border border-border p-3 text-sm">
          <div>
            <div className="font-medium">{assetTitle(a)}</div>
            <div className="text-xs text-text-muted">since {day(a.currentAssignment?.assignedAt)}</div>
          </div>
          <StatusBadge status={a.status} />
        </li>
      ))}
    </ul>
  );
}
