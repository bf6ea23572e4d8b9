// "My Attendance": the greeting card with the clock, production ring and punch buttons, the four
// figure cards, today's summary and timeline, and the attendance history with its report. One clock
// ticks each second and every live figure is recomputed from the fetched records (no polling).
import { memo, useMemo, useState, useSyncExternalStore } from "react";
import { useMutation, useQuery } from "@tanstack/react-query";
import { ArrowDown, ArrowUp } from "lucide-react";
import { errorMessage } from "@/api/errors";
import { calendarParts, dayIn, getDisplayTimeZone } from "@/api/timezone";
import { saveCsv } from "@/files/csv";
import { usePermission } from "@/shell/member-context";
import { getMe } from "@/api/auth";
import { queryKeys } from "@/api/query";
import { displayName as userName } from "@/api/users";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { Input } from "@/ui/input";
import { Spinner } from "@/ui/misc";
import { Pager } from "@/ui/pager";
import { formatTime } from "@/ui/dates";
import { pageButtons, PAGE_SIZES } from "../kit/lists";
import { hoursAndMinutes } from "../kit/time";
import {
  attendanceCheckin,
  attendanceCheckout,
  attendancePresence,
  getAttendance,
  requestAttendanceCorrection,
  TIME_STALE_MS,
  timeKeys,
  useOrg,
  useRefresh,
} from "../kit/time-api";
import { HrError, StatusBadge, OwnRecord } from "../kit/ui";
import { fullName } from "../kit/records";
import {
  correctionBody,
  daySummary,
  dayOfRecord,
  entriesText,
  figureCards,
  filterHistory,
  greeting,
  isOpen,
  overtimeCell,
  presetRange,
  productionCell,
  productionMinutes,
  productionText,
  RANGE_PRESETS,
  reportName,
  reportText,
  ringFraction,
  statusesPresent,
  statusLabel,
  timeline,
  TIMELINE_HOURS,
  type AttendanceRecord,
  type Range,
} from "./rules";

const PRESENCE: Array<[string, string]> = [
  ["lunch", "Lunch"],
  ["tea_break", "Tea break"],
  ["out_of_office", "OOO"],
];
const pad2 = (n: number) => String(n).padStart(2, "0");
// Closed days do not depend on the time.
const NEVER = new Date(0);

// One clock for every live figure: a single interval while anything listens, each second telling
// only the pieces that show live figures (the history table is not drawn again for it).
const clockListeners = new Set<() => void>();
let clockNow = new Date();
let clockTimer: number | undefined;
function subscribeClock(fn: () => void): () => void {
  clockListeners.add(fn);
  if (clockTimer === undefined) {
    clockNow = new Date();
    clockTimer = window.setInterval(() => {
      clockNow = new Date();
      clockListeners.forEach((l) => l());
    }, 1000);
  }
  return () => {
    clockListeners.delete(fn);
    if (!clockListeners.size && clockTimer !== undefined) {
      window.clearInterval(clockTimer);
      clockTimer = undefined;
    }
  };
}

/** The clock: one tick a second, shared by the live figures of the page. */
export function useSecondClock(): Date {
  return useSyncExternalStore(subscribeClock, () => clockNow);
}

export default function MyAttendance() {
  return <OwnRecord purpose="My Attendance">{(me) => <Attendance employeeId={me.id} name={fullName(me)} />}</OwnRecord>;
}

function Attendance({ employeeId, name }: { employeeId: string; name: string }) {
  const org = useOrg();
  const zone = getDisplayTimeZone();
  // Read once a render: the live figures take the clock themselves.
  const now = new Date();
  const today = dayIn(now, zone);
  const user = useQuery({ queryKey: queryKeys.me, queryFn: getMe, staleTime: 60_000 });
  const displayName = user.data ? userName(user.data, "") : name;
  const [preset, setPreset] = useState("60");
  const [custom, setCustom] = useState<Range>(() => presetRange("60", today));
  const range = preset === "custom" ? custom : presetRange(preset, today);
  const records = useQuery({
    queryKey: timeKeys.attendance(org, { employeeId, from: range.from, to: range.to }),
    queryFn: () => getAttendance({ employeeId, from: range.from, to: range.to }),
    staleTime: TIME_STALE_MS.attendance,
  });
  // The cards compare with last month: their own read, from the first of last month.
  const cardsFrom = `${(calendarParts(now, zone).month === 1 ? calendarParts(now, zone).year - 1 : calendarParts(now, zone).year).toString()}-${pad2(((calendarParts(now, zone).month + 10) % 12) + 1)}-01`;
  const recent = useQuery({
    queryKey: timeKeys.attendance(org, { employeeId, from: cardsFrom, to: today }),
    queryFn: () => getAttendance({ employeeId, from: cardsFrom, to: today }),
    staleTime: TIME_STALE_MS.attendance,
  });
  if (records.isError) return <HrError error={records.error} onRetry={() => void records.refetch()} />;
  if (recent.isError) return <HrError error={recent.error} onRetry={() => void recent.refetch()} />;
  if (records.isPending || recent.isPending) return <Spinner />;
  return (
    <AttendanceBody
      today={today}
      zone={zone}
      displayName={displayName}
      recent={recent.data}
      records={records.data}
      range={range}
      preset={preset}
      onPreset={setPreset}
      onCustom={(r) => {
        setCustom(r);
        setPreset("custom");
      }}
    />
  );
}

export function AttendanceBody({
  today,
  zone,
  displayName,
  recent,
  records,
  range,
  preset,
  onPreset,
  onCustom,
}: {
  today: string;
  zone: string | null;
  displayName: string;
  recent: AttendanceRecord[];
  records: AttendanceRecord[];
  range: Range;
  preset: string;
  onPreset(p: string): void;
  onCustom(r: Range): void;
}) {
  return (
    <div className="space-y-6" data-testid="my-attendance">
      <LiveFigures today={today} zone={zone} displayName={displayName} recent={recent} />
      <History records={records} today={today} range={range} preset={preset} onPreset={onPreset} onCustom={onCustom} />
    </div>
  );
}

/** Everything that moves with the clock: greeting card, figure cards, day summary and timeline. */
function LiveFigures({ today, zone, displayName, recent }: { today: string; zone: string | null; displayName: string; recent: AttendanceRecord[] }) {
  const now = useSecondClock();
  const todayRec = recent.find((r) => dayOfRecord(r) === today);
  const production = todayRec ? productionMinutes(todayRec, today, now) : 0;
  const cards = figureCards(recent, today, now);
  const summary = daySummary(todayRec, production, now);
  const line = timeline(todayRec, production, now, zone);
  const hour = calendarParts(now, zone).hour;
  const clock = formatClock(now, zone);
  return (
    <>
      <div className="grid gap-4 xl:grid-cols-[minmax(0,22rem)_1fr]">
        <GreetingCard now={now} clock={clock} greetingText={greeting(hour, displayName)} rec={todayRec} production={production} />
        <div className="grid grid-cols-2 gap-4">
          {cards.map((c) => (
            <div key={c.label} className="rounded-lg border border-border bg-surface p-4" data-testid="figure-card">
              <div className="text-2xl font-semibold tabular-nums" data-testid="figure-value">
                {c.value} <span className="text-sm font-normal text-text-muted">/ {c.target}</span>
              </div>
              <div className="text-sm text-text-secondary">{c.label}</div>
              {c.change ? (
                <div
                  className={`mt-1 flex items-center gap-1 text-xs ${c.change.up ? "text-green-700 dark:text-green-400" : "text-red-700 dark:text-red-400"}`}
                >
                  {c.change.up ? <ArrowUp size={12} aria-label="up" /> : <ArrowDown size={12} aria-label="down" />}
                  {c.change.percent}% <span className="text-text-muted">{c.caption}</span>
                </div>
              ) : null}
            </div>
          ))}
        </div>
      </div>
      <section className="rounded-lg border border-border bg-surface p-4" data-testid="day-summary">
        <dl className="grid grid-cols-2 gap-3 md:grid-cols-4">
          {(
            [
              ["Total Working hours", summary.working],
              ["Productive Hours", summary.productive],
              ["Break hours", summary.breaks],
              ["Overtime", summary.overtime],
            ] as const
          ).map(([label, m]) => (
            <div key={label}>
              <dt className="text-xs text-text-muted">{label}</dt>
              <dd className="text-lg font-semibold tabular-nums" data-testid={`summary-${label}`}>
                {hoursAndMinutes(m)}
              </dd>
            </div>
          ))}
        </dl>
        <div className="relative mt-4 h-3 rounded-full bg-surface-elevated" data-testid="timeline" aria-label="Today's timeline">
          {line ? (
            <>
              <div
                className="absolute inset-y-0 rounded-full bg-amber-400"
                style={{ left: `${line.start * 100}%`, width: `${(line.end - line.start) * 100}%` }}
              />
              <div
                className="absolute inset-y-0 rounded-full bg-green-600"
                data-testid="timeline-productive"
                style={{ left: `${line.start * 100}%`, width: `${(line.productiveEnd - line.start) * 100}%` }}
              />
            </>
          ) : null}
        </div>
        <div className="mt-1 flex justify-between text-[10px] text-text-muted">
          {TIMELINE_HOURS.map((h) => (
            <span key={h}>{h}</span>
          ))}
        </div>
      </section>
    </>
  );
}

function formatClock(now: Date, zone: string | null) {
  const p = calendarParts(now, zone);
  const month = new Intl.DateTimeFormat("en-GB", { month: "short", timeZone: zone ?? undefined }).format(now);
  return { time: `${pad2(p.hour)}:${pad2(p.minute)}:${pad2(now.getUTCSeconds())}`, date: `${pad2(p.day)} ${month} ${p.year}` };
}

function GreetingCard({
  clock,
  greetingText,
  rec,
  production,
}: {
  now: Date;
  clock: { time: string; date: string };
  greetingText: string;
  rec: AttendanceRecord | undefined;
  production: number;
}) {
  const refresh = useRefresh();
  const mayIn = usePermission("hrms.attendance.checkin");
  const mayOut = usePermission("hrms.attendance.checkout");
  const useAct = (fn: () => Promise<unknown>, change: "checkin" | "punch") =>
    useMutation({ mutationFn: fn, meta: { suppressErrorToast: true }, onSuccess: () => refresh(change), onError: (e) => toast.error(errorMessage(e)) });
  const punchIn = useAct(attendanceCheckin, "checkin");
  const punchOut = useAct(attendanceCheckout, "punch");
  const presence = useMutation({
    mutationFn: attendancePresence,
    meta: { suppressErrorToast: true },
    onSuccess: () => refresh("punch"),
    onError: (e) => toast.error(errorMessage(e)),
  });
  const open = isOpen(rec);
  const r = 44;
  const c = 2 * Math.PI * r;
  return (
    <section className="rounded-lg border border-border bg-surface p-5 text-center" data-testid="greeting-card">
      <div className="text-sm text-text-secondary" data-testid="greeting">
        {greetingText}
      </div>
      <div className="text-2xl font-semibold tabular-nums" data-testid="clock">
        {clock.time}
      </div>
      <div className="text-xs text-text-muted">{clock.date}</div>
      <svg
        viewBox="0 0 100 100"
        width={112}
        height={112}
        className="mx-auto my-3"
        role="img"
        aria-label="Production today"
        data-testid="production-ring"
        data-fill={ringFraction(production).toFixed(3)}
      >
        <circle cx={50} cy={50} r={r} fill="none" stroke="currentColor" strokeOpacity={0.12} strokeWidth={8} />
        <circle
          cx={50}
          cy={50}
          r={r}
          fill="none"
          stroke="#16a34a"
          strokeWidth={8}
          strokeDasharray={`${ringFraction(production) * c} ${c}`}
          transform="rotate(-90 50 50)"
        />
      </svg>
      <div className="text-sm">
        Production :{" "}
        <span className="font-semibold tabular-nums" data-testid="production">
          {productionText(rec, production)}
        </span>
      </div>
      <div className="mt-1 text-xs text-text-muted" data-testid="punch-state">
        {rec?.checkInAt ? `Punch In at ${formatTime(rec.checkInAt)}` : "Not punched in yet"}
      </div>
      <div className="mt-4 flex flex-wrap justify-center gap-2">
        {open ? (
          <>
            {mayOut ? (
              <Button disabled={punchOut.isPending} onClick={() => punchOut.mutate()}>
                Punch Out
              </Button>
            ) : null}
            {mayIn
              ? PRESENCE.map(([key, label]) => (
                  <Button
                    key={key}
                    variant={rec?.presenceStatus === key ? "default" : "secondary"}
                    aria-pressed={rec?.presenceStatus === key}
                    disabled={presence.isPending}
                    onClick={() => presence.mutate(rec?.presenceStatus === key ? null : key)}
                  >
                    {label}
                  </Button>
                ))
              : null}
          </>
        ) : mayIn ? (
          <Button disabled={punchIn.isPending || !!rec?.checkInAt} onClick={() => punchIn.mutate()}>
            Punch In
          </Button>
        ) : null}
      </div>
    </section>
  );
}

const History = memo(function History({
  records,
  today,
  range,
  preset,
  onPreset,
  onCustom,
}: {
  records: AttendanceRecord[];
  today: string;
  range: Range;
  preset: string;
  onPreset(p: string): void;
  onCustom(r: Range): void;
}) {
  const mayCorrect = usePermission("hrms.attendance.checkin");
  const [status, setStatus] = useState("");
  const [search, setSearch] = useState("");
  const [page, setPage] = useState(1);
  const [size, setSize] = useState(10);
  const [correcting, setCorrecting] = useState<AttendanceRecord | null>(null);
  const statuses = useMemo(() => statusesPresent(records), [records]);
  const rows = useMemo(() => filterHistory(records, { status, search }), [records, status, search]);
  const pages = Math.max(1, Math.ceil(rows.length / size));
  const shown = rows.slice((Math.min(page, pages) - 1) * size, Math.min(page, pages) * size);
  const reset =
    <T,>(fn: (v: T) => void) =>
    (v: T) => {
      fn(v);
      setPage(1);
    };
  async function report() {
    const saved = await saveCsv(reportText(rows, today, new Date()), reportName(range));
    if (saved) toast.success("Report saved");
  }
  return (
    <section className="rounded-lg border border-border bg-surface p-4" data-testid="attendance-history">
      <div className="mb-3 flex flex-wrap items-end justify-between gap-3">
        <h2 className="text-base font-semibold">All time Attendance</h2>
        <div className="flex flex-wrap items-end gap-2 text-sm">
          <select
            aria-label="Status"
            className="h-9 rounded-md border border-border bg-background px-2"
            value={status}
            onChange={(e) => reset(setStatus)(e.target.value)}
          >
            <option value="">All statuses</option>
            {statuses.map((s) => (
              <option key={s} value={s}>
                {statusLabel(s)}
              </option>
            ))}
          </select>
          <label className="flex items-center gap-1">
            <span className="whitespace-nowrap text-text-muted">Sort By : </span>
            <select
              aria-label="Sort By"
              className="h-9 rounded-md border border-border bg-background px-2"
              value={preset}
              onChange={(e) => reset(onPreset)(e.target.value)}
            >
              {RANGE_PRESETS.map(([k, l]) => (
                <option key={k} value={k}>
                  {l}
                </option>
              ))}
            </select>
          </label>
          <Input
            type="date"
            aria-label="From"
            className="w-36!"
            value={range.from}
            onChange={(e) => e.target.value && reset(onCustom)({ ...range, from: e.target.value })}
          />
          <Input
            type="date"
            aria-label="To"
            className="w-36!"
            value={range.to}
            onChange={(e) => e.target.value && reset(onCustom)({ ...range, to: e.target.value })}
          />
          <Input aria-label="Search by date" placeholder="Search by date" className="w-36!" value={search} onChange={(e) => reset(setSearch)(e.target.value)} />
          <Button variant="secondary" onClick={() => void report()}>
            Report
          </Button>
        </div>
      </div>
      {rows.length === 0 ? (
        <div className="py-8 text-center">
          <div className="font-medium">No attendance records</div>
          <div className="text-sm text-text-muted">Records appear once you start checking in.</div>
        </div>
      ) : (
        <table className="w-full text-sm" data-testid="history-table">
          <thead className="text-left text-xs text-text-muted">
            <tr>
              {["Date", "Check In", "Status", "Check Out", "Overtime", "Production Hours", ""].map((h, i) => (
                <th key={i} className="px-3 py-2 font-medium">
                  {h}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {shown.map((r) => (
              <tr key={r.id} className="border-t border-border" data-testid="history-row" data-date={dayOfRecord(r)}>
                <td className="px-3 py-2 tabular-nums">{dayOfRecord(r)}</td>
                <td className="px-3 py-2">{r.checkInAt ? formatTime(r.checkInAt) : "—"}</td>
                <td className="px-3 py-2">
                  <StatusBadge status={statusLabel(r.status)} />
                </td>
                <td className="px-3 py-2">{r.checkOutAt ? formatTime(r.checkOutAt) : "—"}</td>
                {dayOfRecord(r) === today && isOpen(r) ? (
                  <LiveCells r={r} today={today} />
                ) : (
                  <>
                    <td className="px-3 py-2 tabular-nums">{overtimeCell(productionMinutes(r, today, NEVER))}</td>
                    <td className="px-3 py-2 tabular-nums">{productionCell(r, today, NEVER)}</td>
                  </>
                )}
                <td className="px-3 py-2 text-right">
                  {mayCorrect && dayOfRecord(r) !== today ? (
                    <Button size="sm" variant="ghost" onClick={() => setCorrecting(r)}>
                      Request correction
                    </Button>
                  ) : null}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      <div className="mt-3">
        <Pager
          page={Math.min(page, pages)}
          size={size}
          sizes={PAGE_SIZES}
          total={rows.length}
          countText={entriesText(Math.min(page, pages), size, rows.length)}
          buttons={pageButtons(pages)}
          onPage={setPage}
          onSize={reset(setSize)}
        />
      </div>
      {correcting ? <CorrectionDialog rec={correcting} onClose={() => setCorrecting(null)} /> : null}
    </section>
  );
});

/** Today's open row: its overtime and production follow the clock. */
function LiveCells({ r, today }: { r: AttendanceRecord; today: string }) {
  const now = useSecondClock();
  return (
    <>
      <td className="px-3 py-2 tabular-nums">{overtimeCell(productionMinutes(r, today, now))}</td>
      <td className="px-3 py-2 tabular-nums">{productionCell(r, today, now)}</td>
    </>
  );
}

function CorrectionDialog({ rec, onClose }: { rec: AttendanceRecord; onClose(): void }) {
  const refresh = useRefresh();
  const [checkIn, setCheckIn] = useState("");
  const [checkOut, setCheckOut] = useState("");
  const [reason, setReason] = useState("");
  const send = useMutation({
    mutationFn: () => requestAttendanceCorrection(correctionBody(rec, checkIn, checkOut, reason)),
    meta: { suppressErrorToast: true },
    onSuccess: () => {
      void refresh("correction");
      toast.success("Correction requested");
      onClose();
    },
  });
  return (
    <Dialog
      open
      onOpenChange={(o) => !o && onClose()}
      title="Request attendance correction"
      description={`Submit updated check-in/out times for ${dayOfRecord(rec)}.`}
    >
      <div className="flex flex-col gap-3">
        <label className="flex flex-col gap-1 text-sm">
          <span className="font-medium">Requested check-in</span>
          <Input type="time" aria-label="Requested check-in" value={checkIn} onChange={(e) => setCheckIn(e.target.value)} />
        </label>
        <label className="flex flex-col gap-1 text-sm">
          <span className="font-medium">Requested check-out</span>
          <Input type="time" aria-label="Requested check-out" value={checkOut} onChange={(e) => setCheckOut(e.target.value)} />
        </label>
        <label className="flex flex-col gap-1 text-sm">
          <span className="font-medium">Reason *</span>
          <textarea
            aria-label="Reason *"
            placeholder="Why is this correction needed?"
            className="min-h-20 rounded-md border border-border bg-background p-2 text-sm"
            value={reason}
            onChange={(e) => setReason(e.target.value)}
          />
        </label>
        {send.isError ? (
          <p role="alert" className="text-sm text-red-700 dark:text-red-400">
            {errorMessage(send.error)}
          </p>
        ) : null}
        <div className="flex justify-end gap-2">
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={!reason.trim() || send.isPending} onClick={() => send.mutate()}>
            Submit
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
