// Employee development, as the page `development` and the hub tab: the cards, 1:1 meetings (list,
// schedule, edit, join, agenda, action items, notes) and feedback and recognition. An anonymous
// item shows no author, whatever the reply held.
import { memo, useEffect, useMemo, useState, type ReactNode } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Lock } from "lucide-react";
import { errorMessage } from "@/api/errors";
import { getDisplayTimeZone } from "@/api/timezone";
import { openExternal } from "@/native/opener";
import { usePermission } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { ActionError, useDialogAction } from "@/ui/dialog-action";
import { Dialog } from "@/ui/dialog";
import { EmptyState } from "@/ui/misc";
import { getEmployees, hrKeys, STALE_MS } from "../kit/api";
import { fullName } from "../kit/records";
import { useOrg } from "../kit/time-api";
import { Choice, FixedPager, StatCard, useMyEmployee } from "../kit/ui";
import {
  addOneOnOneActionItem,
  addOneOnOneAgendaItem,
  addOneOnOneNote,
  cancelOneOnOne,
  completeOneOnOne,
  createOneOnOne,
  devKeys,
  FEEDBACK_STALE,
  getFeedback,
  getOneOnOnes,
  giveFeedback,
  refreshFeedback,
  refreshOneOnOnes,
  toggleOneOnOneAgendaItem,
  updateOneOnOne,
  updateOneOnOneActionItem,
} from "./api";
import {
  authorName,
  counterpart,
  developmentCards,
  FEEDBACK_TABS,
  feedbackAge,
  feedbackBody,
  feedbackIndex,
  filterFeedback,
  joinTarget,
  KIND_LABEL,
  linkText,
  mayBeAnonymous,
  MINUTES,
  notePlaceholder,
  ONE_TABS,
  oneOnOneList,
  oneOnOneTime,
  RECURRENCE,
  reportChoices,
  scheduleBody,
  VISIBILITY_CHOICES,
  VISIBILITY_LABEL,
  type Feedback,
  type FeedbackForm,
  type FeedbackTab,
  type OneOnOne,
  type OneTab,
} from "./rules";

const name = (p: { firstName: string; lastName: string } | null | undefined) => (p ? fullName(p) : "—");

function useEmployees() {
  const org = useOrg();
  return (
    useQuery({ queryKey: hrKeys.employees(org), queryFn: () => getEmployees(), staleTime: STALE_MS.employees }).data?.filter(
      (e) => e.status !== "terminated",
    ) ?? []
  );
}

export default function DevelopmentView() {
  const org = useOrg();
  const seesOnes = usePermission("hrms.oneonone.view");
  const seesFeedback = usePermission("hrms.feedback.view");
  const me = useMyEmployee().data ?? null;
  const ones = useQuery({ queryKey: devKeys.oneOnOnes(org), queryFn: getOneOnOnes, enabled: seesOnes });
  const feedback = useQuery({ queryKey: devKeys.feedback(org), queryFn: getFeedback, enabled: seesFeedback, staleTime: FEEDBACK_STALE });
  const tabs = [...(seesOnes ? ["1:1 Meetings"] : []), ...(seesFeedback ? ["Feedback & Recognition"] : [])];
  const [tab, setTab] = useState(tabs[0] ?? "");
  if (!tabs.length)
    return (
      <div className="rounded-lg border border-border p-6 text-center">
        <p className="font-medium">You don't have access to development</p>
        <p className="text-sm text-text-secondary">Feedback and 1:1s require the hrms.feedback.view or hrms.oneonone.view permission.</p>
      </div>
    );
  const cards = developmentCards(ones.data ?? [], feedback.data ?? [], me?.id ?? null, new Date());
  return (
    <div className="space-y-4 text-text" data-testid="development">
      <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
        <StatCard label="Upcoming 1:1s" value={cards.upcoming} />
        <StatCard label="Completed (30 days)" value={cards.completed30} />
        <StatCard label="Action Items" value={cards.openActions} />
        <StatCard label="Feedback Given" value={cards.feedbackGiven} />
      </div>
      <div role="tablist" aria-label="Development" className="flex gap-2 border-b border-border">
        {tabs.map((t) => (
          <button
            key={t}
            role="tab"
            aria-selected={tab === t}
            className={`px-3 py-2 text-sm ${tab === t ? "border-b-2 border-primary font-medium" : "text-text-secondary"}`}
            onClick={() => setTab(t)}
          >
            {t}
          </button>
        ))}
      </div>
      {tab === "1:1 Meetings" && <OneOnOnes list={ones.data ?? []} loaded={!!ones.data} myEmployeeId={me?.id ?? null} />}
      {tab === "Feedback & Recognition" && <FeedbackList list={feedback.data ?? []} loaded={!!feedback.data} />}
    </div>
  );
}

function Frame({ title, description, onClose, children }: { title: string; description?: string; onClose(): void; children: ReactNode }) {
  return (
    <Dialog open title={title} description={description} onOpenChange={(o) => !o && onClose()} className="max-h-[90vh] overflow-auto">
      <div className="space-y-3">{children}</div>
    </Dialog>
  );
}

// Feedback.

function FeedbackList({ list, loaded }: { list: Feedback[]; loaded: boolean }) {
  const [tab, setTab] = useState<FeedbackTab>("All Feedback");
  const [visibility, setVisibility] = useState("");
  const [search, setSearch] = useState("");
  const [page, setPage] = useState(1);
  const [giving, setGiving] = useState(false);
  const zone = getDisplayTimeZone();
  // The search text of each item is made once per list, not per keystroke.
  const index = useMemo(() => feedbackIndex(list), [list]);
  const shown = useMemo(() => filterFeedback(list, index, tab, visibility, search), [list, index, tab, visibility, search]);
  // Ages move on with the minute, not with each keystroke, so a search repaints only what it adds.
  const [minute, setMinute] = useState(() => Date.now());
  useEffect(() => {
    const t = setInterval(() => setMinute(Date.now()), 60_000);
    return () => clearInterval(t);
  }, []);
  const ages = useMemo(() => {
    const now = new Date(minute);
    return new Map(list.map((f) => [f.id, feedbackAge(f.createdAt, now, zone)]));
  }, [list, minute, zone]);
  // A page at a time: an organisation's feedback runs to thousands, and a search must not repaint them all.
  const pages = Math.max(1, Math.ceil(shown.length / FEEDBACK_PAGE));
  const at = Math.min(page, pages);
  const rows = shown.slice((at - 1) * FEEDBACK_PAGE, at * FEEDBACK_PAGE);
  return (
    <section className="space-y-3" aria-label="Feedback & Recognition">
      <div className="flex items-start justify-between gap-2">
        <div>
          <h2 className="font-semibold">Feedback & Recognition</h2>
          <p className="text-sm text-text-secondary">Give and receive feedback to build a positive and high-performing culture.</p>
        </div>
        <Button onClick={() => setGiving(true)}>Give Feedback</Button>
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <div role="tablist" aria-label="Feedback kind" className="flex gap-1">
          {FEEDBACK_TABS.map(([t]) => (
            <button
              key={t}
              role="tab"
              aria-selected={tab === t}
              className={`px-2 py-1 text-sm ${tab === t ? "border-b-2 border-primary font-medium" : "text-text-secondary"}`}
              onClick={() => {
                setTab(t);
                setPage(1);
              }}
            >
              {t}
            </button>
          ))}
        </div>
        <select
          aria-label="Visibility"
          value={visibility}
          onChange={(e) => {
            setVisibility(e.target.value);
            setPage(1);
          }}
          className="h-9 rounded-md border border-border bg-background px-2 text-sm"
        >
          <option value="">All visibility</option>
          <option value="public">Public</option>
          <option value="manager">Managers only</option>
          <option value="private">Private</option>
        </select>
        <input
          aria-label="Search feedback"
          placeholder="Search people or feedback…"
          value={search}
          onChange={(e) => {
            setSearch(e.target.value);
            setPage(1);
          }}
          className="h-9 flex-1 rounded-md border border-border bg-background px-2 text-sm"
        />
      </div>
      {loaded && !list.length && <EmptyState title="No feedback yet" description="Recognition and feedback shared in the organisation appears here." />}
      <div data-testid="feedback-list" className="space-y-2">
        {rows.map((f) => (
          <FeedbackItem key={f.id} f={f} age={ages.get(f.id) ?? ""} />
        ))}
      </div>
      <FixedPager page={at} size={FEEDBACK_PAGE} total={shown.length} onPage={setPage} />
      {giving && <GiveFeedbackDialog onClose={() => setGiving(false)} />}
    </section>
  );
}

const FEEDBACK_PAGE = 20;

const FeedbackItem = memo(function FeedbackItem({ f, age }: { f: Feedback; age: string }) {
  return (
    <article data-testid="feedback" className="rounded-lg border border-border bg-surface p-3 text-sm">
      <div className="flex flex-wrap items-center gap-2">
        <span className="font-medium">{authorName(f)}</span>
        <span className="text-text-secondary">→ {name(f.employee)}</span>
        <span className="rounded bg-surface-elevated px-1.5 text-xs">{KIND_LABEL[f.kind]}</span>
        <span className="text-xs text-text-secondary">{VISIBILITY_LABEL[f.visibility]}</span>
        <span className="ml-auto text-xs text-text-muted">{age}</span>
      </div>
      <p className="mt-1 whitespace-pre-wrap">{f.message}</p>
    </article>
  );
});

function GiveFeedbackDialog({ onClose }: { onClose(): void }) {
  const qc = useQueryClient();
  const employees = useEmployees();
  const [f, setF] = useState<FeedbackForm>({ employeeId: "", kind: "praise", visibility: "public", anonymous: false, message: "" });
  const [error, setError] = useState("");
  const action = useDialogAction(true, "Couldn't send the feedback.");
  return (
    <Frame title="Give Feedback" onClose={onClose}>
      <Choice
        label="To *"
        value={f.employeeId}
        onChange={(v) => setF({ ...f, employeeId: v })}
        options={[["", "Select employee"], ...employees.map((e) => [e.id, fullName(e)] as const)]}
      />
      <Choice
        label="Type *"
        value={f.kind}
        onChange={(v) => setF({ ...f, kind: v as FeedbackForm["kind"] })}
        options={[
          ["praise", "Recognition"],
          ["constructive", "Constructive"],
          ["request", "Request"],
        ]}
      />
      <Choice
        label="Visibility"
        value={f.visibility}
        onChange={(v) => setF({ ...f, visibility: v as FeedbackForm["visibility"] })}
        options={VISIBILITY_CHOICES}
      />
      {mayBeAnonymous(f.kind) && (
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={f.anonymous} onChange={(e) => setF({ ...f, anonymous: e.target.checked })} />
          Post anonymously (for constructive or request)
        </label>
      )}
      <label className="flex flex-col gap-1 text-sm">
        <span className="font-medium">Message *</span>
        <textarea
          aria-label="Message *"
          value={f.message}
          onChange={(e) => setF({ ...f, message: e.target.value })}
          className="min-h-24 rounded-md border border-border bg-background p-2"
        />
      </label>
      <ActionError text={error || action.error} />
      <div className="flex justify-end gap-2">
        <Button variant="ghost" onClick={onClose}>
          Cancel
        </Button>
        <Button
          disabled={action.busy}
          onClick={() => {
            const out = feedbackBody(f);
            if ("error" in out) return setError(out.error);
            setError("");
            void action.run(async () => {
              await giveFeedback(out.body);
              await refreshFeedback(qc);
              onClose();
            });
          }}
        >
          Send feedback
        </Button>
      </div>
    </Frame>
  );
}

// 1:1s.

function OneOnOnes({ list, loaded, myEmployeeId }: { list: OneOnOne[]; loaded: boolean; myEmployeeId: string | null }) {
  const schedule = usePermission("hrms.oneonone.manage");
  const [tab, setTab] = useState<OneTab>("Upcoming");
  const [status, setStatus] = useState("");
  const [search, setSearch] = useState("");
  const [picked, setPicked] = useState<string | null>(null);
  const [scheduling, setScheduling] = useState(false);
  const zone = getDisplayTimeZone();
  const shown = oneOnOneList(list, tab, status, search, myEmployeeId);
  // The first of the list is selected until the user picks one.
  const selected = (picked && list.find((o) => o.id === picked)) || shown[0] || null;
  const now = new Date();
  return (
    <section className="space-y-3" aria-label="1:1 Meetings">
      <div className="flex items-start justify-between gap-2">
        <div>
          <h2 className="font-semibold">1:1 Meetings</h2>
          <p className="text-sm text-text-secondary">Regular conversations to align, support and grow.</p>
        </div>
        {schedule && <Button onClick={() => setScheduling(true)}>Schedule 1:1</Button>}
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <div role="tablist" aria-label="1:1 list" className="flex gap-1">
          {ONE_TABS.map((t) => (
            <button
              key={t}
              role="tab"
              aria-selected={tab === t}
              className={`px-2 py-1 text-sm ${tab === t ? "border-b-2 border-primary font-medium" : "text-text-secondary"}`}
              onClick={() => setTab(t)}
            >
              {t}
            </button>
          ))}
        </div>
        <select
          aria-label="Status"
          value={status}
          onChange={(e) => setStatus(e.target.value)}
          className="h-9 rounded-md border border-border bg-background px-2 text-sm"
        >
          <option value="">All statuses</option>
          <option value="scheduled">Scheduled</option>
          <option value="completed">Completed</option>
          <option value="cancelled">Cancelled</option>
        </select>
        <input
          aria-label="Search 1:1s"
          placeholder="Search by name…"
          value={search}
          onChange={(e) => setSearch(e.target.value)}
          className="h-9 flex-1 rounded-md border border-border bg-background px-2 text-sm"
        />
      </div>
      <div className="grid gap-3 md:grid-cols-[18rem_1fr]">
        <div className="space-y-1" data-testid="one-on-one-list">
          {loaded && !shown.length && (
            <EmptyState title="No 1:1s found" description="Scheduled one-on-ones with agenda, action items, and notes appear here." />
          )}
          {shown.map((o) => (
            <button
              key={o.id}
              data-testid="one-on-one"
              aria-pressed={selected?.id === o.id}
              onClick={() => setPicked(o.id)}
              className={`w-full rounded-lg border p-2 text-left text-sm ${selected?.id === o.id ? "border-primary bg-surface-elevated" : "border-border bg-surface"}`}
            >
              <div className="font-medium">{name(counterpart(o, myEmployeeId))}</div>
              <div className="text-xs text-text-secondary">
                {oneOnOneTime(o.scheduledAt, now, zone)} · {o.durationMinutes} min
              </div>
            </button>
          ))}
        </div>
        {selected ? (
          <Detail key={selected.id} o={selected} myEmployeeId={myEmployeeId} />
        ) : (
          <EmptyState title="Select a meeting" description="Pick a 1:1 to see its agenda, action items and notes." />
        )}
      </div>
      {scheduling && <ScheduleDialog hasRecord={!!myEmployeeId} myEmployeeId={myEmployeeId} onClose={() => setScheduling(false)} />}
    </section>
  );
}

function useRun() {
  const qc = useQueryClient();
  const [error, setError] = useState("");
  const run = async (fn: () => Promise<unknown>, todos = false) => {
    setError("");
    try {
      await fn();
      await refreshOneOnOnes(qc, todos);
    } catch (e) {
      setError(errorMessage(e, "The change failed."));
    }
  };
  return { error, run };
}

/** A tick shown at once while its change is on its way; the stored value returns once it settles (back on failure). */
function TickBox({ stored, disabled, onToggle }: { stored: boolean; disabled?: boolean; onToggle(checked: boolean): Promise<unknown> }) {
  const [shown, setShown] = useState<boolean | null>(null);
  return (
    <input
      type="checkbox"
      checked={shown ?? stored}
      disabled={disabled || shown !== null}
      onChange={(e) => {
        setShown(e.target.checked);
        void onToggle(e.target.checked).finally(() => setShown(null));
      }}
    />
  );
}

function Detail({ o, myEmployeeId }: { o: OneOnOne; myEmployeeId: string | null }) {
  const setView = useMainStore((s) => s.setActiveView);
  const { error, run } = useRun();
  const [editing, setEditing] = useState(false);
  const [agenda, setAgenda] = useState("");
  const [action, setAction] = useState({ text: "", assignee: o.employeeId, due: "" });
  const [noteTab, setNoteTab] = useState<"shared" | "private">("shared");
  const [note, setNote] = useState("");
  const other = counterpart(o, myEmployeeId);
  const join = joinTarget(o);
  const scheduled = o.status === "scheduled";
  const openJoin = () => {
    if (!join) return;
    if (join.kind === "meeting") setView("meeting", { meetingId: join.id });
    else void openExternal(join.url);
  };
  return (
    <div className="space-y-3 rounded-lg border border-border bg-surface p-4 text-sm" data-testid="one-on-one-detail">
      <div className="flex flex-wrap items-center gap-2">
        <div className="flex-1">
          <div className="font-semibold">{name(other)}</div>
          <div className="text-xs text-text-secondary">{other?.designation?.title ?? ""}</div>
          <div className="text-xs text-text-secondary">{o.meetingId ? " Corvanta meeting linked" : o.meetingLink ? linkText(o.meetingLink) : ""}</div>
        </div>
        <span className="text-xs">{o.status}</span>
        {scheduled && (
          <>
            {join && <Button onClick={openJoin}>Join Meeting</Button>}
            <Button variant="secondary" onClick={() => setEditing(true)}>
              Edit
            </Button>
            <Button variant="secondary" onClick={() => void run(() => completeOneOnOne(o.id))}>
              Complete
            </Button>
            <Button variant="secondary" onClick={() => void run(() => cancelOneOnOne(o.id))}>
              Cancel
            </Button>
          </>
        )}
      </div>
      <div>
        <h3 className="font-medium">Agenda ({o.agendaItems.length})</h3>
        {o.agendaItems.map((a) => (
          <label key={a.id} className="flex items-center gap-2">
            <TickBox stored={a.isDone} onToggle={(done) => run(() => toggleOneOnOneAgendaItem(a.id, done))} />
            {a.text}
          </label>
        ))}
        <form
          className="mt-1 flex gap-2"
          onSubmit={(e) => {
            e.preventDefault();
            if (agenda.trim()) void run(() => addOneOnOneAgendaItem(o.id, agenda.trim()).then(() => setAgenda("")));
          }}
        >
          <input
            aria-label="Add agenda item"
            placeholder="Add agenda item…"
            value={agenda}
            onChange={(e) => setAgenda(e.target.value)}
            className="h-8 flex-1 rounded-md border border-border bg-background px-2"
          />
          <Button type="submit" size="sm" variant="secondary">
            Add
          </Button>
        </form>
      </div>
      <div>
        <h3 className="font-medium">Action Items ({o.actionItems.length})</h3>
        {o.actionItems.map((a) => (
          <label key={a.id} className="flex items-center gap-2" data-testid="action-item">
            <TickBox stored={a.status === "done"} disabled={a.status === "done"} onToggle={() => run(() => updateOneOnOneActionItem(a.id))} />
            <span>
              {a.text}
              <span className="text-xs text-text-secondary">
                {a.assignee ? ` · ${a.assignee.firstName}` : ""}
                {a.externalTodoId ? " · in tasks" : ""}
              </span>
            </span>
          </label>
        ))}
        <form
          className="mt-1 flex flex-wrap gap-2"
          onSubmit={(e) => {
            e.preventDefault();
            if (action.text.trim())
              void run(
                () =>
                  addOneOnOneActionItem(o.id, { text: action.text.trim(), assigneeEmployeeId: action.assignee, dueDate: action.due || null }).then(() =>
                    setAction({ ...action, text: "" }),
                  ),
                true,
              );
          }}
        >
          <input
            aria-label="New action"
            placeholder="New action…"
            value={action.text}
            onChange={(e) => setAction({ ...action, text: e.target.value })}
            className="h-8 flex-1 rounded-md border border-border bg-background px-2"
          />
          <select
            aria-label="Assignee"
            value={action.assignee}
            onChange={(e) => setAction({ ...action, assignee: e.target.value })}
            className="h-8 rounded-md border border-border bg-background px-2"
          >
            <option value={o.managerEmployeeId}>{o.manager?.firstName ?? "Manager"} (manager)</option>
            <option value={o.employeeId}>{o.employee?.firstName ?? "Report"}</option>
          </select>
          <input
            aria-label="Due date"
            type="date"
            value={action.due}
            onChange={(e) => setAction({ ...action, due: e.target.value })}
            className="h-8 rounded-md border border-border bg-background px-2"
          />
          <Button type="submit" size="sm" variant="secondary">
            Add
          </Button>
        </form>
      </div>
      <div>
        <h3 className="font-medium">Notes</h3>
        <div role="tablist" aria-label="Notes" className="flex gap-2">
          {(["shared", "private"] as const).map((t) => (
            <button
              key={t}
              role="tab"
              aria-selected={noteTab === t}
              className={`px-2 py-1 text-xs ${noteTab === t ? "border-b-2 border-primary font-medium" : "text-text-secondary"}`}
              onClick={() => setNoteTab(t)}
            >
              {t === "shared" ? `Shared with ${other?.firstName ?? ""}` : "Private (only me)"}
            </button>
          ))}
        </div>
        {o.notes
          .filter((n) => n.visibility === noteTab)
          .map((n) => (
            <p key={n.id} className="flex items-center gap-1" data-testid="note">
              {n.visibility === "private" && <Lock size={12} aria-label="Private" />}
              {n.text}
              <span className="text-xs text-text-muted">— {n.author?.firstName ?? ""}</span>
            </p>
          ))}
        <textarea
          aria-label="Notes text"
          placeholder={notePlaceholder(noteTab === "private")}
          value={note}
          onChange={(e) => setNote(e.target.value)}
          className="mt-1 min-h-16 w-full rounded-md border border-border bg-background p-2"
        />
        <Button size="sm" disabled={!note.trim()} onClick={() => void run(() => addOneOnOneNote(o.id, note.trim(), noteTab).then(() => setNote("")))}>
          Save Notes
        </Button>
      </div>
      {error && (
        <p role="alert" className="text-xs text-error-text">
          {error}
        </p>
      )}
      {editing && <EditDialog o={o} onClose={() => setEditing(false)} />}
    </div>
  );
}

const localInput = (iso: string) => {
  const d = new Date(iso);
  const z = getDisplayTimeZone();
  const parts = new Intl.DateTimeFormat("en-CA", {
    timeZone: z ?? undefined,
    year: "numeric",
    month: "2-digit",
    day: "2-digit",
    hour: "2-digit",
    minute: "2-digit",
    hourCycle: "h23",
  }).formatToParts(d);
  const p = (t: string) => parts.find((x) => x.type === t)?.value ?? "";
  return `${p("year")}-${p("month")}-${p("day")}T${p("hour")}:${p("minute")}`;
};

function ScheduleDialog({ hasRecord, myEmployeeId, onClose }: { hasRecord: boolean; myEmployeeId: string | null; onClose(): void }) {
  const qc = useQueryClient();
  const employees = useEmployees();
  const [f, setF] = useState({ managerEmployeeId: "", employeeId: "", when: "", minutes: 30, recurrence: "none" });
  const [error, setError] = useState("");
  const action = useDialogAction(true, "Couldn't schedule the 1:1.");
  const managerId = hasRecord ? myEmployeeId : f.managerEmployeeId || null;
  return (
    <Frame title="Schedule 1:1" description="A Corvanta meeting is created for the chosen time and the report is invited and notified." onClose={onClose}>
      {!hasRecord && (
        <Choice
          label="Manager *"
          value={f.managerEmployeeId}
          onChange={(v) => setF({ ...f, managerEmployeeId: v })}
          options={[["", "Select manager"], ...employees.map((e) => [e.id, fullName(e)] as const)]}
        />
      )}
      <Choice
        label="Report *"
        value={f.employeeId}
        onChange={(v) => setF({ ...f, employeeId: v })}
        options={[["", "Select report"], ...reportChoices(employees, managerId).map((e) => [e.id, fullName(e)] as const)]}
      />
      <label className="flex flex-col gap-1 text-sm">
        <span className="font-medium">When *</span>
        <input
          aria-label="When *"
          type="datetime-local"
          step={900}
          value={f.when}
          onChange={(e) => setF({ ...f, when: e.target.value })}
          className="h-9 rounded-md border border-border bg-background px-2"
        />
      </label>
      <Choice
        label="Minutes"
        value={String(f.minutes)}
        onChange={(v) => setF({ ...f, minutes: Number(v) })}
        options={MINUTES.map((m) => [String(m), String(m)] as const)}
      />
      <Choice label="Recurrence" value={f.recurrence} onChange={(v) => setF({ ...f, recurrence: v })} options={RECURRENCE} />
      <ActionError text={error || action.error} />
      <div className="flex justify-end gap-2">
        <Button variant="ghost" onClick={onClose}>
          Cancel
        </Button>
        <Button
          disabled={action.busy}
          onClick={() => {
            const out = scheduleBody(f, hasRecord, getDisplayTimeZone());
            if ("error" in out) return setError(out.error);
            setError("");
            void action.run(async () => {
              await createOneOnOne(out.body);
              await refreshOneOnOnes(qc);
              onClose();
            });
          }}
        >
          Schedule
        </Button>
      </div>
    </Frame>
  );
}

function EditDialog({ o, onClose }: { o: OneOnOne; onClose(): void }) {
  const qc = useQueryClient();
  const [when, setWhen] = useState(localInput(o.scheduledAt));
  const [minutes, setMinutes] = useState(o.durationMinutes);
  const [link, setLink] = useState(o.meetingLink ?? "");
  const action = useDialogAction(true, "Couldn't update the 1:1.");
  return (
    <Frame title="Edit 1:1" description={o.meetingId ? "Update the schedule or duration." : "Update the schedule, duration or meeting link."} onClose={onClose}>
      <label className="flex flex-col gap-1 text-sm">
        <span className="font-medium">When *</span>
        <input
          aria-label="When *"
          type="datetime-local"
          step={900}
          value={when}
          onChange={(e) => setWhen(e.target.value)}
          className="h-9 rounded-md border border-border bg-background px-2"
        />
      </label>
      <Choice label="Minutes" value={String(minutes)} onChange={(v) => setMinutes(Number(v))} options={MINUTES.map((m) => [String(m), String(m)] as const)} />
      {!o.meetingId && (
        <label className="flex flex-col gap-1 text-sm">
          <span className="font-medium">Meeting link</span>
          <input
            aria-label="Meeting link"
            placeholder="https://…"
            value={link}
            onChange={(e) => setLink(e.target.value)}
            className="h-9 rounded-md border border-border bg-background px-2"
          />
        </label>
      )}
      <ActionError text={action.error} />
      <div className="flex justify-end gap-2">
        <Button variant="ghost" onClick={onClose}>
          Cancel
        </Button>
        <Button
          disabled={action.busy}
          onClick={() =>
            void action.run(async () => {
              const out = scheduleBody(
                { managerEmployeeId: "", employeeId: o.employeeId, when, minutes, recurrence: o.recurrence },
                true,
                getDisplayTimeZone(),
              );
              if ("error" in out) throw new Error(out.error);
              await updateOneOnOne(o.id, {
                scheduledAt: out.body.scheduledAt,
                durationMinutes: minutes,
                ...(o.meetingId ? {} : { meetingLink: link.trim() || null }),
              });
              await refreshOneOnOnes(qc);
              onClose();
            })
          }
        >
          Save
        </Button>
      </div>
    </Frame>
  );
}
