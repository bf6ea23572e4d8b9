// The career dialogs: a path (new or edited), a level appended to a path, the user's goal (which
// replaces the active one), a goal edited by a manager, a succession plan (new or edited) and the
// user's skills.
import { useId, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { Button } from "@/ui/button";
import { ActionError, useDialogAction } from "@/ui/dialog-action";
import { Dialog } from "@/ui/dialog";
import { Field, Input } from "@/ui/input";
import { getEmployees, hrKeys, STALE_MS } from "../kit/api";
import { fullName } from "../kit/records";
import { useOrg } from "../kit/time-api";
import { DialogActions, HrError, Labelled } from "../kit/ui";
import { getSkills, skillsKey } from "../profile/api";
import { skillSuggestions } from "../profile/records";
import {
  addCareerLevel,
  addEmployeeSkill,
  createCareerPath,
  createSuccessionPlan,
  deleteEmployeeSkill,
  setCareerGoal,
  updateCareerGoal,
  updateCareerPath,
  updateSuccessionPlan,
  type OwnSkill,
} from "./api";
import { levelLines, proficiency, READINESS_CHOICES, type CareerPath, type Goal, type Plan } from "./rules";

const SELECT = "h-9 w-full rounded-md border border-border bg-background px-2 text-sm";
const AREA = "min-h-16 w-full rounded-md border border-border bg-background p-2 text-sm";
const close = (onClose: () => void) => (o: boolean) => !o && onClose();

export function PathDialog({ path, onClose, onDone }: { path: CareerPath | null; onClose(): void; onDone(): void }) {
  const [name, setName] = useState(path?.name ?? "");
  const [description, setDescription] = useState(path?.description ?? "");
  const [lines, setLines] = useState("");
  const [active, setActive] = useState(path?.isActive ?? true);
  const action = useDialogAction(true, "Couldn't save the career path.");
  const run = () =>
    void action.run(async () => {
      if (path) await updateCareerPath(path.id, { name: name.trim(), description: description.trim(), isActive: active });
      else await createCareerPath({ name: name.trim(), description: description.trim(), levels: levelLines(lines) });
      onDone();
      onClose();
    });
  return (
    <Dialog
      open
      title={path ? "Edit career path" : "New career path"}
      description="Define a progression track — one level title per line, junior to senior."
      onOpenChange={close(onClose)}
    >
      <div className="space-y-3">
        <Field label="Name *" placeholder="Engineering IC track" value={name} onChange={(e) => setName(e.target.value)} />
        <Labelled label="Description">
          <textarea className={AREA} value={description} onChange={(e) => setDescription(e.target.value)} />
        </Labelled>
        {path ? (
          <label className="flex items-center gap-2 text-sm">
            <input type="checkbox" checked={active} onChange={(e) => setActive(e.target.checked)} /> Active
          </label>
        ) : (
          <Labelled label="Levels (one per line)">
            <textarea className={`${AREA} min-h-28`} value={lines} onChange={(e) => setLines(e.target.value)} />
          </Labelled>
        )}
        <DialogActions error={action.error} busy={action.busy} disabled={!name.trim()} text={path ? "Save" : "Create"} onClick={run} />
      </div>
    </Dialog>
  );
}

export function LevelDialog({ path, onClose, onDone }: { path: CareerPath; onClose(): void; onDone(): void }) {
  const [title, setTitle] = useState("");
  const action = useDialogAction(true, "Couldn't add the level.");
  const run = () =>
    void action.run(async () => {
      await addCareerLevel(path.id, title.trim());
      onDone();
      onClose();
    });
  return (
    <Dialog open title="Add level" description={`Appended after level ${path.levels.length} of ${path.name}.`} onOpenChange={close(onClose)}>
      <div className="space-y-3">
        <Field label="New level title" value={title} onChange={(e) => setTitle(e.target.value)} />
        <DialogActions error={action.error} busy={action.busy} disabled={!title.trim()} text="Add level" onClick={run} />
      </div>
    </Dialog>
  );
}

const levelChoices = (p: CareerPath | undefined) => [
  ["", "Any"] as const,
  ...[...(p?.levels ?? [])].sort((a, b) => a.sequence - b.sequence).map((l) => [l.id, `${l.sequence}. ${l.title}`] as const),
];

/** "Set career goal": a path and a target; the service ends the user's active goal. */
export interface GoalStart {
  pathId: string;
  /** The goal being changed, whose target and date the form starts from. */
  goal: Goal | null;
}
export function GoalDialog({ paths, start, onClose, onDone }: { paths: readonly CareerPath[]; start: GoalStart; onClose(): void; onDone(): void }) {
  const open = paths.filter((p) => p.isActive || p.id === start.pathId);
  const same = start.goal?.path?.id === start.pathId;
  const [pathId, setPathId] = useState(start.pathId);
  const [level, setLevel] = useState((same && start.goal?.targetLevel?.id) || "");
  const [date, setDate] = useState((same && start.goal?.targetDate?.slice(0, 10)) || "");
  const action = useDialogAction(true, "Couldn't set the career goal.");
  const run = () =>
    void action.run(async () => {
      await setCareerGoal({ pathId, targetLevelId: level || null, targetDate: date || null });
      onDone();
      onClose();
    });
  return (
    <Dialog open title="Set career goal" description="Pick a path and target level — replaces your current active goal." onOpenChange={close(onClose)}>
      <div className="space-y-3">
        <Labelled label="Path *">
          <select
            className={SELECT}
            value={pathId}
            onChange={(e) => {
              setPathId(e.target.value);
              setLevel("");
            }}
          >
            <option value="">Choose a path…</option>
            {open.map((p) => (
              <option key={p.id} value={p.id}>
                {p.name}
              </option>
            ))}
          </select>
        </Labelled>
        <Labelled label="Target level">
          <select className={SELECT} value={level} onChange={(e) => setLevel(e.target.value)} disabled={!pathId}>
            {levelChoices(open.find((p) => p.id === pathId)).map(([v, l]) => (
              <option key={v} value={v}>
                {l}
              </option>
            ))}
          </select>
        </Labelled>
        <Field label="Target date" type="date" value={date} onChange={(e) => setDate(e.target.value)} />
        <DialogActions error={action.error} busy={action.busy} disabled={!pathId} text="Set goal" onClick={run} />
      </div>
    </Dialog>
  );
}

/** "Edit career goal" (managers): target level, date and status. */
export function GoalEditDialog({ goal, path, onClose, onDone }: { goal: Goal; path: CareerPath | undefined; onClose(): void; onDone(): void }) {
  const [level, setLevel] = useState(goal.targetLevel?.id ?? "");
  const [date, setDate] = useState(goal.targetDate?.slice(0, 10) ?? "");
  const [status, setStatus] = useState<Goal["status"]>(goal.status);
  const action = useDialogAction(true, "Couldn't update the career goal.");
  const run = () =>
    void action.run(async () => {
      await updateCareerGoal(goal.id, { status, targetLevelId: level || null, targetDate: date || null });
      onDone();
      onClose();
    });
  const who = goal.employee ? fullName(goal.employee) : "";
  return (
    <Dialog open title="Edit career goal" description={`${who} · ${goal.path?.name ?? ""}`} onOpenChange={close(onClose)}>
      <div className="space-y-3">
        <Labelled label="Target level">
          <select className={SELECT} value={level} onChange={(e) => setLevel(e.target.value)}>
            {levelChoices(path).map(([v, l]) => (
              <option key={v} value={v}>
                {l}
              </option>
            ))}
          </select>
        </Labelled>
        <Field label="Target date" type="date" value={date} onChange={(e) => setDate(e.target.value)} />
        <Labelled label="Status">
          <select className={SELECT} value={status} onChange={(e) => setStatus(e.target.value as Goal["status"])}>
            <option value="active">Active</option>
            <option value="achieved">Achieved</option>
            <option value="dropped">Dropped</option>
          </select>
        </Labelled>
        <DialogActions error={action.error} busy={action.busy} text="Save" onClick={run} />
      </div>
    </Dialog>
  );
}

/** "New succession plan" (a nomination) or a plan edited: readiness, status and notes. */
export function PlanDialog({ plan, onClose, onDone }: { plan: Plan | null; onClose(): void; onDone(): void }) {
  const org = useOrg();
  const people = useQuery({
    queryKey: hrKeys.employees(org, { status: "active" }),
    queryFn: () => getEmployees({ status: "active" }),
    staleTime: STALE_MS.employees,
    enabled: !plan,
  });
  const [role, setRole] = useState(plan?.roleTitle ?? "");
  const [candidate, setCandidate] = useState("");
  const [readiness, setReadiness] = useState<Plan["readiness"]>(plan?.readiness ?? "within_year");
  const [status, setStatus] = useState<Plan["status"]>(plan?.status ?? "active");
  const [notes, setNotes] = useState(plan?.notes ?? "");
  const action = useDialogAction(true, "Couldn't save the succession plan.");
  const run = () =>
    void action.run(async () => {
      if (plan) await updateSuccessionPlan(plan.id, { readiness, status, notes: notes.trim() });
      else await createSuccessionPlan({ roleTitle: role.trim(), employeeId: candidate, readiness, notes: notes.trim() });
      onDone();
      onClose();
    });
  return (
    <Dialog
      open
      title={plan ? "Edit succession plan" : "New succession plan"}
      description={plan ? `${plan.roleTitle} · ${plan.employee ? fullName(plan.employee) : ""}` : "Nominate a candidate for a key role."}
      onOpenChange={close(onClose)}
    >
      <div className="space-y-3">
        {!plan && (
          <>
            <Field label="Role *" placeholder="Engineering Manager" value={role} onChange={(e) => setRole(e.target.value)} />
            {people.isError ? (
              <HrError error={people.error} fallback="Couldn't load employees." onRetry={() => void people.refetch()} />
            ) : (
              <Labelled label="Candidate *">
                <select className={SELECT} value={candidate} onChange={(e) => setCandidate(e.target.value)} disabled={people.isPending}>
                  <option value="">Choose an employee…</option>
                  {(people.data ?? []).map((p) => (
                    <option key={p.id} value={p.id}>
                      {fullName(p)}
                    </option>
                  ))}
                </select>
              </Labelled>
            )}
          </>
        )}
        <Labelled label="Readiness">
          <select className={SELECT} value={readiness} onChange={(e) => setReadiness(e.target.value as Plan["readiness"])}>
            {READINESS_CHOICES.map(([v, l]) => (
              <option key={v} value={v}>
                {l}
              </option>
            ))}
          </select>
        </Labelled>
        {plan && (
          <Labelled label="Status">
            <select className={SELECT} value={status} onChange={(e) => setStatus(e.target.value as Plan["status"])}>
              <option value="active">Active</option>
              <option value="promoted">Promoted</option>
              <option value="withdrawn">Withdrawn</option>
            </select>
          </Labelled>
        )}
        <Labelled label="Notes">
          <textarea className={AREA} value={notes} onChange={(e) => setNotes(e.target.value)} />
        </Labelled>
        <DialogActions
          error={action.error}
          busy={action.busy}
          disabled={!plan && (!role.trim() || !candidate)}
          text={plan ? "Save" : "Nominate"}
          onClick={run}
        />
      </div>
    </Dialog>
  );
}

const PROFICIENCIES = ["beginner", "intermediate", "advanced", "expert"] as const;

/** "Manage skills": the user's skills, each removable, and one added by name with catalogue suggestions. */
export function SkillsDialog({
  employeeId,
  skills,
  catalogue,
  onClose,
  onDone,
}: {
  employeeId: string;
  skills: readonly OwnSkill[];
  catalogue: boolean;
  onClose(): void;
  onDone(): Promise<unknown>;
}) {
  const org = useOrg();
  const list = useId();
  const names = useQuery({ queryKey: skillsKey(org), queryFn: getSkills, staleTime: 60_000, enabled: catalogue });
  const [name, setName] = useState("");
  const [level, setLevel] = useState<string>("intermediate");
  const [years, setYears] = useState("");
  const action = useDialogAction(true, "Couldn't update your skills.");
  const add = () =>
    void action.run(async () => {
      await addEmployeeSkill(employeeId, { skillName: name.trim(), proficiency: level, yearsExperience: years.trim() ? Number(years) : null });
      setName("");
      setYears("");
      await onDone();
    });
  const remove = (s: OwnSkill) =>
    void action.run(async () => {
      await deleteEmployeeSkill(employeeId, s.id);
      await onDone();
    });
  const suggested = skillSuggestions(
    (names.data ?? []).map((s) => s.name),
    skills,
  );
  return (
    <Dialog open title="Manage skills" description="Add skills to your profile or remove ones that no longer apply." onOpenChange={close(onClose)}>
      <div className="space-y-3">
        <ul className="max-h-56 space-y-1 overflow-auto" aria-label="Your skills">
          {skills.map((s) => (
            <li key={s.id} className="flex items-center justify-between gap-2 rounded-md border border-border px-2 py-1 text-sm">
              <span>
                {s.skill?.name ?? "—"} <span className="text-xs text-text-muted">· {proficiency(s.proficiency).label}</span>
              </span>
              <Button size="sm" variant="ghost" aria-label={`Remove ${s.skill?.name ?? "this skill"}`} disabled={action.busy} onClick={() => remove(s)}>
                Remove
              </Button>
            </li>
          ))}
          {!skills.length && <li className="text-sm text-text-muted">No skills recorded.</li>}
        </ul>
        <div className="grid grid-cols-[1fr_9rem_5rem] items-end gap-2">
          <label className="space-y-1 text-sm">
            <span className="font-medium">Skill</span>
            <Input aria-label="Skill" placeholder="Type a skill…" list={list} value={name} onChange={(e) => setName(e.target.value)} />
            <datalist id={list} data-testid="skill-suggestions">
              {suggested.map((n) => (
                <option key={n} value={n} />
              ))}
            </datalist>
          </label>
          <Labelled label="Proficiency">
            <select className={SELECT} value={level} onChange={(e) => setLevel(e.target.value)}>
              {PROFICIENCIES.map((p) => (
                <option key={p} value={p}>
                  {p[0]!.toUpperCase() + p.slice(1)}
                </option>
              ))}
            </select>
          </Labelled>
          <Field label="Years" type="number" min={0} step={0.5} value={years} onChange={(e) => setYears(e.target.value)} />
        </div>
        <ActionError text={action.error} />
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={onClose}>
            Done
          </Button>
          <Button disabled={action.busy || !name.trim()} onClick={add}>
            Add skill
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
