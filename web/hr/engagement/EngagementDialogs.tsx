// The engagement dialogs: creating a survey, responding to one, its results, a new poll, a new
// announcement and giving a reward. Each shows the call's error text and refreshes its own list.
import { useReducer, useState, type ReactNode } from "react";
import { useQuery } from "@tanstack/react-query";
import { Button } from "@/ui/button";
import { ActionError, useDialogAction } from "@/ui/dialog-action";
import { Dialog } from "@/ui/dialog";
import { Field } from "@/ui/input";
import { Spinner } from "@/ui/misc";
import { getDepartments, getEmployees, hrKeys } from "../kit/api";
import { useOrg } from "../kit/time-api";
import { HrError } from "../kit/ui";
import { createAnnouncement, createPoll, createSurvey, giveReward, submitSurveyResponse, useSurveyResults } from "./api";
import {
  anonymityLine,
  builderReducer,
  QUESTION_TYPES,
  responseAnswers,
  resultLine,
  SURVEY_TYPES,
  surveyBody,
  type QuestionType,
  type Survey,
  type SurveyType,
} from "./rules";

const CONTROL = "h-9 w-full rounded-md border border-border bg-background px-2 text-sm";

function Labelled({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="block space-y-1 text-sm">
      <span className="font-medium">{label}</span>
      {children}
    </label>
  );
}

function Submit({ action, disabled, text, onClick }: { action: { error: string; busy: boolean }; disabled?: boolean; text: string; onClick(): void }) {
  return (
    <>
      <ActionError text={action.error} />
      <div className="flex justify-end">
        <Button disabled={action.busy || disabled} onClick={onClick}>
          {text}
        </Button>
      </div>
    </>
  );
}

interface Props {
  onClose(): void;
  onDone(): void;
}

export function SurveyDialog({ onClose, onDone }: Props) {
  const [title, setTitle] = useState("");
  const [type, setType] = useState<SurveyType>("survey");
  const [anonymous, setAnonymous] = useState(true);
  const [qs, dispatch] = useReducer(builderReducer, [], () => builderReducer([], { kind: "add" }));
  const action = useDialogAction(true, "Couldn't create the survey.");
  const run = () =>
    void action.run(async () => {
      await createSurvey(surveyBody({ title, type, isAnonymous: anonymous, questions: qs }));
      onDone();
      onClose();
    });
  return (
    <Dialog open title="Create survey" description="Survey, pulse check, or eNPS." className="max-h-[90vh] overflow-auto" onOpenChange={(o) => !o && onClose()}>
      <div className="space-y-3">
        <Field label="Title *" value={title} onChange={(e) => setTitle(e.target.value)} />
        <div className="grid grid-cols-2 items-end gap-2">
          <Labelled label="Type">
            <select aria-label="Type" className={CONTROL} value={type} onChange={(e) => setType(e.target.value as SurveyType)}>
              {SURVEY_TYPES.map(([v, l]) => (
                <option key={v} value={v}>
                  {l}
                </option>
              ))}
            </select>
          </Labelled>
          <label className="flex h-9 items-center gap-2 text-sm">
            <input type="checkbox" checked={anonymous} onChange={(e) => setAnonymous(e.target.checked)} /> Anonymous
          </label>
        </div>
        <div className="space-y-2">
          <p className="text-sm font-medium">Questions</p>
          {qs.map((q, i) => (
            <div key={q.key} className="space-y-2 rounded-md border border-border p-2" data-testid="survey-question">
              <div className="flex gap-2">
                <input
                  aria-label={`Question ${i + 1}`}
                  placeholder="Question"
                  className={`${CONTROL} flex-1`}
                  value={q.text}
                  onChange={(e) => dispatch({ kind: "text", key: q.key, text: e.target.value })}
                />
                <select
                  aria-label={`Question ${i + 1} type`}
                  className="h-9 rounded-md border border-border bg-background px-2 text-sm"
                  value={q.type}
                  onChange={(e) => dispatch({ kind: "type", key: q.key, type: e.target.value as QuestionType })}
                >
                  {QUESTION_TYPES.map(([v, l]) => (
                    <option key={v} value={v}>
                      {l}
                    </option>
                  ))}
                </select>
                <Button variant="ghost" size="sm" aria-label={`Remove question ${i + 1}`} onClick={() => dispatch({ kind: "remove", key: q.key })}>
                  ✕
                </Button>
              </div>
              {q.type === "choice" && (
                <input
                  aria-label={`Question ${i + 1} options`}
                  placeholder="Options, separated by commas"
                  className={CONTROL}
                  value={q.options}
                  onChange={(e) => dispatch({ kind: "options", key: q.key, options: e.target.value })}
                />
              )}
            </div>
          ))}
          <Button variant="secondary" size="sm" onClick={() => dispatch({ kind: "add" })}>
            + Add question
          </Button>
        </div>
        <Submit action={action} disabled={!title.trim()} text="Create" onClick={run} />
      </div>
    </Dialog>
  );
}

export function RespondDialog({ survey, onClose, onDone }: Props & { survey: Survey }) {
  const [given, setGiven] = useState<Record<string, number | string | undefined>>({});
  const set = (id: string, v: number | string | undefined) => setGiven((g) => ({ ...g, [id]: v }));
  const action = useDialogAction(true, "Couldn't submit the response.");
  const run = () =>
    void action.run(async () => {
      await submitSurveyResponse(survey.id, responseAnswers(given));
      onDone();
      onClose();
    });
  return (
    <Dialog
      open
      title={survey.title}
      description={anonymityLine(survey.isAnonymous)}
      className="max-h-[90vh] overflow-auto"
      onOpenChange={(o) => !o && onClose()}
    >
      <div className="space-y-4">
        {survey.questions.map((q, i) => (
          <div key={q.id} className="space-y-1">
            <p className="text-sm font-medium">
              {i + 1}. {q.text}
            </p>
            {(q.type === "rating" || q.type === "score") && (
              <div role="group" aria-label={q.text} className="flex flex-wrap gap-1">
                {Array.from({ length: q.type === "rating" ? 6 : 11 }, (_, n) => (
                  <button
                    key={n}
                    type="button"
                    aria-pressed={given[q.id] === n}
                    onClick={() => set(q.id, given[q.id] === n ? undefined : n)}
                    className={`h-8 min-w-8 rounded-md border px-2 text-sm ${given[q.id] === n ? "border-primary bg-primary text-on-primary" : "border-border hover:bg-surface-elevated"}`}
                  >
                    {n}
                  </button>
                ))}
              </div>
            )}
            {q.type === "choice" && (
              <select aria-label={q.text} className={CONTROL} value={String(given[q.id] ?? "")} onChange={(e) => set(q.id, e.target.value || undefined)}>
                <option value="">Select…</option>
                {(q.options ?? []).map((o) => (
                  <option key={o} value={o}>
                    {o}
                  </option>
                ))}
              </select>
            )}
            {q.type === "text" && (
              <textarea
                aria-label={q.text}
                className="min-h-16 w-full rounded-md border border-border bg-background p-2 text-sm"
                value={String(given[q.id] ?? "")}
                onChange={(e) => set(q.id, e.target.value)}
              />
            )}
          </div>
        ))}
        <Submit action={action} text="Submit response" onClick={run} />
      </div>
    </Dialog>
  );
}

export function ResultsDialog({ survey, onClose }: { survey: Survey; onClose(): void }) {
  const results = useSurveyResults(survey.id);
  const r = results.data;
  return (
    <Dialog
      open
      title={`${survey.title} — results`}
      description="Aggregated responses only."
      className="max-h-[90vh] overflow-auto"
      onOpenChange={(o) => !o && onClose()}
    >
      {results.isPending ? (
        <Spinner />
      ) : results.isError ? (
        <HrError error={results.error} fallback="Couldn't load the results." onRetry={() => void results.refetch()} />
      ) : (
        <div className="space-y-3 text-sm" data-testid="survey-results">
          <p className="font-medium">
            {r!.responseCount} responses
            {r!.enps != null && <span className="ml-3">eNPS: {r!.enps}</span>}
          </p>
          {r!.questions.map((q) => (
            <section key={q.questionId} className="rounded-md border border-border p-3" data-testid="result-question">
              <h3 className="font-medium">{q.text}</h3>
              <p className="text-xs text-text-muted">{resultLine(q)}</p>
              {q.distribution && Object.keys(q.distribution).length > 0 && (
                <div className="mt-1 flex flex-wrap gap-x-3 gap-y-1 text-xs">
                  {Object.entries(q.distribution).map(([answer, n]) => (
                    <span key={answer}>
                      {answer}: {n}
                    </span>
                  ))}
                </div>
              )}
              {q.answers && q.answers.length > 0 && (
                <ul className="mt-1 list-disc space-y-0.5 pl-5">
                  {q.answers.map((t, i) => (
                    <li key={i}>{t}</li>
                  ))}
                </ul>
              )}
            </section>
          ))}
        </div>
      )}
    </Dialog>
  );
}

export function PollDialog({ onClose, onDone }: Props) {
  const [question, setQuestion] = useState("");
  const [options, setOptions] = useState(["", ""]);
  const [multiple, setMultiple] = useState(false);
  const action = useDialogAction(true, "Couldn't launch the poll.");
  const kept = options.map((o) => o.trim()).filter(Boolean);
  const run = () =>
    void action.run(async () => {
      await createPoll({ question: question.trim(), options: kept, multipleChoice: multiple });
      onDone();
      onClose();
    });
  return (
    <Dialog open title="New poll" description="Quick votes for team decisions." onOpenChange={(o) => !o && onClose()}>
      <div className="space-y-3">
        <Field label="Question *" value={question} onChange={(e) => setQuestion(e.target.value)} />
        {options.map((o, i) => (
          <input
            key={i}
            aria-label={`Option ${i + 1}`}
            placeholder={`Option ${i + 1}`}
            className={CONTROL}
            value={o}
            onChange={(e) => setOptions((all) => all.map((x, j) => (j === i ? e.target.value : x)))}
          />
        ))}
        <Button variant="secondary" size="sm" onClick={() => setOptions((all) => [...all, ""])}>
          + Option
        </Button>
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={multiple} onChange={(e) => setMultiple(e.target.checked)} /> Allow multiple choices
        </label>
        <Submit action={action} disabled={!question.trim() || kept.length < 2} text="Launch poll" onClick={run} />
      </div>
    </Dialog>
  );
}

export function AnnouncementDialog({ onClose, onDone }: Props) {
  const org = useOrg();
  const [title, setTitle] = useState("");
  const [body, setBody] = useState("");
  const [audience, setAudience] = useState<"all" | "department">("all");
  const [departmentId, setDepartmentId] = useState("");
  const departments = useQuery({ queryKey: hrKeys.departments(org), queryFn: getDepartments, enabled: audience === "department" });
  const action = useDialogAction(true, "Couldn't publish the announcement.");
  const run = () =>
    void action.run(async () => {
      await createAnnouncement({ title: title.trim(), body: body.trim(), audience, departmentId: audience === "department" ? departmentId : null });
      onDone();
      onClose();
    });
  return (
    <Dialog open title="New announcement" description="Publish an announcement to keep everyone informed." onOpenChange={(o) => !o && onClose()}>
      <div className="space-y-3">
        <Field label="Title *" value={title} onChange={(e) => setTitle(e.target.value)} />
        <Labelled label="Message *">
          <textarea
            className="min-h-20 w-full rounded-md border border-border bg-background p-2 text-sm"
            value={body}
            onChange={(e) => setBody(e.target.value)}
          />
        </Labelled>
        <Labelled label="Audience">
          <select aria-label="Audience" className={CONTROL} value={audience} onChange={(e) => setAudience(e.target.value as "all" | "department")}>
            <option value="all">Everyone</option>
            <option value="department">Department</option>
          </select>
        </Labelled>
        {audience === "department" && (
          <Labelled label="Department">
            <select aria-label="Department" className={CONTROL} value={departmentId} onChange={(e) => setDepartmentId(e.target.value)}>
              <option value="">Select department…</option>
              {(departments.data ?? [])
                .filter((d) => d.isActive !== false)
                .map((d) => (
                  <option key={d.id} value={d.id}>
                    {d.name}
                  </option>
                ))}
            </select>
          </Labelled>
        )}
        <Submit action={action} disabled={!title.trim() || !body.trim() || (audience === "department" && !departmentId)} text="Publish" onClick={run} />
      </div>
    </Dialog>
  );
}

export function RewardDialog({ onClose, onDone }: Props) {
  const org = useOrg();
  const people = useQuery({ queryKey: hrKeys.employees(org, { status: "active" }), queryFn: () => getEmployees({ status: "active" }) });
  const [employeeId, setEmployeeId] = useState("");
  const [badge, setBadge] = useState("");
  const [points, setPoints] = useState("50");
  const [reason, setReason] = useState("");
  const action = useDialogAction(true, "Couldn't give the reward.");
  const run = () =>
    void action.run(async () => {
      // An emptied points field gives none.
      await giveReward({ employeeId, badge: badge.trim(), points: points.trim() ? Math.round(Number(points)) : 0, reason: reason.trim() });
      onDone();
      onClose();
    });
  return (
    <Dialog open title="Give a reward" description="Recognise great work with badges and points." onOpenChange={(o) => !o && onClose()}>
      <div className="space-y-3">
        {people.isError ? (
          <HrError error={people.error} fallback="Couldn't load employees." onRetry={() => void people.refetch()} />
        ) : (
          <Labelled label="Employee *">
            <select aria-label="Employee *" className={CONTROL} value={employeeId} onChange={(e) => setEmployeeId(e.target.value)}>
              <option value="">Select employee…</option>
              {(people.data ?? []).map((e) => (
                <option key={e.id} value={e.id}>
                  {e.firstName} {e.lastName}
                </option>
              ))}
            </select>
          </Labelled>
        )}
        <Field label="Badge (e.g. star_performer)" value={badge} onChange={(e) => setBadge(e.target.value)} />
        <Field label="Points" type="number" min={0} value={points} onChange={(e) => setPoints(e.target.value)} />
        <Field label="Reason *" value={reason} onChange={(e) => setReason(e.target.value)} />
        <Submit action={action} disabled={!employeeId || !reason.trim()} text="Give" onClick={run} />
      </div>
    </Dialog>
  );
}

export type EngagementDialog = null | { kind: "survey" | "poll" | "announcement" | "reward" } | { kind: "respond" | "results"; survey: Survey };

/** The open dialog of a screen; `done` refreshes the list the dialog changed. */
export function EngagementDialogs({
  dialog,
  onClose,
  refresh,
}: {
  dialog: EngagementDialog;
  onClose(): void;
  refresh(list: "surveys" | "polls" | "announcements" | "rewards"): unknown;
}) {
  if (!dialog) return null;
  switch (dialog.kind) {
    case "survey":
      return <SurveyDialog onClose={onClose} onDone={() => void refresh("surveys")} />;
    case "respond":
      return <RespondDialog survey={dialog.survey} onClose={onClose} onDone={() => void refresh("surveys")} />;
    case "results":
      return <ResultsDialog survey={dialog.survey} onClose={onClose} />;
    case "poll":
      return <PollDialog onClose={onClose} onDone={() => void refresh("polls")} />;
    case "announcement":
      return <AnnouncementDialog onClose={onClose} onDone={() => void refresh("announcements")} />;
    case "reward":
      return <RewardDialog onClose={onClose} onDone={() => void refresh("rewards")} />;
  }
}
