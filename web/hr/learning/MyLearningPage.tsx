// The page `my-learning`: the user's cards, their training list with filters, sorts, pages and the row
// action of each state, the side panel of the chosen course, the catalogue with self-enrolment, their
// certifications and the assessments they can take.
import { useMemo, useState } from "react";
import { openExternal } from "@/native/opener";
import { Button } from "@/ui/button";
import { Ring } from "@/ui/charts/Ring";
import { formatDate } from "@/ui/dates";
import { EmptyState, Spinner } from "@/ui/misc";
import { Pager } from "@/ui/pager";
import { initials } from "../kit/records";
import { clampPage, pageButtons, showingText } from "../kit/lists";
import type { Employee } from "../kit/types";
import { ActionAlert, FilterSelect, HrError, HrPageFrame, OwnRecord, SearchBox, SectionTabs, StatCard, StatusBadge, useActionError } from "../kit/ui";
import { enrollCourse, updateTrainingAssignment } from "./api";
import { useLearning } from "./data";
import { CertificationDialog, TakeDialog } from "./LearningDialogs";
import {
  bestAttempt,
  certificateState,
  durationText,
  enrollButton,
  filterTraining,
  isOverdue,
  LIST_SIZES,
  myCards,
  NO_FILTER,
  rowAction,
  shownStatus,
  SORTS,
  type Assessment,
  type Assignment,
  type Attempt,
  type Certification,
  type Course,
  type TrainingFilter,
} from "./rules";

type Tab = "training" | "catalogue" | "certifications" | "assessments";

export default function MyLearningPage() {
  return (
    <HrPageFrame view="my-learning" title="My Learning">
      <p className="-mt-3 mb-4 text-sm text-text-muted">Build your skills, track your progress and grow your career.</p>
      <OwnRecord purpose="My Learning">{(me) => <MyLearning me={me} />}</OwnRecord>
    </HrPageFrame>
  );
}

function MyLearning({ me }: { me: Employee }) {
  const L = useLearning(me.id);
  const { error, run } = useActionError(L.refresh);
  const [tab, setTab] = useState<Tab>("training");
  const [taking, setTaking] = useState<Assessment | null>(null);
  const [certDialog, setCertDialog] = useState<{ cert: Certification | null } | null>(null);
  const [enrolling, setEnrolling] = useState<string | null>(null);
  const list = L.assignments.data ?? [];
  const certs = L.certifications.data ?? [];
  const attempts = (L.attempts.data ?? []).filter((a) => a.employee?.id === me.id);
  const cards = useMemo(() => myCards(list, certs, L.today, L.dayOf), [list, certs, L.today]); // eslint-disable-line react-hooks/exhaustive-deps

  if (L.assignments.isPending || L.courses.isPending) return <Spinner />;
  if (L.assignments.isError) return <HrError error={L.assignments.error} onRetry={() => void L.assignments.refetch()} />;

  const act = (a: Assignment, status: Assignment["status"] | null, open: string | null) =>
    void run(async () => {
      if (open) await openExternal(open);
      // Opening the material of a course not yet started starts it.
      const to = status ?? (open && a.status === "assigned" ? "in_progress" : null);
      if (to) await updateTrainingAssignment(a.id, to === "completed" ? { status: "completed", progress: 100 } : { status: to });
    }, "Couldn't update the assignment.");
  const enroll = (c: Course) => {
    setEnrolling(c.id);
    void run(() => enrollCourse(c.id), "Couldn't enroll in that course.").finally(() => setEnrolling(null));
  };
  const props = { me, list, L, act, attempts, onTake: setTaking };

  return (
    <div className="space-y-4" data-testid="my-learning">
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-5">
        <StatCard label="Assigned Courses" value={cards.assigned} testId="card-assigned">
          <div className="text-xs text-text-muted">currently assigned</div>
        </StatCard>
        <StatCard label="In Progress" value={cards.inProgress} testId="card-in-progress">
          <div className="text-xs text-text-muted">active now</div>
        </StatCard>
        <StatCard label="Completed" value={cards.completed} testId="card-completed">
          <div className="text-xs text-text-muted">{cards.completedChange} vs last quarter</div>
        </StatCard>
        <StatCard label="Overdue" value={cards.overdue} testId="card-overdue">
          <div className="text-xs text-text-muted">past due date</div>
        </StatCard>
        <StatCard label="Certifications" value={cards.certifications} testId="card-certifications">
          <div className="text-xs text-text-muted">{cards.certificationsChange} vs last quarter</div>
        </StatCard>
      </div>
      <ActionAlert text={error} />
      <SectionTabs<Tab>
        label="My Learning sections"
        value={tab}
        onChange={setTab}
        tabs={[
          ["training", "My Training"],
          ["catalogue", "Course Catalogue"],
          ["certifications", `Certifications (${certs.length})`],
          ["assessments", "Assessments"],
        ]}
      />
      {tab === "training" && (
        <div className="grid gap-4 xl:grid-cols-[1fr_20rem]">
          <Training {...props} />
          <div className="space-y-4">
            <Catalogue courses={(L.courses.data ?? []).slice(0, 4)} mine={list} enrolling={enrolling} onEnroll={enroll} compact />
            <CertList certs={certs.slice(0, 3)} today={L.today} />
            <Results attempts={attempts} assessments={L.assessments.data ?? []} />
          </div>
        </div>
      )}
      {tab === "catalogue" && <Catalogue courses={L.courses.data ?? []} mine={list} enrolling={enrolling} onEnroll={enroll} />}
      {tab === "certifications" && (
        <div className="space-y-3">
          <Button onClick={() => setCertDialog({ cert: null })}>Add certification</Button>
          <CertList certs={certs} today={L.today} onEdit={(cert) => setCertDialog({ cert })} />
        </div>
      )}
      {tab === "assessments" && <AssessmentList assessments={L.assessments.data ?? []} attempts={attempts} me={me} onTake={setTaking} />}
      {taking && <TakeDialog assessment={taking} onClose={() => setTaking(null)} onDone={() => void L.refresh()} />}
      {certDialog && <CertificationDialog cert={certDialog.cert} onClose={() => setCertDialog(null)} onDone={() => void L.refresh()} />}
    </div>
  );
}

interface TrainingProps {
  me: Employee;
  list: Assignment[];
  L: ReturnType<typeof useLearning>;
  attempts: Attempt[];
  act(a: Assignment, status: Assignment["status"] | null, open: string | null): void;
  onTake(a: Assessment): void;
}

function Training({ me, list, L, act, attempts, onTake }: TrainingProps) {
  const [f, setF] = useState<TrainingFilter>(NO_FILTER);
  const [page, setPage] = useState(1);
  const [size, setSize] = useState(10);
  const [chosen, setChosen] = useState<string | null>(null);
  const rows = useMemo(() => filterTraining(list, f, L.today), [list, f, L.today]);
  const p = clampPage(page, size, rows.length);
  const set = (patch: Partial<TrainingFilter>) => {
    setF((x) => ({ ...x, ...patch }));
    setPage(1);
  };
  const selected = list.find((a) => a.id === chosen) ?? null;
  return (
    <div className="space-y-3">
      <h2 className="text-base font-semibold">My Assigned Training</h2>
      <div className="flex flex-wrap gap-2">
        <SearchBox label="Search my courses" placeholder="Search my courses…" value={f.search} onChange={(search) => set({ search })} />
        <FilterSelect
          label="Status"
          value={f.status}
          onChange={(v) => set({ status: v as TrainingFilter["status"] })}
          options={[
            ["all", "All Statuses"],
            ["assigned", "Not Started"],
            ["in_progress", "In Progress"],
            ["completed", "Completed"],
            ["overdue", "Overdue"],
          ]}
        />
        <FilterSelect
          label="Type"
          value={f.type}
          onChange={(v) => set({ type: v as TrainingFilter["type"] })}
          options={[
            ["all", "All Types"],
            ["mandatory", "Mandatory"],
            ["optional", "Optional"],
          ]}
        />
        <FilterSelect label="Sort" value={f.sort} onChange={(v) => set({ sort: v as TrainingFilter["sort"] })} options={SORTS} />
      </div>
      {!list.length ? (
        <EmptyState title="No assigned training. Enroll in an optional course below." />
      ) : (
        <ul className="divide-y divide-border rounded-lg border border-border" data-testid="training-list">
          {rows.slice((p - 1) * size, p * size).map((a) => {
            const action = rowAction(a);
            const late = isOverdue(a, L.today);
            return (
              <li key={a.id} data-testid="training-row" className={`flex items-center gap-3 p-3 ${chosen === a.id ? "bg-surface-elevated" : ""}`}>
                <div className="min-w-0 flex-1">
                  <button className="truncate text-left text-sm font-medium hover:underline" onClick={() => setChosen(a.id)}>
                    {a.course?.title ?? "—"}
                  </button>
                  <div className="mt-1 flex items-center gap-2 text-xs text-text-muted">
                    <span className="capitalize">{a.course?.type}</span>
                    {a.dueDate && <span>Due {formatDate(a.dueDate)}</span>}
                    <span className="h-1.5 w-24 rounded bg-surface-elevated" aria-label={`Progress ${a.progress}%`}>
                      <span className="block h-1.5 rounded bg-primary" style={{ width: `${a.progress}%` }} />
                    </span>
                    <span>{a.progress}%</span>
                  </div>
                </div>
                <StatusBadge
                  status={late ? "overdue" : a.status}
                  label={shownStatus(a, L.today)}
                  tone={late ? "red" : a.status === "completed" ? "green" : undefined}
                />
                <Button size="sm" variant={action.label === "Start" ? "default" : "secondary"} onClick={() => act(a, action.status, action.open)}>
                  {action.label}
                </Button>
              </li>
            );
          })}
        </ul>
      )}
      {list.length > 0 && (
        <Pager
          page={p}
          size={size}
          sizes={LIST_SIZES}
          total={rows.length}
          countText={showingText(p, size, rows.length)}
          buttons={pageButtons(Math.ceil(rows.length / size))}
          onPage={setPage}
          onSize={(s) => {
            setSize(s);
            setPage(1);
          }}
        />
      )}
      <SidePanel a={selected} me={me} L={L} act={act} attempts={attempts} onTake={onTake} />
    </div>
  );
}

function SidePanel({ a, me, L, act, attempts, onTake }: { a: Assignment | null } & Omit<TrainingProps, "list">) {
  const [tab, setTab] = useState<"details" | "assessments" | "resources">("details");
  if (!a) return <EmptyState title="No course selected" description="Select a course from your training list to see details." />;
  const course = L.courses.data?.find((c) => c.id === a.course?.id);
  const linked = (L.assessments.data ?? []).filter((x) => x.courseId === a.course?.id);
  return (
    <section className="space-y-3 rounded-lg border border-border p-4" data-testid="training-panel" aria-label={a.course?.title ?? "Course"}>
      <h3 className="text-sm font-semibold">{a.course?.title}</h3>
      <SectionTabs
        label="Course details"
        value={tab}
        onChange={setTab}
        tabs={[
          ["details", "Details"],
          ["assessments", "Assessments"],
          ["resources", "Resources"],
        ]}
      />
      {tab === "details" && (
        <dl className="grid grid-cols-2 gap-1 text-sm">
          <dt className="text-text-muted">Type</dt>
          <dd className="capitalize">{a.course?.type}</dd>
          <dt className="text-text-muted">Duration</dt>
          <dd>{durationText(course?.durationMinutes)}</dd>
          <dt className="text-text-muted">Your Score</dt>
          <dd>{a.score != null ? `${a.score}%` : "—"}</dd>
          <dt className="text-text-muted">Started</dt>
          <dd>{a.startedAt ? formatDate(a.startedAt) : "—"}</dd>
          <dt className="text-text-muted">Completed</dt>
          <dd>{a.completedAt ? formatDate(a.completedAt) : "—"}</dd>
        </dl>
      )}
      {tab === "assessments" &&
        (linked.length ? (
          <ul className="space-y-2 text-sm">
            {linked.map((x) => {
              const best = bestAttempt(attempts, x.id, me.id);
              return (
                <li key={x.id} className="flex items-center justify-between gap-2">
                  <span>
                    {x.title}
                    <span className="block text-xs text-text-muted">
                      {x.questions.length} questions · pass {x.passScore}%{best ? ` · best ${best.score}%` : ""}
                    </span>
                  </span>
                  <Button size="sm" variant="secondary" disabled={!x.isActive} onClick={() => onTake(x)}>
                    {best ? "Retake" : "Take"}
                  </Button>
                </li>
              );
            })}
          </ul>
        ) : (
          <p className="text-sm text-text-muted">No assessments yet.</p>
        ))}
      {tab === "resources" && (
        <div className="space-y-2 text-sm">
          {a.course?.contentUrl ? (
            <>
              <p>Course material</p>
              <Button size="sm" onClick={() => act(a, null, a.course!.contentUrl)}>
                Start Course
              </Button>
            </>
          ) : a.status === "in_progress" || a.status === "assigned" ? (
            <Button size="sm" onClick={() => act(a, "completed", null)}>
              Mark Complete
            </Button>
          ) : (
            <Button size="sm" onClick={() => act(a, "in_progress", null)}>
              Retake
            </Button>
          )}
        </div>
      )}
    </section>
  );
}

function Catalogue({
  courses,
  mine,
  enrolling,
  onEnroll,
  compact,
}: {
  courses: readonly Course[];
  mine: readonly Assignment[];
  enrolling: string | null;
  onEnroll(c: Course): void;
  compact?: boolean;
}) {
  const [type, setType] = useState<"all" | Course["type"]>("all");
  const [search, setSearch] = useState("");
  const q = search.trim().toLowerCase();
  const shown = courses.filter((c) => (type === "all" || c.type === type) && (!q || c.title.toLowerCase().includes(q)));
  return (
    <section className="space-y-2" aria-label="Course catalogue">
      <h2 className="text-base font-semibold">Course Catalogue</h2>
      {!compact && (
        <div className="flex flex-wrap gap-2">
          <FilterSelect
            label="Course type"
            value={type}
            onChange={(v) => setType(v as typeof type)}
            options={[
              ["all", "All"],
              ["mandatory", "Mandatory"],
              ["optional", "Optional"],
            ]}
          />
          <SearchBox label="Search courses" placeholder="Search courses…" value={search} onChange={setSearch} />
        </div>
      )}
      {!shown.length && <p className="text-sm text-text-muted">No courses match.</p>}
      <div className={`grid gap-2 ${compact ? "" : "sm:grid-cols-2 lg:grid-cols-3"}`}>
        {shown.map((c) => {
          const b = enrollButton(c, mine, enrolling === c.id);
          return (
            <div key={c.id} data-testid="course-card" className="space-y-1 rounded-lg border border-border p-3 text-sm">
              <div className="font-medium">{c.title}</div>
              <div className="flex gap-2 text-xs text-text-muted">
                <span className="capitalize">{c.type}</span>
                <span>{durationText(c.durationMinutes)}</span>
                {c.skill?.name && <span>{c.skill.name}</span>}
                {!c.isActive && <span>(archived)</span>}
              </div>
              <Button size="sm" variant="secondary" disabled={b.disabled} onClick={() => onEnroll(c)}>
                {b.text}
              </Button>
            </div>
          );
        })}
      </div>
    </section>
  );
}

function CertList({ certs, today, onEdit }: { certs: readonly Certification[]; today: string; onEdit?(c: Certification): void }) {
  if (!certs.length) return <EmptyState title="No certifications" description="Add a professional certification to track it here." />;
  return (
    <ul className="space-y-2" aria-label="Certifications">
      {certs.map((c) => {
        const state = certificateState(c.expiresAt, today);
        return (
          <li key={c.id} data-testid="cert-row" className="flex items-center gap-3 rounded-lg border border-border p-3 text-sm">
            <span className="inline-flex h-8 w-8 shrink-0 items-center justify-center rounded-full bg-primary-subtle text-xs font-semibold text-on-primary-subtle">
              {initials(c.issuer ?? c.name) || "?"}
            </span>
            <div className="min-w-0 flex-1">
              <div className="font-medium">{c.name}</div>
              <div className="text-xs text-text-muted">
                {c.issuedAt && `Issued ${formatDate(c.issuedAt)}`}
                {c.expiresAt && ` · Expires ${formatDate(c.expiresAt)}`}
              </div>
            </div>
            <StatusBadge status={state} label={state} tone={state === "Expired" ? "red" : state === "Active" ? "green" : "amber"} />
            {onEdit && (
              <Button size="sm" variant="ghost" aria-label={`Edit ${c.name}`} onClick={() => onEdit(c)}>
                Edit
              </Button>
            )}
          </li>
        );
      })}
    </ul>
  );
}

function Results({ attempts, assessments }: { attempts: readonly Attempt[]; assessments: readonly Assessment[] }) {
  const passed = attempts.filter((a) => a.passed).length;
  const failed = attempts.length - passed;
  const pct = (n: number) => (attempts.length ? Math.round((n / attempts.length) * 100) : 0);
  const title = (id: string) => assessments.find((a) => a.id === id)?.title ?? "Assessment";
  return (
    <div className="space-y-2" data-testid="assessment-results">
      <Ring
        title="Assessment Results"
        values={[
          ["Passed", passed],
          ["Failed", failed],
        ]}
        colours={["#22c55e", "#ef4444"]}
        centre={`${pct(passed)}%`}
        centreLabel="pass rate"
        legendValue={(v) => `${v} (${pct(v)}%)`}
      />
      <ul className="space-y-1 text-sm">
        {attempts.slice(0, 4).map((a) => (
          <li key={a.id} className="flex justify-between">
            <span>{title(a.assessmentId)}</span>
            <span className={a.passed ? "text-green-700 dark:text-green-300" : "text-error-text"}>
              {a.score}% {a.passed ? "Pass" : "Fail"}
            </span>
          </li>
        ))}
      </ul>
    </div>
  );
}

function AssessmentList({
  assessments,
  attempts,
  me,
  onTake,
}: {
  assessments: readonly Assessment[];
  attempts: readonly Attempt[];
  me: Employee;
  onTake(a: Assessment): void;
}) {
  if (!assessments.length) return <EmptyState title="No assessments" description="Assessments linked to courses appear here." />;
  return (
    <ul className="divide-y divide-border rounded-lg border border-border" aria-label="Assessments">
      {assessments.map((x) => {
        const mine = attempts.filter((a) => a.assessmentId === x.id);
        const best = bestAttempt(attempts, x.id, me.id);
        return (
          <li key={x.id} data-testid="assessment-row" className="flex items-center gap-3 p-3 text-sm">
            <div className="min-w-0 flex-1">
              <div className="font-medium">{x.title}</div>
              <div className="text-xs text-text-muted">
                {x.course?.title ? `${x.course.title} · ` : ""}
                {mine.length} attempt{mine.length === 1 ? "" : "s"}
                {x.passScore != null && ` · pass ${x.passScore}%`}
              </div>
            </div>
            {best && <span className="text-xs font-medium">Best {best.score}%</span>}
            <Button size="sm" variant="secondary" disabled={!x.isActive} onClick={() => onTake(x)}>
              {best ? "Retake assessment" : "Take assessment"}
            </Button>
          </li>
        );
      })}
    </ul>
  );
}
