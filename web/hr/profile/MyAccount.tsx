// My Account (the settings section `account`): the signed-in user's own profile with its completeness
// and checklist, one section in edit mode at a time, employment facts, bank and statutory details and
// personal documents.
import { useReducer, useRef, useState, type ReactNode } from "react";
import { queryOptions, useQuery, useQueryClient } from "@tanstack/react-query";
import { Camera, Check, Circle } from "lucide-react";
import { getMe, type User } from "@/api/auth";
import { errorMessage } from "@/api/errors";
import { queryKeys } from "@/api/query";
import { uploadFile } from "@/desktop/upload";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { formatDate } from "@/ui/dates";
import { Input } from "@/ui/input";
import { Spinner } from "@/ui/misc";
import { registerViewReads, prefetchAll, useFirstReadsTogether } from "@/shell/view-reads";
import { hrKeys, myEmployeeQuery, refreshAfter, STALE_MS } from "../kit/api";
import { GENDER_CHOICES } from "../kit/form";
import { departmentName, designationName, fullName } from "../kit/records";
import type { Employee, EmployeeProfile } from "../kit/types";
import { Choice, EmployeePhoto, HrError } from "../kit/ui";
import {
  accountReducer,
  checklist,
  completeness,
  employmentTypeWords,
  idleAccount,
  personalCalls,
  relationshipChoices,
  type SectionId,
  type Values,
} from "./account";
import { getMyDocuments, getMyProfile, OWN, refreshProfile, refreshUser, saveRecord, updateMyEmployee, updateProfile } from "./api";
import { MyDocuments } from "./MyDocuments";
import { primaryOf, SPECS } from "./records";
import { RecordCard } from "./RecordCard";

type Tab = "profile" | "employment" | "bank" | "documents";
const TABS: Array<[Tab, string]> = [
  ["profile", "Profile"],
  ["employment", "Employment"],
  ["bank", "Bank & Statutory"],
  ["documents", "Documents"],
];
const NO_RECORD =
  "No employee record is linked to your account yet — ask your HR team to add you or link your member account on your employee record to see employment, bank and document details here.";

const s = (v: unknown) => (typeof v === "string" ? v : v == null ? "" : String(v));
const orNull = (v: string | undefined) => (v ?? "").trim() || null;
const day = (v: string | null | undefined) => (v ? formatDate(v.slice(0, 10)) : "—");

type Row = { id: string; isPrimary?: unknown } & Record<string, unknown>;
const addressesOf = (p: EmployeeProfile | null) => (p?.addresses ?? []) as Row[];

/** What a section starts from each time it enters edit mode. */
function storedValues(id: SectionId, user: User | null, e: Employee | null, p: EmployeeProfile | null): Values {
  switch (id) {
    case "personal":
      return e
        ? { firstName: e.firstName, lastName: e.lastName, gender: s(e.gender), dateOfBirth: s(e.dateOfBirth).slice(0, 10) }
        : { firstName: s(user?.firstName), lastName: s(user?.lastName) };
    case "contact":
      return { phone: s(e?.phone), personalEmail: s(e?.personalEmail) };
    case "address": {
      const a = primaryOf(addressesOf(p));
      return Object.fromEntries(["line1", "line2", "city", "state", "postalCode", "country"].map((k) => [k, s(a?.[k])]));
    }
    case "emergency": {
      const c = primaryOf(p?.emergencyContacts);
      return c
        ? { name: c.name, relationship: s(c.relationship), phone: c.phone }
        : { name: s(e?.emergencyContactName), relationship: "", phone: s(e?.emergencyContactPhone) };
    }
    default:
      return {};
  }
}

// The user, the own record, its profile and its documents: read side by side (one round trip, not
// two), and started as the section is asked for, before its render.
const accountReads = (org: string | null) => ({
  user: queryOptions({ queryKey: queryKeys.me, queryFn: getMe, staleTime: 60_000 }),
  mine: myEmployeeQuery(org),
  profile: queryOptions({ queryKey: hrKeys.profile(org, OWN), queryFn: getMyProfile, staleTime: STALE_MS.employees }),
  docs: queryOptions({ queryKey: hrKeys.documents(org, OWN), queryFn: getMyDocuments, staleTime: 60_000 }),
});
registerViewReads("settings/account", ({ client, organisationId }) => prefetchAll(client, accountReads(organisationId)));

export default function MyAccount() {
  const org = useMainStore((st) => st.organisationId);
  const reads = accountReads(org);
  const user = useQuery(reads.user);
  const mine = useQuery(reads.mine);
  const e = mine.data ?? null;
  const profile = useQuery(reads.profile);
  const docs = useQuery(reads.docs);
  const [state, dispatch] = useReducer(accountReducer, idleAccount);
  const [tab, setTab] = useState<Tab>("profile");
  const [showList, setShowList] = useState(false);
  const qc = useQueryClient();

  // Every section is drawn once its reads are in, together: drawn as each answer landed, the page was
  // laid out and painted again per answer.
  const shown = useFirstReadsTogether(user.isPending || mine.isPending || profile.isPending || docs.isPending);

  if (!shown || user.isPending || mine.isPending) return <Spinner />;
  if (mine.isError) return <HrError fallback="Couldn't load your employee details." error={mine.error} onRetry={() => void mine.refetch()} />;
  const u = user.data ?? null;
  const p = profile.data ?? null;
  const items = checklist(u, e, p, docs.data ?? null);
  const percent = completeness(items);

  const edit = (id: SectionId) => dispatch({ type: "edit", section: id, stored: storedValues(id, u, e, p) });
  const v = state.values;

  async function run(failure: string, check: string | null, work: () => Promise<unknown>) {
    if (check) return dispatch({ type: "failed", message: check });
    dispatch({ type: "saving" });
    try {
      await work();
      dispatch({ type: "saved" });
    } catch (err) {
      dispatch({ type: "failed", message: errorMessage(err, failure) });
    }
  }

  async function refreshOwn() {
    await Promise.all([refreshAfter(qc, "employee", org), refreshUser(qc), e ? refreshProfile(qc, org, e.id) : null]);
  }

  function save() {
    switch (state.editing) {
      case "personal":
        return run("Couldn't save your details.", v.firstName?.trim() ? null : "First name is required.", async () => {
          for (const call of personalCalls(v, u, !!e)) await (call.to === "employee" ? updateMyEmployee(call.body) : updateProfile(call.body));
          await refreshOwn();
        });
      case "contact":
        return run("Couldn't save your contact details.", null, async () => {
          await updateMyEmployee({ phone: orNull(v.phone), personalEmail: orNull(v.personalEmail) });
          await refreshOwn();
        });
      case "address":
        return run("Couldn't save your address.", v.line1?.trim() ? null : "Address line 1 is required.", async () => {
          const a = primaryOf(addressesOf(p));
          const fields = Object.fromEntries(["line1", "line2", "city", "state", "postalCode", "country"].map((k) => [k, orNull(v[k])]));
          await saveRecord(SPECS.addresses, e!.id, a?.id ?? null, a ? fields : { ...fields, type: "home", isPrimary: true });
          await refreshProfile(qc, org, e!.id);
        });
      case "emergency":
        return run("Couldn't save your emergency contact.", v.name?.trim() && v.phone?.trim() ? null : "Contact name and phone are required.", async () => {
          const c = primaryOf(p?.emergencyContacts);
          const body = { name: v.name.trim(), relationship: orNull(v.relationship), phone: v.phone.trim() };
          await saveRecord(SPECS.contacts, e!.id, c?.id ?? null, c ? body : { ...body, isPrimary: true });
          await refreshProfile(qc, org, e!.id);
        });
      default:
        // The lists' manage mode saves each record in its dialog: leaving it is all that is left.
        return dispatch({ type: "saved" });
    }
  }

  const section = (id: SectionId, title: string, body: ReactNode) => (
    <AccountSection
      key={id}
      id={id}
      title={title}
      editing={state.editing === id}
      locked={!!state.editing && state.editing !== id}
      error={state.editing === id ? state.error : ""}
      onEdit={() => edit(id)}
      onDone={id === "education" || id === "experience" || id === "skills" ? () => dispatch({ type: "saved" }) : undefined}
    >
      {body}
    </AccountSection>
  );

  const field = (id: SectionId, key: string, label: string, opts: { required?: boolean; placeholder?: string; type?: string } = {}) => (
    <TextField
      key={key}
      label={label}
      required={opts.required}
      placeholder={opts.placeholder}
      type={opts.type}
      editing={state.editing === id}
      value={state.editing === id ? (v[key] ?? "") : ""}
      shown={storedValues(id, u, e, p)[key] ?? ""}
      onChange={(x) => dispatch({ type: "change", key, value: x })}
    />
  );

  const name = (e ? fullName(e) : fullName({ firstName: u?.firstName, lastName: u?.lastName })) || "User";

  return (
    <div className="space-y-4 text-text" data-testid="my-account" data-settled={!e || (profile.isSuccess && docs.isSuccess) ? "true" : "false"}>
      <header className="flex flex-wrap items-center gap-4">
        {/* Wide enough to keep its title on one line; the completeness goes below when space is short. */}
        <div className="min-w-48 flex-1">
          <h2 className="text-lg font-semibold">My Account</h2>
          <p className="text-sm text-text-muted">Manage your personal information, contact details and employment profile.</p>
        </div>
        <div className="flex items-center gap-3">
          <Ring percent={percent} />
          <div className="text-sm">
            <div className="font-medium">Profile Completeness</div>
            <div className="text-xs text-text-muted">Complete your profile to keep your information up to date.</div>
            <Button size="sm" variant="ghost" className="px-0" onClick={() => setShowList(true)}>
              View Checklist
            </Button>
          </div>
        </div>
      </header>

      <ProfileCard
        user={u}
        employee={e}
        name={name}
        editing={!!state.editing}
        saving={state.saving}
        onCancel={() => dispatch({ type: "cancel" })}
        onSave={() => void save()}
      />

      {!e ? (
        <>
          <p className="rounded-md border border-border bg-surface-elevated p-3 text-sm" data-testid="no-record">
            {NO_RECORD}
          </p>
          {section(
            "personal",
            "Personal Information",
            <Grid>{[field("personal", "firstName", "First Name", { required: true }), field("personal", "lastName", "Last Name", { required: true })]}</Grid>,
          )}
        </>
      ) : (
        <>
          <div role="tablist" aria-label="My Account" className="flex gap-1 border-b border-border">
            {TABS.map(([id, label]) => (
              <button
                key={id}
                role="tab"
                type="button"
                aria-selected={tab === id}
                className={`-mb-px border-b-2 px-3 py-2 text-sm ${tab === id ? "border-primary font-medium text-text" : "border-transparent text-text-muted hover:text-text"}`}
                onClick={() => {
                  dispatch({ type: "tab" });
                  setTab(id);
                }}
              >
                {label}
              </button>
            ))}
          </div>
          {profile.isError ? <HrError fallback="Couldn't load your full profile." error={profile.error} onRetry={() => void profile.refetch()} /> : null}
          {tab === "profile" ? (
            <div className="space-y-4">
              {section(
                "personal",
                "Personal Information",
                <Grid>
                  {field("personal", "firstName", "First Name", { required: true })}
                  {field("personal", "lastName", "Last Name", { required: true })}
                  <SelectField
                    label="Gender"
                    required
                    editing={state.editing === "personal"}
                    value={state.editing === "personal" ? (v.gender ?? "") : s(e.gender)}
                    options={GENDER_CHOICES}
                    onChange={(x) => dispatch({ type: "change", key: "gender", value: x })}
                  />
                  {field("personal", "dateOfBirth", "Date of Birth", { type: "date" })}
                </Grid>,
              )}
              {section(
                "contact",
                "Contact Information",
                <Grid>
                  {field("contact", "phone", "Phone", { required: true, placeholder: "+91 00000 00000" })}
                  {field("contact", "personalEmail", "Personal Email", { required: true })}
                </Grid>,
              )}
              {section(
                "address",
                "Address",
                <Grid>
                  {field("address", "line1", "Address Line 1", { required: true })}
                  {field("address", "line2", "Address Line 2")}
                  {field("address", "city", "City", { required: true })}
                  {field("address", "state", "State / Province", { required: true })}
                  {field("address", "postalCode", "Postal Code", { required: true })}
                  {field("address", "country", "Country", { required: true })}
                </Grid>,
              )}
              {section(
                "emergency",
                "Emergency Contact",
                <Emergency
                  editing={state.editing === "emergency"}
                  values={state.editing === "emergency" ? v : storedValues("emergency", u, e, p)}
                  onChange={(key, value) => dispatch({ type: "change", key, value })}
                />,
              )}
              {p
                ? (
                    [
                      ["education", "Education Details", "education", "Add education"],
                      ["experience", "Experience", "experience", "Add experience"],
                      ["skills", "Skills", "skills", "Add skill"],
                    ] as const
                  ).map(([id, title, kind, add]) =>
                    section(
                      id,
                      title,
                      <RecordCard
                        kind={kind}
                        employeeId={e.id}
                        profile={p}
                        canEdit={state.editing === id}
                        addLabel={add}
                        verb={kind === "skills" ? "Remove" : "Delete"}
                      />,
                    ),
                  )
                : null}
            </div>
          ) : tab === "employment" ? (
            <EmploymentFacts employee={e} />
          ) : tab === "bank" ? (
            p && ("bankAccounts" in p || "statutoryProfile" in p) ? (
              <div className="space-y-4">
                {"bankAccounts" in p ? (
                  <Panel>
                    <RecordCard kind="bank" employeeId={e.id} profile={p} canEdit titled />
                  </Panel>
                ) : null}
                {"statutoryProfile" in p ? (
                  <Panel>
                    <RecordCard kind="statutory" employeeId={e.id} profile={p} canEdit titled />
                  </Panel>
                ) : null}
              </div>
            ) : p ? (
              <p className="text-sm text-text-muted">Bank and statutory details aren&apos;t available on your profile.</p>
            ) : null
          ) : (
            <MyDocuments employeeId={e.id} userId={u?.id ?? null} query={docs} />
          )}
        </>
      )}

      <Dialog open={showList} onOpenChange={setShowList} title="Profile checklist" description="Complete these items to finish your profile.">
        <ul className="space-y-1 text-sm" data-testid="checklist">
          {items.map((i) => (
            <li key={i.label} className="flex items-center gap-2" data-done={i.done}>
              {i.done ? <Check size={14} className="text-green-600" /> : <Circle size={14} className="text-text-muted" />}
              {i.label}
            </li>
          ))}
        </ul>
      </Dialog>
    </div>
  );
}

function Ring({ percent }: { percent: number }) {
  const r = 22;
  const c = 2 * Math.PI * r;
  return (
    <div className="relative h-14 w-14" data-testid="completeness" data-percent={percent}>
      <svg viewBox="0 0 56 56" className="h-14 w-14 -rotate-90" aria-hidden>
        <circle cx="28" cy="28" r={r} fill="none" strokeWidth="6" className="stroke-surface-elevated" />
        <circle
          cx="28"
          cy="28"
          r={r}
          fill="none"
          strokeWidth="6"
          strokeLinecap="round"
          className="stroke-primary"
          strokeDasharray={`${(percent / 100) * c} ${c}`}
        />
      </svg>
      <span className="absolute inset-0 flex items-center justify-center text-xs font-semibold">{percent}%</span>
    </div>
  );
}

function ProfileCard({
  user,
  employee: e,
  name,
  editing,
  saving,
  onCancel,
  onSave,
}: {
  user: User | null;
  employee: Employee | null;
  name: string;
  editing: boolean;
  saving: boolean;
  onCancel(): void;
  onSave(): void;
}) {
  const qc = useQueryClient();
  const input = useRef<HTMLInputElement>(null);
  const [uploading, setUploading] = useState(false);
  const [error, setError] = useState("");

  async function photo(file: File | undefined) {
    if (!file || !file.type.startsWith("image/") || !user) return;
    setUploading(true);
    setError("");
    try {
      const stored = await uploadFile(file, { resourceType: "avatar", resourceId: user.id });
      await updateProfile({ avatarFileId: stored.id });
      await refreshUser(qc);
    } catch {
      setError("The upload failed — please try again.");
    } finally {
      setUploading(false);
    }
  }

  return (
    <Panel>
      <div className="flex flex-wrap items-center gap-4">
        <div className="relative">
          <EmployeePhoto name={name} fileId={user?.avatarFileId || e?.avatarFileId} size={64} />
          <button
            type="button"
            aria-label="Change photo"
            disabled={uploading}
            className="absolute -bottom-1 -right-1 rounded-full border border-border bg-surface p-1 text-text-muted hover:text-text"
            onClick={() => input.current?.click()}
          >
            <Camera size={14} />
          </button>
          <input
            ref={input}
            type="file"
            accept="image/*"
            aria-label="Photo file"
            className="hidden"
            onChange={(ev) => {
              void photo(ev.target.files?.[0]);
              ev.target.value = "";
            }}
          />
        </div>
        <div className="min-w-0 flex-1 text-sm">
          <div className="text-base font-semibold" data-testid="account-name">
            {name}
          </div>
          <div className="text-text-muted">{employmentTypeWords(e?.employmentType)}</div>
          <div className="text-text-muted">{user?.email}</div>
          {e ? (
            <div className="flex flex-wrap gap-x-3 text-xs text-text-muted">
              {e.employeeNumber ? <span>{e.employeeNumber}</span> : null}
              {departmentName(e) !== "—" ? <span>{departmentName(e)}</span> : null}
              {e.joiningDate ? <span>Joined {day(e.joiningDate)}</span> : null}
            </div>
          ) : null}
          {error ? (
            <p role="alert" className="text-red-600 dark:text-red-400">
              {error}
            </p>
          ) : null}
        </div>
        <div className="flex gap-2">
          <Button variant="ghost" disabled={!editing || saving} onClick={onCancel}>
            Cancel
          </Button>
          <Button disabled={!editing || saving} onClick={onSave}>
            {saving ? <Spinner /> : null}
            Save Changes
          </Button>
        </div>
      </div>
    </Panel>
  );
}

function Panel({ children }: { children: ReactNode }) {
  return <section className="rounded-lg border border-border bg-surface p-4">{children}</section>;
}

function AccountSection({
  id,
  title,
  editing,
  locked,
  error,
  onEdit,
  onDone,
  children,
}: {
  id: SectionId;
  title: string;
  editing: boolean;
  locked: boolean;
  error: string;
  onEdit(): void;
  onDone?: () => void;
  children: ReactNode;
}) {
  return (
    <section className="rounded-lg border border-border bg-surface p-4" data-testid={`account-${id}`} aria-label={title}>
      <div className="mb-3 flex items-center justify-between gap-2">
        <h3 className="text-sm font-semibold">{title}</h3>
        {editing && onDone ? (
          <Button size="sm" variant="secondary" onClick={onDone}>
            Done
          </Button>
        ) : !editing ? (
          <Button size="sm" variant="ghost" disabled={locked} onClick={onEdit} aria-label={`Edit ${title}`}>
            Edit
          </Button>
        ) : null}
      </div>
      {children}
      {error ? (
        <p role="alert" className="mt-2 text-sm text-red-600 dark:text-red-400">
          {error}
        </p>
      ) : null}
    </section>
  );
}

function Grid({ children }: { children: ReactNode }) {
  return <div className="grid gap-3 sm:grid-cols-2">{children}</div>;
}

function TextField({
  label,
  required,
  placeholder,
  type,
  editing,
  value,
  shown,
  onChange,
}: {
  label: string;
  required?: boolean;
  placeholder?: string;
  type?: string;
  editing: boolean;
  value: string;
  shown: string;
  onChange(v: string): void;
}) {
  return (
    <label className="flex flex-col gap-1 text-sm">
      <span className="text-xs font-medium text-text-muted">
        {label}
        {required ? <span aria-hidden> *</span> : null}
      </span>
      {editing ? (
        <Input aria-label={label} type={type ?? "text"} placeholder={placeholder} value={value} onChange={(ev) => onChange(ev.target.value)} />
      ) : (
        <span className="min-h-9 py-2">{(type === "date" ? (shown ? day(shown) : "") : shown) || "—"}</span>
      )}
    </label>
  );
}

function SelectField({
  label,
  required,
  editing,
  value,
  options,
  onChange,
}: {
  label: string;
  required?: boolean;
  editing: boolean;
  value: string;
  options: ReadonlyArray<readonly [string, string]>;
  onChange(v: string): void;
}) {
  if (editing) return <Choice label={label} value={value} onChange={onChange} options={[["", "—"], ...options]} />;
  return (
    <div className="flex flex-col gap-1 text-sm">
      <span className="text-xs font-medium text-text-muted">
        {label}
        {required ? <span aria-hidden> *</span> : null}
      </span>
      <span className="min-h-9 py-2">{options.find(([k]) => k === value)?.[1] ?? (value || "—")}</span>
    </div>
  );
}

function Emergency({ editing, values, onChange }: { editing: boolean; values: Values; onChange(key: string, value: string): void }) {
  return (
    <Grid>
      <TextField label="Contact Name" required editing={editing} value={values.name ?? ""} shown={values.name ?? ""} onChange={(x) => onChange("name", x)} />
      <SelectField
        label="Relationship"
        required
        editing={editing}
        value={values.relationship ?? ""}
        options={relationshipChoices(values.relationship).map((r) => [r, r] as const)}
        onChange={(x) => onChange("relationship", x)}
      />
      <TextField label="Phone" required editing={editing} value={values.phone ?? ""} shown={values.phone ?? ""} onChange={(x) => onChange("phone", x)} />
    </Grid>
  );
}

function EmploymentFacts({ employee: e }: { employee: Employee }) {
  const facts: Array<[string, string]> = [
    ["Employee ID", e.employeeNumber || "—"],
    ["Designation", designationName(e)],
    ["Department", departmentName(e)],
    ["Work Email", e.workEmail || "—"],
    ["Employment Type", e.employmentType ? employmentTypeWords(e.employmentType) : "—"],
    ["Status", e.status ? employmentTypeWords(e.status) : "—"],
    ["Joining Date", day(e.joiningDate)],
    ["Confirmation Date", day(e.confirmationDate)],
    ["Reporting Manager", e.manager ? fullName(e.manager) || "—" : "—"],
    ["Location", e.location?.name || "—"],
    ["Grade", e.grade?.name || "—"],
    ["Business Unit", e.businessUnit?.name || "—"],
  ];
  return (
    <Panel>
      <div className="mb-3 flex items-center gap-2">
        <h3 className="text-sm font-semibold">Employment Details</h3>
        <span className="rounded-full bg-surface-elevated px-2 py-0.5 text-xs text-text-secondary">Managed by HR</span>
      </div>
      <dl className="grid gap-3 text-sm sm:grid-cols-3" data-testid="employment-details">
        {facts.map(([label, value]) => (
          <div key={label}>
            <dt className="text-xs text-text-muted">{label}</dt>
            <dd>{value}</dd>
          </div>
        ))}
      </dl>
    </Panel>
  );
}
