// The learning dialogs: a course (new or edited), assigning it, authoring an assessment, taking one,
// and a certification (new or edited).
import { useReducer, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { Button } from "@/ui/button";
import { useDialogAction } from "@/ui/dialog-action";
import { Dialog } from "@/ui/dialog";
import { Field } from "@/ui/input";
import { getEmployees, hrKeys } from "../kit/api";
import { useOrg } from "../kit/time-api";
import { DialogActions as Actions, HrError, Labelled } from "../kit/ui";
import { addCertification, assignCourse, createAssessment, createCourse, submitAssessmentAttempt, updateCertification, updateCourse } from "./api";
import { assessmentBody, authorReducer, verdictText, type Assessment, type Certification, type Course } from "./rules";

const SELECT = "h-9 w-full rounded-md border border-border bg-background px-2 text-sm";

export function CourseDialog({ course, onClose, onDone }: { course: Course | null; onClose(): void; onDone(): void }) {
  const [title, setTitle] = useState(course?.title ?? "");
  const [description, setDescription] = useState(course?.description ?? "");
  const [type, setType] = useState<Course["type"]>(course?.type ?? "optional");
  const [minutes, setMinutes] = useState(course?.durationMinutes != null ? String(course.durationMinutes) : "");
  const [url, setUrl] = useState(course?.contentUrl ?? "");
  const [active, setActive] = useState(course?.isActive ?? true);
  const action = useDialogAction(true, "Couldn't save the course.");
  const run = () =>
    void action.run(async () => {
      const body = {
        title: title.trim(),
        description: description.trim(),
        type,
        durationMinutes: minutes.trim() ? Math.round(Number(minutes)) : null,
        contentUrl: url.trim(),
      };
      if (course) await updateCourse(course.id, { ...body, isActive: active });
      else await createCourse(body);
      onDone();
      onClose();
    });
  return (
    <Dialog
      open
      title={course ? "Edit course" : "New course"}
      description="Create a training course employees can be assigned or self-enroll in."
      onOpenChange={(o) => !o && onClose()}
    >
      <div className="space-y-3">
        <Field label="Title *" value={title} onChange={(e) => setTitle(e.target.value)} />
        <Labelled label="Description">
          <textarea
            className="min-h-16 w-full rounded-md border border-border bg-background p-2 text-sm"
            value={description}
            onChange={(e) => setDescription(e.target.value)}
          />
        </Labelled>
        <div className="grid grid-cols-2 gap-2">
          <Labelled label="Type">
            <select className={SELECT} value={type} onChange={(e) => setType(e.target.value as Course["type"])}>
              <option value="optional">Optional</option>
              <option value="mandatory">Mandatory</option>
            </select>
          </Labelled>
          <Field label="Duration (min)" type="number" min={0} value={minutes} onChange={(e) => setMinutes(e.target.value)} />
        </div>
        <Field label="Content URL" placeholder="https://" value={url} onChange={(e) => setUrl(e.target.value)} />
        {course && (
          <label className="flex items-center gap-2 text-sm">
            <input type="checkbox" checked={active} onChange={(e) => setActive(e.target.checked)} /> Active
          </label>
        )}
        <Actions error={action.error} busy={action.busy} disabled={!title.trim()} text={course ? "Save" : "Create"} onClick={run} />
      </div>
    </Dialog>
  );
}

export function AssignDialog({ course, onClose, onDone }: { course: Course; onClose(): void; onDone(): void }) {
  const org = useOrg();
  const people = useQuery({ queryKey: hrKeys.employees(org, { status: "active" }), queryFn: () => getEmployees({ status: "active" }) });
  const [ticked, setTicked] = useState<Set<string>>(new Set());
  const [due, setDue] = useState("");
  const action = useDialogAction(true, "Couldn't assign the course.");
  const run = () =>
    void action.run(async () => {
      await assignCourse(course.id, { employeeIds: [...ticked], dueDate: due || null });
      onDone();
      onClose();
    });
  const flip = (id: string) =>
    setTicked((s) => {
      const n = new Set(s);
      if (!n.delete(id)) n.add(id);
      return n;
    });
  return (
    <Dialog
      open
      title="Assign course"
      description="Assignees are notified and the course appears in their training list."
      onOpenChange={(o) => !o && onClose()}
    >
      <div className="space-y-3">
        <p className="text-sm font-medium">{course.title}</p>
        {people.isError ? (
          <HrError error={people.error} fallback="Couldn't load employees." onRetry={() => void people.refetch()} />
        ) : people.data && !people.data.length ? (
          <p className="text-sm text-text-muted">No employees available to assign.</p>
        ) : (
          <div className="max-h-56 space-y-1 overflow-auto rounded-md border border-border p-2" role="group" aria-label="Employees">
            {(people.data ?? []).map((e) => (
              <label key={e.id} className="flex items-center gap-2 text-sm">
                <input type="checkbox" checked={ticked.has(e.id)} onChange={() => flip(e.id)} /> {e.firstName} {e.lastName}
              </label>
            ))}
          </div>
        )}
        <Field label="Due date" type="date" value={due} onChange={(e) => setDue(e.target.value)} />
        <Actions error={action.error} busy={action.busy} disabled={!ticked.size} text={`Assign (${ticked.size})`} onClick={run} />
      </div>
    </Dialog>
  );
}

export function AssessmentDialog({ courses, onClose, onDone }: { courses: readonly Course[]; onClose(): void; onDone(): void }) {
  const [title, setTitle] = useState("");
  const [pass, setPass] = useState("70");
  const [courseId, setCourseId] = useState("");
  const [qs, dispatch] = useReducer(authorReducer, []);
  const [error, setError] = useState("");
  const action = useDialogAction(true, "Couldn't create the assessment.");
  const run = () => {
    const r = assessmentBody({ title, passScore: pass, courseId }, qs);
    if ("error" in r) return setError(r.error);
    setError("");
    void action.run(async () => {
      await createAssessment(r.body);
      onDone();
      onClose();
    });
  };
  return (
    <Dialog
      open
      title="New assessment"
      description="Define a quiz with a pass score; employees can attempt it from the learning tab."
      className="max-h-[90vh] overflow-auto"
      onOpenChange={(o) => !o && onClose()}
    >
      <div className="space-y-3">
        <Field label="Title *" value={title} onChange={(e) => setTitle(e.target.value)} />
        <div className="grid grid-cols-2 gap-2">
          <Field label="Pass %" type="number" min={0} max={100} value={pass} onChange={(e) => setPass(e.target.value)} />
          <Labelled label="Linked course">
            <select className={SELECT} value={courseId} onChange={(e) => setCourseId(e.target.value)}>
              <option value="">None</option>
              {courses.map((c) => (
                <option key={c.id} value={c.id}>
                  {c.title}
                </option>
              ))}
            </select>
          </Labelled>
        </div>
        <p className="text-xs text-text-muted">Select the radio next to the correct answer.</p>
        {qs.map((q, qi) => (
          <fieldset key={qi} className="space-y-2 rounded-md border border-border p-3" data-testid="author-question">
            <div className="flex gap-2">
              <input
                aria-label={`Question ${qi + 1}`}
                placeholder="Question"
                className="h-9 flex-1 rounded-md border border-border bg-background px-2 text-sm"
                value={q.question}
                onChange={(e) => dispatch({ type: "question-text", q: qi, text: e.target.value })}
              />
              <Button variant="ghost" size="sm" onClick={() => dispatch({ type: "remove-question", q: qi })}>
                Remove question
              </Button>
            </div>
            {q.options.map((o, oi) => (
              <div key={oi} className="flex items-center gap-2">
                <input
                  type="radio"
                  name={`answer-${qi}`}
                  aria-label={`Question ${qi + 1} option ${oi + 1} is correct`}
                  checked={q.answerIndex === oi}
                  onChange={() => dispatch({ type: "mark", q: qi, o: oi })}
                />
                <input
                  aria-label={`Question ${qi + 1} option ${oi + 1}`}
                  className="h-8 flex-1 rounded-md border border-border bg-background px-2 text-sm"
                  value={o}
                  onChange={(e) => dispatch({ type: "option-text", q: qi, o: oi, text: e.target.value })}
                />
                <Button
                  variant="ghost"
                  size="sm"
                  aria-label={`Remove question ${qi + 1} option ${oi + 1}`}
                  onClick={() => dispatch({ type: "remove-option", q: qi, o: oi })}
                >
                  ×
                </Button>
              </div>
            ))}
            <Button variant="secondary" size="sm" onClick={() => dispatch({ type: "add-option", q: qi })}>
              Option
            </Button>
          </fieldset>
        ))}
        <Button variant="secondary" onClick={() => dispatch({ type: "add-question" })}>
          Add question
        </Button>
        <Actions error={error || action.error} busy={action.busy} disabled={!title.trim()} text="Create" onClick={run} />
      </div>
    </Dialog>
  );
}

export function TakeDialog({ assessment, onClose, onDone }: { assessment: Assessment; onClose(): void; onDone(): void }) {
  const [answers, setAnswers] = useState<Array<number | undefined>>(() => assessment.questions.map(() => undefined));
  const [result, setResult] = useState<{ score: number; passed: boolean } | null>(null);
  const action = useDialogAction(true, "Couldn't submit the answers.");
  const all = answers.every((a) => a !== undefined);
  const run = () =>
    void action.run(async () => {
      setResult(await submitAssessmentAttempt(assessment.id, answers as number[]));
      onDone();
    });
  return (
    <Dialog
      open
      title={assessment.title}
      description={`Pass score: ${assessment.passScore}%. Answer all questions and submit.`}
      className="max-h-[90vh] overflow-auto"
      onOpenChange={(o) => !o && onClose()}
    >
      {result ? (
        <div className="space-y-3">
          <p role="status" className={`text-sm font-medium ${result.passed ? "text-green-700 dark:text-green-300" : "text-error-text"}`}>
            {verdictText(result)}
          </p>
          <div className="flex justify-end">
            <Button onClick={onClose}>Close</Button>
          </div>
        </div>
      ) : (
        <div className="space-y-3">
          {assessment.questions.map((q, qi) => (
            <div key={qi} role="radiogroup" aria-label={q.question} className="space-y-1">
              <p className="text-sm font-medium">
                {qi + 1}. {q.question}
              </p>
              {q.options.map((o, oi) => (
                <label key={oi} className="flex items-center gap-2 text-sm">
                  <input type="radio" name={`q-${qi}`} checked={answers[qi] === oi} onChange={() => setAnswers((a) => a.map((x, i) => (i === qi ? oi : x)))} />{" "}
                  {o}
                </label>
              ))}
            </div>
          ))}
          <Actions error={action.error} busy={action.busy} disabled={!all} text="Submit answers" onClick={run} />
        </div>
      )}
    </Dialog>
  );
}

export function CertificationDialog({ cert, onClose, onDone }: { cert: Certification | null; onClose(): void; onDone(): void }) {
  const [name, setName] = useState(cert?.name ?? "");
  const [issuer, setIssuer] = useState(cert?.issuer ?? "");
  const [issued, setIssued] = useState(cert?.issuedAt?.slice(0, 10) ?? "");
  const [expires, setExpires] = useState(cert?.expiresAt?.slice(0, 10) ?? "");
  const action = useDialogAction(true, "Couldn't save the certification.");
  const run = () =>
    void action.run(async () => {
      const body = { name: name.trim(), issuer: issuer.trim(), issuedAt: issued || null, expiresAt: expires || null };
      if (cert) await updateCertification(cert.id, body);
      else await addCertification(body);
      onDone();
      onClose();
    });
  return (
    <Dialog
      open
      title={cert ? "Edit certification" : "Add certification"}
      description="Add a professional certification to track it here."
      onOpenChange={(o) => !o && onClose()}
    >
      <div className="space-y-3">
        <Field label="Name *" value={name} onChange={(e) => setName(e.target.value)} />
        <Field label="Issuer" value={issuer} onChange={(e) => setIssuer(e.target.value)} />
        <div className="grid grid-cols-2 gap-2">
          <Field label="Issued" type="date" value={issued} onChange={(e) => setIssued(e.target.value)} />
          <Field label="Expires" type="date" value={expires} onChange={(e) => setExpires(e.target.value)} />
        </div>
        <Actions error={action.error} busy={action.busy} disabled={!name.trim()} text="Save" onClick={run} />
      </div>
    </Dialog>
  );
}
