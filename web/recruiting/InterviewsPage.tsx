// Interviews: sessions by time with cards, tabs, date and type filters and search; scheduling,
// results, the AI interview, export, and the side column (today, workload, the assistant).
import { useMemo, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { Users, Video } from "lucide-react";
import { getDisplayTimeZone, wallClockInstant } from "@/api/timezone";
import { displayName, getUsers } from "@/api/users";
import { useMemberContext } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { Field } from "@/ui/input";
import { EmptyState } from "@/ui/misc";
import { createSession, updateSession, useCandidates, useChange, useJobOpenings, useSessions } from "./api";
import { DATE_FILTERS, isThisWeek, passesDateFilter, sessionWhen, type DateFilter } from "./dates";
import { saveCsv } from "@/files/csv";
import { RESULT_LABEL, sessionsCsv } from "./export";
import { FINISHED_STATUSES } from "./talent";
import type { InterviewSession } from "./types";
import { INPUT, ListState, PageFrame, SelectField, StatCard, TabRow, TextArea } from "./ui";
import { TABLE_GAPS } from "@/ui/table";

const go = (view: string, params?: Record<string, string>) => useMainStore.getState().setActiveView(view, params);
const STATUS_LABEL: Record<string, string> = { scheduled: "Scheduled", in_progress: "In Progress", completed: "Completed", cancelled: "Cancelled" };
type Tab = "all" | "scheduled" | "in_progress" | "completed" | "cancelled";
const OUTCOMES: Array<[string, string, string]> = [
  ["pass", "Pass", "Completed — candidate passed"],
  ["fail", "Fail", "Completed — candidate failed"],
  ["no_show", "No show", "Cancelled — candidate didn't join"],
  ["cancelled", "Cancelled", "Cancelled — interview won't happen"],
];

function ScheduleDialog({ onClose, sessions }: { onClose(): void; sessions: InterviewSession[] }) {
  const candidates = useCandidates();
  const jobs = useJobOpenings("open");
  const change = useChange();
  const busy = new Set(sessions.filter((s) => s.status === "scheduled" || s.status === "in_progress").map((s) => s.candidateId));
  const eligible = (candidates.data ?? []).filter((c) => !FINISHED_STATUSES.includes(c.status) && !busy.has(c.id));
  const [v, setV] = useState({ candidateId: "", jobOpeningId: "", interviewType: "video", scheduledAt: "", durationMin: "60" });
  const set = (k: keyof typeof v, x: string) => setV((s) => ({ ...s, [k]: x }));
  const save = () =>
    change(
      () =>
        createSession({
          candidateId: v.candidateId,
          interviewType: v.interviewType.trim() || "video",
          durationMin: Number(v.durationMin),
          ...(v.jobOpeningId ? { jobOpeningId: v.jobOpeningId } : {}),
          ...(v.scheduledAt ? { scheduledAt: wallClockInstant(v.scheduledAt, getDisplayTimeZone()).toISOString() } : {}),
        }),
      "Interview scheduled",
      onClose,
    );
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title="Schedule interview" description="Create a new interview session for a candidate.">
      <form className="space-y-3" onSubmit={(e) => (e.preventDefault(), void save())}>
        {candidates.isSuccess && eligible.length === 0 ? (
          <p className="text-sm text-text-muted">No active candidates available — candidates with a scheduled or in-progress interview are hidden.</p>
        ) : null}
        <SelectField
          label="Candidate"
          placeholder="Select candidate…"
          options={eligible.map((c) => [c.id, c.name])}
          value={v.candidateId}
          onChange={(e) => set("candidateId", e.target.value)}
        />
        <SelectField
          label="Job opening (optional)"
          placeholder="—"
          options={(jobs.data ?? []).map((j) => [j.id, j.title])}
          value={v.jobOpeningId}
          onChange={(e) => set("jobOpeningId", e.target.value)}
        />
        <Field label="Type" value={v.interviewType} onChange={(e) => set("interviewType", e.target.value)} />
        <Field label="Scheduled at" type="datetime-local" value={v.scheduledAt} onChange={(e) => set("scheduledAt", e.target.value)} />
        <Field label="Duration (minutes)" type="number" min={15} step={15} value={v.durationMin} onChange={(e) => set("durationMin", e.target.value)} />
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" disabled={!v.candidateId}>
            Schedule
          </Button>
        </div>
      </form>
    </Dialog>
  );
}

function ResultDialog({ session, onClose }: { session: InterviewSession; onClose(): void }) {
  const [result, setResult] = useState("pass");
  const [notes, setNotes] = useState("");
  const change = useChange();
  const name = session.candidate?.name ?? "Candidate";
  const save = () =>
    change(
      () =>
        updateSession(session.id, { status: result === "pass" || result === "fail" ? "completed" : "cancelled", result, resultNotes: notes.trim() || null }),
      `Marked ${name} as ${RESULT_LABEL[result]}`,
      onClose,
    );
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title="Interview result" description={`Record the outcome for ${name}.`}>
      <div className="space-y-3">
        <div role="radiogroup" aria-label="Result" className="grid grid-cols-2 gap-2">
          {OUTCOMES.map(([v, label, hint]) => (
            <button
              key={v}
              type="button"
              role="radio"
              aria-checked={result === v}
              onClick={() => setResult(v)}
              className={`rounded-md border p-2 text-left text-sm ${result === v ? "border-primary" : "border-border"}`}
            >
              <span className="block font-medium">{label}</span>
              <span className="text-xs text-text-muted">{hint}</span>
            </button>
          ))}
        </div>
        <TextArea label="Notes (optional)" value={notes} onChange={(e) => setNotes(e.target.value)} />
        <div className="flex justify-end">
          <Button onClick={() => void save()}>Save result</Button>
        </div>
      </div>
    </Dialog>
  );
}

function Workload({ sessions }: { sessions: InterviewSession[] }) {
  const counts = new Map<string, number>();
  for (const s of sessions) if (s.status !== "cancelled") for (const p of s.participants ?? []) counts.set(p.userId, (counts.get(p.userId) ?? 0) + 1);
  const top = [...counts.entries()].sort((a, b) => b[1] - a[1]).slice(0, 5);
  const users = useQuery({
    queryKey: ["users", top.map(([id]) => id).sort()],
    queryFn: () => getUsers(top.map(([id]) => id)),
    enabled: top.length > 0,
    staleTime: 300_000,
  });
  const name = (id: string) =>
    displayName(
      (users.data ?? []).find((u) => u.id === id),
      "…",
    );
  const max = top[0]?.[1] ?? 1;
  return (
    <section className="space-y-2 rounded-lg border border-border p-3" data-testid="workload">
      <h2 className="text-sm font-semibold">Interviewer Workload</h2>
      {top.map(([id, n]) => (
        <div key={id} className="text-xs">
          <div className="flex justify-between">
            <span>{name(id)}</span>
            <span>{n}</span>
          </div>
          <progress className="h-1.5 w-full" max={max} value={n} />
        </div>
      ))}
    </section>
  );
}

export function InterviewsBody() {
  const sessions = useSessions();
  const mc = useMemberContext();
  const [tab, setTab] = useState<Tab>("all");
  const [date, setDate] = useState<DateFilter>("all");
  const [type, setType] = useState("");
  const [search, setSearch] = useState("");
  const [scheduling, setScheduling] = useState(false);
  const [recording, setRecording] = useState<InterviewSession | null>(null);
  const all = useMemo(() => [...(sessions.data ?? [])].sort((a, b) => (a.scheduledAt ?? "9999").localeCompare(b.scheduledAt ?? "9999")), [sessions.data]);
  const q = search.trim().toLowerCase();
  const filtered = all.filter(
    (s) =>
      passesDateFilter(s.scheduledAt, date) &&
      (!type || s.interviewType === type) &&
      (!q || [s.candidate?.name ?? "", s.candidate?.email ?? "", s.jobOpening?.title ?? "", s.interviewType].some((t) => t.toLowerCase().includes(q))),
  );
  const shown = filtered.filter((s) => tab === "all" || s.status === tab);
  const count = (st: string) => all.filter((s) => s.status === st).length;
  const today = all.filter((s) => passesDateFilter(s.scheduledAt, "today") && s.status !== "cancelled");
  const types = [...new Set(all.map((s) => s.interviewType))].sort().map((t): [string, string] => [t, t.replace(/_/g, " ")]);
  const openAi = (s: InterviewSession) => go("ai-interview", { interviewSessionId: s.id });
  return (
    <div className="grid gap-4 xl:grid-cols-[minmax(0,1fr)_18rem]">
      <div className="space-y-4">
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={() => void saveCsv(sessionsCsv(shown), "interviews.csv")}>
            Export
          </Button>
          {mc?.can("interview.interview.schedule") ? <Button onClick={() => setScheduling(true)}>Schedule Interview</Button> : null}
        </div>
        <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
          <StatCard label="Total Interviews" value={all.length} note={`+${all.filter((s) => isThisWeek(s.createdAt)).length} new this week`} />
          <StatCard label="Scheduled" value={count("scheduled")} note="upcoming" />
          <StatCard label="In Progress" value={count("in_progress")} note="live now" />
          <StatCard label="Completed" value={count("completed")} note="all time" />
        </div>
        <TabRow<Tab>
          label="Sessions"
          value={tab}
          onChange={setTab}
          tabs={[
            ["all", `All (${all.length})`],
            ["scheduled", `Scheduled (${count("scheduled")})`],
            ["in_progress", `In Progress (${count("in_progress")})`],
            ["completed", `Completed (${count("completed")})`],
            ["cancelled", `Cancelled (${count("cancelled")})`],
          ]}
        />
        <div className="flex flex-wrap items-end gap-2">
          <input
            aria-label="Search interviews"
            className={`${INPUT} max-w-sm`}
            placeholder="Search candidate, role..."
            value={search}
            onChange={(e) => setSearch(e.target.value)}
          />
          <div className="w-40">
            <SelectField label="Date" options={DATE_FILTERS} value={date} onChange={(e) => setDate(e.target.value as DateFilter)} />
          </div>
          <div className="w-40">
            <SelectField label="Type" placeholder="All types" options={types} value={type} onChange={(e) => setType(e.target.value)} />
          </div>
        </div>
        <ListState q={sessions} failure="Couldn't load interview sessions">
          {() =>
            shown.length === 0 ? (
              <EmptyState title="No interviews" description="Try a different search or filter." />
            ) : (
              // A table wider than its column scrolls inside it instead of pushing the side column out.
              <div className="overflow-x-auto">
                <table className={`w-full text-sm ${TABLE_GAPS}`} data-testid="sessions-table">
                  <thead className="text-left text-xs text-text-muted">
                    <tr>
                      <th className="py-2">Candidate</th>
                      <th>Role</th>
                      <th>Type</th>
                      <th>When</th>
                      <th>Status</th>
                      <th>
                        <span className="sr-only">Actions</span>
                      </th>
                    </tr>
                  </thead>
                  <tbody>
                    {shown.map((s) => {
                      const when = sessionWhen(s);
                      return (
                        <tr key={s.id} data-testid="session-row" className="border-t border-border align-top">
                          <td className="py-2">
                            <span className="font-medium">{s.candidate?.name}</span>
                            <span className="block text-xs text-text-muted">{s.candidate?.email}</span>
                          </td>
                          <td>
                            {s.jobOpening?.title ?? "—"}
                            {s.jobOpening ? <span className="block text-xs text-text-muted">#{s.jobOpening.id.slice(0, 8)}</span> : null}
                          </td>
                          <td className="whitespace-nowrap">
                            <span className="inline-flex items-center gap-1">
                              {s.interviewType === "video" ? <Video size={12} /> : s.interviewType === "panel" ? <Users size={12} /> : null}
                              {s.interviewType.replace(/_/g, " ")}
                            </span>
                          </td>
                          <td>
                            {when.date}
                            <span className="block text-xs text-text-muted">{when.time}</span>
                          </td>
                          <td data-testid="session-status">
                            {STATUS_LABEL[s.status] ?? s.status}
                            {s.result ? <span className="block text-xs">{RESULT_LABEL[s.result] ?? s.result}</span> : null}
                          </td>
                          <td className="space-x-1">
                            {(s.status === "scheduled" || s.status === "in_progress") && mc?.can("interview.interview.conduct") ? (
                              <Button size="sm" variant="ghost" onClick={() => openAi(s)}>
                                AI interview
                              </Button>
                            ) : null}
                            {s.status !== "cancelled" && mc?.can("interview.interview.schedule") ? (
                              <Button size="sm" variant="ghost" onClick={() => setRecording(s)}>
                                Record interview result
                              </Button>
                            ) : null}
                          </td>
                        </tr>
                      );
                    })}
                  </tbody>
                </table>
              </div>
            )
          }
        </ListState>
      </div>
      <aside className="space-y-4">
        <section className="space-y-2 rounded-lg border border-border p-3" data-testid="todays-schedule">
          <h2 className="text-sm font-semibold">Today's Schedule</h2>
          {today.map((s) => (
            <div key={s.id} className="flex items-center justify-between text-xs">
              <span>
                {s.candidate?.name}
                <span className="block text-text-muted">
                  {sessionWhen(s).time} · {s.status === "in_progress" ? "In Progress" : "Upcoming"}
                </span>
              </span>
              <Button size="sm" variant="ghost" onClick={() => openAi(s)}>
                Open interview
              </Button>
            </div>
          ))}
        </section>
        <Workload sessions={all} />
        <section className="space-y-2 rounded-lg border border-border p-3">
          <h2 className="text-sm font-semibold">
            AI Interview Assistant <span className="rounded bg-surface-elevated px-1 text-xs">Beta</span>
          </h2>
          <Button size="sm" variant="secondary" onClick={() => go("ai")}>
            Open AI Assistant
          </Button>
        </section>
      </aside>
      {scheduling ? <ScheduleDialog sessions={all} onClose={() => setScheduling(false)} /> : null}
      {recording ? <ResultDialog session={recording} onClose={() => setRecording(null)} /> : null}
    </div>
  );
}

export default function InterviewsPage() {
  return (
    <PageFrame testId="interviews-page" title="Interviews" subtitle="Schedule, conduct and track interviews with ease.">
      <InterviewsBody />
    </PageFrame>
  );
}
