// Learning for HR (the page `learning` and the hub's tab): the four cards, then the overview with the
// progress ring and deadlines, the courses with their dialogs, the assignments with their status menu,
// the assessments with their attempts, learners, certificates and the reports.
import { useState } from "react";
import { usePermission } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { Ring } from "@/ui/charts/Ring";
import { formatDate } from "@/ui/dates";
import { EmptyState, Spinner } from "@/ui/misc";
import { relativeDay } from "../kit/time";
import { ActionAlert, HrError, NoAccess, RowMenu, SectionTabs, StatCard, StatusBadge, useActionError, useMyEmployee } from "../kit/ui";
import { updateTrainingAssignment } from "./api";
import { useLearning } from "./data";
import { AssessmentDialog, AssignDialog, CertificationDialog, CourseDialog, TakeDialog } from "./LearningDialogs";
import {
  adminCertificateState,
  adminFigures,
  bestAttempt,
  deadlineBadge,
  isOverdue,
  personName,
  shownStatus,
  topCourses,
  upcomingDeadlines,
  type Assessment,
  type Assignment,
  type Certification,
  type Course,
} from "./rules";

type Tab = "overview" | "courses" | "assignments" | "assessments" | "learners" | "certificates" | "reports";
type DialogState =
  | null
  | { kind: "course"; course: Course | null }
  | { kind: "assign"; course: Course }
  | { kind: "assessment" }
  | { kind: "take"; assessment: Assessment }
  | { kind: "cert"; cert: Certification | null };

export default function LearningView() {
  const view = usePermission("hrms.learning.view");
  if (!view) return <NoAccess heading="You don't have access to learning" body="Learning requires the hrms.learning.view permission." />;
  return <Learning />;
}

const TH = "px-3 py-2 text-left text-xs font-medium text-text-secondary";
const TD = "px-3 py-2";

function Learning() {
  const L = useLearning();
  const manage = usePermission("hrms.learning.manage");
  const me = useMyEmployee().data;
  const { error, run } = useActionError(L.refresh);
  const [tab, setTab] = useState<Tab>("overview");
  const [dialog, setDialog] = useState<DialogState>(null);
  const [open, setOpen] = useState<string | null>(null);
  if (L.courses.isPending || L.assignments.isPending) return <Spinner />;
  if (L.courses.isError) return <HrError error={L.courses.error} onRetry={() => void L.courses.refetch()} />;
  if (L.assignments.isError) return <HrError error={L.assignments.error} onRetry={() => void L.assignments.refetch()} />;
  const courses = L.courses.data;
  const list = L.assignments.data;
  const certs = L.certifications.data ?? [];
  const assessments = L.assessments.data ?? [];
  const attempts = L.attempts.data ?? [];
  const fig = adminFigures(courses, list, certs, L.today);
  const pct = (n: number) => (fig.total ? Math.round((n / fig.total) * 100) : 0);
  const move = (a: Assignment, status: Assignment["status"]) =>
    void run(() => updateTrainingAssignment(a.id, status === "completed" ? { status, progress: 100 } : { status }), "Couldn't update the assignment.");
  const done = () => void L.refresh();

  return (
    <div className="space-y-4" data-testid="learning">
      <div className="flex flex-wrap items-start justify-between gap-2">
        <p className="text-sm text-text-muted">Build skills. Empower people. Track progress.</p>
        {manage && (
          <div className="flex flex-wrap gap-2">
            <Button onClick={() => setDialog({ kind: "course", course: null })}>Create Course</Button>
            <Button variant="secondary" onClick={() => setDialog({ kind: "assessment" })}>
              New Assessment
            </Button>
            <Button variant="secondary" onClick={() => setDialog({ kind: "cert", cert: null })}>
              Add Certification
            </Button>
          </div>
        )}
      </div>
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
        <StatCard label="Total Courses" value={fig.courses} testId="card-courses">
          <div className="text-xs text-text-muted">{fig.active} active</div>
        </StatCard>
        <StatCard label="Active Learners" value={fig.learners} testId="card-learners" />
        <StatCard label="Avg. Completion Rate" value={`${fig.rate}%`} testId="card-rate">
          <div className="text-xs text-text-muted">
            {fig.completed}/{fig.total}
          </div>
        </StatCard>
        <StatCard label="Certifications Issued" value={fig.certifications} testId="card-certs">
          <div className="text-xs text-text-muted">{fig.expiring ? `${fig.expiring} expiring soon` : "on record"}</div>
        </StatCard>
      </div>
      <ActionAlert text={error} />
      <SectionTabs<Tab>
        label="Learning sections"
        value={tab}
        onChange={setTab}
        tabs={[
          ["overview", "Overview"],
          ["courses", "Courses"],
          ["assignments", "Assignments"],
          ["assessments", "Assessments"],
          ["learners", "Learners"],
          ["certificates", "Certificates"],
          ["reports", "Reports"],
        ]}
      />
      {tab === "overview" && (
        <div className="grid gap-4 lg:grid-cols-2">
          <Ring
            title="Training progress"
            values={[
              ["Completed", fig.ring.completed],
              ["In progress", fig.ring.inProgress],
              ["Overdue", fig.ring.overdue],
              ["Not started", fig.ring.notStarted],
            ]}
            colours={["#22c55e", "#6366f1", "#ef4444", "#94a3b8"]}
            centre={fig.total}
            centreLabel="Assignments"
            legendValue={(v) => `${v} (${pct(v)}%)`}
          />
          <section className="rounded-xl border border-border p-4" data-testid="deadlines">
            <h3 className="mb-2 text-sm font-semibold">Upcoming Deadlines</h3>
            {upcomingDeadlines(list, L.today).map((d) => {
              const b = deadlineBadge(d.due, L.today);
              return (
                <div key={d.courseId} className="flex items-center justify-between py-1 text-sm">
                  <span>
                    {d.title} <span className="text-xs text-text-muted">· {d.learners} learners</span>
                  </span>
                  <StatusBadge status={b.text} label={b.text} tone={b.red ? "red" : "neutral"} />
                </div>
              );
            })}
            {!upcomingDeadlines(list, L.today).length && <p className="text-sm text-text-muted">No upcoming deadlines.</p>}
          </section>
          <section className="rounded-xl border border-border p-4">
            <h3 className="mb-2 text-sm font-semibold">Top Courses by Completion</h3>
            {topCourses(list).map((t) => (
              <div key={t.title} className="flex justify-between py-1 text-sm">
                <span>{t.title}</span>
                <span>
                  {t.percent}% · {t.completed}/{t.assigned}
                </span>
              </div>
            ))}
            {!list.length && <p className="text-sm text-text-muted">No training assignments yet.</p>}
          </section>
          <section className="rounded-xl border border-border p-4">
            <h3 className="mb-2 text-sm font-semibold">Latest Certifications</h3>
            {[...certs]
              .sort((a, b) => (b.issuedAt ?? "").localeCompare(a.issuedAt ?? ""))
              .slice(0, 5)
              .map((c) => (
                <div key={c.id} className="flex justify-between py-1 text-sm">
                  <span>
                    {c.name} · {personName(c.employee)}
                  </span>
                  <span className="text-text-muted">{c.issuedAt ? (relativeDay(c.issuedAt, L.today) ?? formatDate(c.issuedAt)) : "—"}</span>
                </div>
              ))}
          </section>
        </div>
      )}
      {tab === "courses" &&
        (courses.length ? (
          <table className="w-full text-sm" aria-label="Courses">
            <thead>
              <tr>
                <th className={TH}>Course</th>
                <th className={TH}>Type</th>
                <th className={TH}>Assigned</th>
                <th className={TH} />
              </tr>
            </thead>
            <tbody>
              {courses.map((c) => (
                <tr key={c.id} className="border-t border-border" data-testid="course-row">
                  <td className={TD}>
                    {c.title}
                    {c.durationMinutes ? ` · ${c.durationMinutes}m` : ""}
                    {!c.isActive && " (archived)"}
                  </td>
                  <td className={`${TD} capitalize`}>{c.type}</td>
                  <td className={TD}>{c._count?.assignments ?? 0}</td>
                  <td className={`${TD} text-right`}>
                    {manage && (
                      <>
                        <Button size="sm" variant="ghost" onClick={() => setDialog({ kind: "course", course: c })}>
                          Edit
                        </Button>
                        <Button size="sm" variant="secondary" disabled={!c.isActive} onClick={() => setDialog({ kind: "assign", course: c })}>
                          Assign
                        </Button>
                      </>
                    )}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        ) : (
          <EmptyState title="No courses" description="Create a course to start building the catalogue." />
        ))}
      {tab === "assignments" &&
        (list.length ? (
          <table className="w-full text-sm" aria-label="Assignments">
            <thead>
              <tr>
                <th className={TH}>Employee</th>
                <th className={TH}>Course</th>
                <th className={TH}>Status</th>
                <th className={TH}>Progress</th>
                <th className={TH}>Due</th>
                <th className={TH} />
              </tr>
            </thead>
            <tbody>
              {list.map((a) => {
                const late = isOverdue(a, L.today);
                const mayMove = manage || a.employee?.id === me?.id;
                return (
                  <tr key={a.id} className="border-t border-border" data-testid="assignment-row">
                    <td className={TD}>{personName(a.employee)}</td>
                    <td className={TD}>{a.course?.title}</td>
                    <td className={TD}>
                      <StatusBadge status={a.status} label={shownStatus(a, L.today)} tone={late ? "red" : a.status === "completed" ? "green" : undefined} />
                    </td>
                    <td className={TD}>{a.progress}%</td>
                    <td className={TD}>{a.dueDate ? formatDate(a.dueDate) : "—"}</td>
                    <td className={`${TD} text-right`}>
                      {mayMove && (
                        <RowMenu
                          label={`Actions for ${personName(a.employee)} — ${a.course?.title ?? ""}`}
                          items={[
                            { label: "Mark in progress", onSelect: () => move(a, "in_progress"), disabled: a.status === "in_progress" },
                            { label: "Mark completed", onSelect: () => move(a, "completed"), disabled: a.status === "completed" },
                          ]}
                        />
                      )}
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        ) : (
          <EmptyState title="No assignments" description="Assign a course to employees to see it here." />
        ))}
      {tab === "assessments" &&
        (assessments.length ? (
          <ul className="divide-y divide-border rounded-lg border border-border" aria-label="Assessments">
            {assessments.map((x) => {
              const its = attempts.filter((a) => a.assessmentId === x.id);
              const best = me ? bestAttempt(attempts, x.id, me.id) : null;
              return (
                <li key={x.id} className="p-3 text-sm" data-testid="assessment-row">
                  <div className="flex items-center gap-2">
                    <button className="flex-1 text-left font-medium" aria-expanded={open === x.id} onClick={() => setOpen(open === x.id ? null : x.id)}>
                      {x.title}
                      <span className="ml-2 text-xs font-normal text-text-muted">
                        {x.questions.length} questions · pass {x.passScore}%{best ? ` · best ${best.score}%` : ""}
                      </span>
                    </button>
                    {me && (
                      <Button size="sm" variant="secondary" disabled={!x.isActive} onClick={() => setDialog({ kind: "take", assessment: x })}>
                        {best ? "Retake" : "Take"}
                      </Button>
                    )}
                  </div>
                  {open === x.id && (
                    <ul className="mt-2 space-y-1" aria-label={`Attempts of ${x.title}`}>
                      {its.map((a) => (
                        <li key={a.id} className="flex items-center gap-2">
                          <span className="flex-1">{personName(a.employee)}</span>
                          <StatusBadge status={a.passed ? "passed" : "failed"} label={`${a.score}%`} tone={a.passed ? "green" : "neutral"} />
                          <span className="text-xs text-text-muted">{formatDate(a.createdAt)}</span>
                        </li>
                      ))}
                      {!its.length && <li className="text-text-muted">No attempts yet.</li>}
                    </ul>
                  )}
                </li>
              );
            })}
          </ul>
        ) : (
          <EmptyState title="No assessments" description="Create an assessment so employees can test their knowledge." />
        ))}
      {tab === "learners" && <Learners list={list} today={L.today} />}
      {tab === "certificates" &&
        (certs.length ? (
          <table className="w-full text-sm" aria-label="Certificates">
            <thead>
              <tr>
                <th className={TH}>Employee</th>
                <th className={TH}>Certification</th>
                <th className={TH}>Issuer</th>
                <th className={TH}>Expires</th>
                <th className={TH}>State</th>
                <th className={TH} />
              </tr>
            </thead>
            <tbody>
              {certs.map((c) => {
                const s = adminCertificateState(c.expiresAt, L.today);
                return (
                  <tr key={c.id} className="border-t border-border" data-testid="cert-row">
                    <td className={TD}>{personName(c.employee)}</td>
                    <td className={TD}>{c.name}</td>
                    <td className={TD}>{c.issuer ?? "—"}</td>
                    <td className={TD}>{c.expiresAt ? formatDate(c.expiresAt) : "—"}</td>
                    <td className={TD}>
                      <StatusBadge status={s} label={s} tone={s === "Expired" ? "red" : s === "Valid" ? "green" : "amber"} />
                    </td>
                    <td className={`${TD} text-right`}>
                      {(manage || c.employeeId === me?.id) && (
                        <Button size="sm" variant="ghost" onClick={() => setDialog({ kind: "cert", cert: c })}>
                          Edit
                        </Button>
                      )}
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        ) : (
          <EmptyState title="No certifications" description="Record a certification to track it here." />
        ))}
      {tab === "reports" && <Reports list={list} attempts={attempts} today={L.today} />}
      {dialog?.kind === "course" && <CourseDialog course={dialog.course} onClose={() => setDialog(null)} onDone={done} />}
      {dialog?.kind === "assign" && <AssignDialog course={dialog.course} onClose={() => setDialog(null)} onDone={done} />}
      {dialog?.kind === "assessment" && <AssessmentDialog courses={courses} onClose={() => setDialog(null)} onDone={done} />}
      {dialog?.kind === "take" && <TakeDialog assessment={dialog.assessment} onClose={() => setDialog(null)} onDone={done} />}
      {dialog?.kind === "cert" && <CertificationDialog cert={dialog.cert} onClose={() => setDialog(null)} onDone={done} />}
    </div>
  );
}

function Learners({ list, today }: { list: readonly Assignment[]; today: string }) {
  const by = new Map<string, { name: string; assigned: number; completed: number; overdue: number; progress: number }>();
  for (const a of list) {
    if (!a.employee) continue;
    const r = by.get(a.employee.id) ?? { name: personName(a.employee), assigned: 0, completed: 0, overdue: 0, progress: 0 };
    r.assigned++;
    if (a.status === "completed") r.completed++;
    if (isOverdue(a, today)) r.overdue++;
    r.progress += a.progress;
    by.set(a.employee.id, r);
  }
  const rows = [...by.values()].sort((a, b) => b.assigned - a.assigned || a.name.localeCompare(b.name));
  if (!rows.length) return <EmptyState title="No learners yet" description="Employees appear here once they're assigned training." />;
  return (
    <table className="w-full text-sm" aria-label="Learners">
      <thead>
        <tr>
          {["Learner", "Assigned", "Completed", "Overdue", "Avg. Progress"].map((h) => (
            <th key={h} className={TH}>
              {h}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {rows.map((r) => (
          <tr key={r.name} className="border-t border-border">
            <td className={TD}>{r.name}</td>
            <td className={TD}>{r.assigned}</td>
            <td className={TD}>{r.completed}</td>
            <td className={TD}>{r.overdue}</td>
            <td className={TD}>{Math.round(r.progress / r.assigned)}%</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function Reports({ list, attempts, today }: { list: readonly Assignment[]; attempts: readonly { passed: boolean }[]; today: string }) {
  const passed = attempts.filter((a) => a.passed).length;
  const rows = topCourses(list);
  return (
    <div className="space-y-4">
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-3">
        <StatCard label="Assessment attempts" value={attempts.length}>
          <div className="text-xs text-text-muted">across all assessments</div>
        </StatCard>
        <StatCard label="Assessment pass rate" value={`${attempts.length ? Math.round((passed / attempts.length) * 100) : 0}%`} />
        <StatCard label="Overdue assignments" value={list.filter((a) => isOverdue(a, today)).length}>
          <div className="text-xs text-text-muted">need follow-up</div>
        </StatCard>
      </div>
      <h3 className="text-sm font-semibold">Course Completion Report</h3>
      {rows.length ? (
        <table className="w-full text-sm" aria-label="Course Completion Report">
          <thead>
            <tr>
              {["Course", "Assigned", "Completed", "Completion"].map((h) => (
                <th key={h} className={TH}>
                  {h}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {rows.map((r) => (
              <tr key={r.title} className="border-t border-border">
                <td className={TD}>{r.title}</td>
                <td className={TD}>{r.assigned}</td>
                <td className={TD}>{r.completed}</td>
                <td className={TD}>{r.percent}%</td>
              </tr>
            ))}
          </tbody>
        </table>
      ) : (
        <EmptyState title="No data yet" description="Course stats appear once employees are assigned training." />
      )}
    </div>
  );
}
