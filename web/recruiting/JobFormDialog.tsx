// "New Job Opening" / "Edit Job Opening": the job form with its two rich-text editors, chip lists,
// the AI assistant and the unsaved-changes question on closing.
import { useEffect, useMemo, useRef, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { getMembers } from "@/api/members";
import { getMyContext } from "@/api/orgs";
import { aiAllowed } from "@/api/permissions";
import { orgKey, queryKeys } from "@/api/query";
import { displayName, getUsers } from "@/api/users";
import { useMemberContext } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { isLive } from "@/ui/live-editor";
import { Field } from "@/ui/input";
import { createJob, updateJob, useDepartments, useLocations, useRefresh } from "./api";
import { assistantJob, mergeSkills, parseSkills, textToHtml, type AssistantAction } from "./assistant";
import { ChipList } from "./ChipList";
import { JobAssistant } from "./JobAssistant";
import {
  BENEFIT_SUGGESTIONS,
  CURRENCIES,
  CUSTOM_DEPARTMENT,
  departmentOptions,
  EMPLOYMENT_TYPES,
  emptyForm,
  formOf,
  jobPayload,
  locationSuggestions,
  PRIORITIES,
  QUALIFICATION_SUGGESTIONS,
  savedText,
  SKILL_SUGGESTIONS,
  validateJob,
  WORKPLACE_TYPES,
  type FormErrors,
  type JobForm,
} from "./job-form";
import { RichTextEditor, useJobEditor } from "./RichTextEditor";
import type { JobOpening } from "./types";
import { FieldError, SelectField } from "./ui";

const pairs = (l: string[]): Array<[string, string]> => l.map((x) => [x, x]);

/** Whether the organisation's AI policy lets the job assistant run (read from the cached member context). */
function useAssistantAllowed(): boolean {
  const O = useMainStore((s) => s.organisationId);
  const context = useQuery({ queryKey: queryKeys.meContext(O), queryFn: () => getMyContext(O!), enabled: !!O, staleTime: 60_000, retry: 1 });
  return context.isSuccess && aiAllowed(context.data, "recruitmentAi");
}

/** Organisation members that are not guests, by display name. */
function usePeople() {
  const O = useMainStore((s) => s.organisationId);
  return useQuery({
    queryKey: ["members", orgKey(O), "people"],
    queryFn: async () => {
      const members = (await getMembers(O!)).filter((m) => m.role?.roleCategory !== "guest");
      const users = await getUsers(members.map((m) => m.userId));
      return users.map((u): [string, string] => [u.id, displayName(u)]).sort((a, b) => a[1].localeCompare(b[1]));
    },
    enabled: !!O,
    staleTime: 60_000,
    meta: { suppressErrorToast: true },
  });
}

export function JobFormDialog({ open, onOpenChange, job }: { open: boolean; onOpenChange(open: boolean): void; job?: JobOpening | null }) {
  const editing = !!job;
  const [form, setForm] = useState<JobForm>(() => (job ? formOf(job) : emptyForm()));
  const [errors, setErrors] = useState<FormErrors>({});
  const [saving, setSaving] = useState(false);
  const [asking, setAsking] = useState(false);
  const [assistant, setAssistant] = useState(false);
  const set = <K extends keyof JobForm>(k: K, v: JobForm[K]) => setForm((f) => ({ ...f, [k]: v }));
  const departments = useDepartments();
  const locations = useLocations();
  const people = usePeople();
  const mc = useMemberContext();
  const aiPolicyAllows = useAssistantAllowed();
  const refresh = useRefresh();
  const description = useJobEditor(form.description, (html) => set("description", html), "Job Description");
  const requirements = useJobEditor(form.requirements, (html) => set("requirements", html), "Requirements");

  // What closing compares against: the form once both editors hold their content.
  const current = () =>
    JSON.stringify({
      ...form,
      description: isLive(description) ? description.getHTML() : "",
      requirements: isLive(requirements) ? requirements.getHTML() : "",
    });
  const snapshot = useRef<string | null>(null);
  useEffect(() => {
    if (isLive(description) && isLive(requirements) && snapshot.current === null) snapshot.current = current();
  });

  const showAssistant = !!mc && (mc.can("interview.job.create") || mc.can("interview.job.edit")) && aiPolicyAllows;
  const deptOptions = useMemo(() => departmentOptions(departments.data ?? []), [departments.data]);
  const locationList = useMemo(() => locationSuggestions(locations.data ?? []), [locations.data]);
  const deptName = () => {
    if (form.department.startsWith("id:")) return (departments.data ?? []).find((d) => "id:" + d.id === form.department)?.name ?? null;
    if (form.department.startsWith("name:")) return form.department.slice(5);
    return form.department === CUSTOM_DEPARTMENT ? form.customDepartment.trim() || null : null;
  };

  const close = () => {
    if (snapshot.current !== null && current() !== snapshot.current) setAsking(true);
    else onOpenChange(false);
  };

  const save = async (saveAsDraft: boolean) => {
    const draft = saveAsDraft || (!editing && !form.publish);
    const publishing = !draft && (editing ? form.publish : true);
    const found = validateJob(form, publishing);
    setErrors(found);
    if (Object.keys(found).length) return toast.error("Please fix the highlighted fields");
    const body = jobPayload(form, { draft, existing: job ?? undefined, departments: departments.data ?? [] });
    setSaving(true);
    try {
      if (job) await updateJob(job.id, body);
      else await createJob(body);
      toast.success(savedText(form.title, String(body.status), editing));
      void refresh();
      onOpenChange(false);
    } catch (e) {
      errorToast(e, "Couldn't save the job opening");
    } finally {
      setSaving(false);
    }
  };

  const applyAssistant = (a: AssistantAction, text: string) => {
    const html = textToHtml(text);
    const end = (ed: NonNullable<typeof description>) => ed.state.doc.content.size;
    if (a.action === "skills") {
      const { skills, added } = mergeSkills(form.requiredSkills, parseSkills(text));
      set("requiredSkills", skills);
      return toast.success(`Added ${added} suggested skills`);
    }
    if (a.action === "description" && description) description.commands.setContent(html);
    if (a.action === "responsibilities" && description) description.commands.insertContentAt(end(description), "<h2>Responsibilities</h2>" + html);
    if (a.action === "requirements" && requirements) requirements.commands.setContent(html);
    if (a.action === "interview_questions" && requirements) {
      requirements.commands.insertContentAt(end(requirements), "<h3>Suggested interview questions</h3>" + html);
      toast.success("Interview questions added to requirements");
    }
    if (description) set("description", description.isEmpty ? "" : description.getHTML());
    if (requirements) set("requirements", requirements.isEmpty ? "" : requirements.getHTML());
  };

  return (
    <Dialog
      open={open}
      onOpenChange={(o) => (o ? onOpenChange(true) : close())}
      className="max-h-[92vh] w-[min(96vw,64rem)] overflow-y-auto"
      title={editing ? "Edit Job Opening" : "New Job Opening"}
      description={editing ? "Update the position details or its hiring status." : "Post a new position to the recruitment pipeline."}
    >
      <form data-testid="job-form" className="space-y-4" onSubmit={(e) => (e.preventDefault(), void save(false))}>
        {showAssistant ? (
          <div className="flex justify-end">
            <Button variant="secondary" size="sm" onClick={() => setAssistant((x) => !x)}>
              AI Assistant
            </Button>
          </div>
        ) : null}
        {assistant && showAssistant ? (
          <JobAssistant job={() => assistantJob(form, deptName())} existing={() => description?.getText() ?? ""} onApply={applyAssistant} />
        ) : null}
        <div className="grid gap-3 md:grid-cols-2">
          <div>
            <Field
              label="Job Title"
              placeholder="e.g. Senior Frontend Engineer"
              value={form.title}
              onChange={(e) => set("title", e.target.value)}
              aria-invalid={!!errors.title}
            />
            <FieldError text={errors.title} />
          </div>
          <div className="space-y-1">
            <SelectField
              label="Department"
              placeholder="Select department…"
              options={deptOptions.map((o) => [o.value, o.label])}
              value={form.department}
              onChange={(e) => set("department", e.target.value)}
              error={form.department === CUSTOM_DEPARTMENT ? undefined : errors.department}
            />
            {form.department === CUSTOM_DEPARTMENT ? (
              <>
                <Field label="Department name" value={form.customDepartment} onChange={(e) => set("customDepartment", e.target.value)} />
                <FieldError text={errors.department} />
              </>
            ) : null}
          </div>
          <div>
            <Field
              label="Location"
              list="job-location-suggestions"
              value={form.location}
              onChange={(e) => set("location", e.target.value)}
              aria-invalid={!!errors.location}
            />
            <p className="text-xs text-text-muted">City, state, country — or pick an office location.</p>
            <datalist id="job-location-suggestions">
              {locationList.map((l) => (
                <option key={l} value={l} />
              ))}
            </datalist>
            <FieldError text={errors.location} />
          </div>
          <SelectField
            label="Workplace Type"
            placeholder="Select…"
            options={pairs(WORKPLACE_TYPES)}
            value={form.workplaceType}
            onChange={(e) => set("workplaceType", e.target.value)}
            error={errors.workplaceType}
          />
          <SelectField
            label="Employment Type"
            placeholder="Select…"
            options={pairs(EMPLOYMENT_TYPES)}
            value={form.employmentType}
            onChange={(e) => set("employmentType", e.target.value)}
            error={errors.employmentType}
          />
        </div>
        <RichTextEditor editor={description} label="Job Description" error={errors.description} />
        <RichTextEditor editor={requirements} label="Requirements" error={errors.requirements} />
        <fieldset className="space-y-3 rounded-lg border border-border p-3">
          <legend className="px-1 text-sm font-semibold">Additional Job Details</legend>
          <div className="grid gap-3 md:grid-cols-3">
            <div className="space-y-1">
              <span className="text-sm font-medium">Experience</span>
              <label className="flex items-center gap-2 text-sm">
                <input type="checkbox" checked={form.entryLevel} onChange={(e) => set("entryLevel", e.target.checked)} /> Fresher / Entry-level
              </label>
              {!form.entryLevel ? (
                <div className="flex gap-2">
                  <Field label="Min yrs" type="number" min={0} max={50} value={form.minExperience} onChange={(e) => set("minExperience", e.target.value)} />
                  <Field label="Max yrs" type="number" min={0} max={50} value={form.maxExperience} onChange={(e) => set("maxExperience", e.target.value)} />
                </div>
              ) : null}
              <FieldError text={errors.minExperience} />
            </div>
            <div className="space-y-1 md:col-span-2">
              <span className="text-sm font-medium">Compensation</span>
              <div className="grid grid-cols-2 gap-2 md:grid-cols-4">
                <Field label="Min salary" type="number" min={0} value={form.salaryMin} onChange={(e) => set("salaryMin", e.target.value)} />
                <Field label="Max salary" type="number" min={0} value={form.salaryMax} onChange={(e) => set("salaryMax", e.target.value)} />
                <SelectField label="Currency" options={pairs(CURRENCIES)} value={form.salaryCurrency} onChange={(e) => set("salaryCurrency", e.target.value)} />
                <SelectField
                  label="Period"
                  options={[
                    ["annual", "Annual"],
                    ["monthly", "Monthly"],
                  ]}
                  value={form.salaryPeriod}
                  onChange={(e) => set("salaryPeriod", e.target.value as JobForm["salaryPeriod"])}
                />
              </div>
              <label className="flex items-center gap-2 text-sm">
                <input type="checkbox" checked={form.hideSalary} onChange={(e) => set("hideSalary", e.target.checked)} /> Hide salary from public listing
              </label>
              <FieldError text={errors.salaryMin} />
            </div>
          </div>
          <div className="grid gap-3 md:grid-cols-2">
            <ChipList label="Required skills" value={form.requiredSkills} onChange={(v) => set("requiredSkills", v)} suggestions={SKILL_SUGGESTIONS} />
            <ChipList label="Preferred skills" value={form.preferredSkills} onChange={(v) => set("preferredSkills", v)} suggestions={SKILL_SUGGESTIONS} />
            <ChipList
              label="Educational qualifications"
              value={form.qualifications}
              onChange={(v) => set("qualifications", v)}
              suggestions={QUALIFICATION_SUGGESTIONS}
            />
            <ChipList label="Certifications" value={form.certifications} onChange={(v) => set("certifications", v)} suggestions={QUALIFICATION_SUGGESTIONS} />
          </div>
          <div className="grid gap-3 md:grid-cols-3">
            <div>
              <Field label="Vacancies" type="number" min={1} max={500} value={form.vacancies} onChange={(e) => set("vacancies", e.target.value)} />
              <FieldError text={errors.vacancies} />
            </div>
            <SelectField label="Job priority" options={PRIORITIES} value={form.priority} onChange={(e) => set("priority", e.target.value)} />
            <div>
              <Field label="Application closing date" type="date" value={form.closingDate} onChange={(e) => set("closingDate", e.target.value)} />
              <FieldError text={errors.closingDate} />
            </div>
            <SelectField
              label="Recruiter / hiring owner"
              placeholder="—"
              options={people.data ?? []}
              value={form.recruiterId}
              onChange={(e) => set("recruiterId", e.target.value)}
            />
            <SelectField
              label="Reporting manager"
              placeholder="—"
              options={people.data ?? []}
              value={form.hiringManagerId}
              onChange={(e) => set("hiringManagerId", e.target.value)}
            />
          </div>
          <ChipList label="Benefits" value={form.benefits} onChange={(v) => set("benefits", v)} suggestions={BENEFIT_SUGGESTIONS} />
        </fieldset>
        <label className="flex items-start gap-2 text-sm">
          <input type="checkbox" checked={form.publish} onChange={(e) => set("publish", e.target.checked)} />
          <span>
            <span className="font-medium">Publish this job immediately</span>
            <span className="block text-xs text-text-muted">
              The job will be visible on your careers page and open to applications. Uncheck to save it as a draft visible only to your recruiting team.
            </span>
          </span>
        </label>
        <div className="flex justify-end gap-2">
          <Button variant="ghost" onClick={close}>
            Cancel
          </Button>
          <Button variant="secondary" disabled={saving} onClick={() => void save(true)}>
            Save as Draft
          </Button>
          <Button type="submit" disabled={saving}>
            {editing ? (form.publish ? "Save & publish" : "Save changes") : form.publish ? "Publish Job" : "Create Job"}
          </Button>
        </div>
      </form>
      {asking ? (
        <Dialog open onOpenChange={(o) => !o && setAsking(false)} title="Discard unsaved changes?">
          <div className="flex justify-end gap-2">
            <Button variant="secondary" onClick={() => setAsking(false)}>
              Keep editing
            </Button>
            <Button onClick={() => (setAsking(false), onOpenChange(false))}>Discard</Button>
          </div>
        </Dialog>
      ) : null}
    </Dialog>
  );
}

/** The dialog the recruiter home opens by name. */
export default function NewJobDialog({ open, onOpenChange }: { open: boolean; onOpenChange(open: boolean): void }) {
  return <JobFormDialog open={open} onOpenChange={onOpenChange} />;
}
