// The content calendar: week, month and list views of the display zone's days, posts placed by
// their scheduled day and hour; status, campaign and account asked of the service, network and
// search applied here; "Export" saves the shown posts as CSV.
import { useMemo, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { getDisplayTimeZone } from "@/api/timezone";
import { useMemberContext } from "@/shell/member-context";
import { errorToast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { formatDateTime } from "@/ui/dates";
import { saveCsv } from "@/files/csv";
import { getCalendar, type Post } from "./api";
import { ListState, StatusPill, fieldClass } from "./bits";
import {
  calendarMatches,
  cellPosts,
  dayOfInstant,
  hourLabel,
  monthCells,
  moveAnchor,
  placement,
  requestRange,
  shortZoneLabel,
  weekDays,
  weekHours,
  type CalendarView,
} from "./calendar";
import { displayTitle, network } from "./format";
import { csvName, latestWindows, postsCsv } from "./lists";
import { mayAct } from "./access";
import { PostDrawer } from "./PostDrawer";
import { socialKey, useAccounts, useCampaigns, useMedia, useMemberLookup, useOrg, usePostMetrics } from "./queries";

const STATUSES = ["draft", "pending_approval", "approved", "scheduled", "published", "failed", "cancelled"];
const NO_METRICS = latestWindows([]);

export default function Calendar() {
  const org = useOrg();
  const zone = getDisplayTimeZone();
  const today = dayOfInstant(new Date(), zone);
  const [view, setView] = useState<CalendarView>("week");
  const [anchor, setAnchor] = useState(today);
  const [status, setStatus] = useState("");
  const [campaignId, setCampaignId] = useState("");
  const [accountId, setAccountId] = useState("");
  const [net, setNet] = useState("");
  const [search, setSearch] = useState("");
  const [openId, setOpenId] = useState<string | null>(null);
  const analytics = mayAct(useMemberContext()?.member, "social.analytics.view");
  const campaigns = useCampaigns();
  const accounts = useAccounts();
  const media = useMedia();
  const memberOf = useMemberLookup();
  const range = requestRange(view, anchor);
  const posts = useQuery({
    queryKey: socialKey(org, "calendar", range.from, range.to, status, campaignId, accountId),
    queryFn: () => getCalendar({ ...range, status, campaignId, accountId }),
    enabled: !!org,
  });
  const shown = useMemo(
    () => (posts.data ?? []).filter((p) => calendarMatches(p, net, search)).sort((a, b) => (a.scheduledAt ?? "").localeCompare(b.scheduledAt ?? "")),
    [posts.data, net, search],
  );
  const byDay = useMemo(() => {
    const m = new Map<string, Array<Post & { hour: number }>>();
    for (const p of shown) {
      const at = placement(p, zone);
      if (at) m.set(at.day, [...(m.get(at.day) ?? []), { ...p, hour: at.hour }]);
    }
    return m;
  }, [shown, zone]);
  const days = view === "week" ? weekDays(anchor) : monthCells(anchor);
  const inView = days.flatMap((d) => byDay.get(d) ?? []);
  const hours = weekHours(inView.map((p) => p.hour));
  // The open post as the calendar last read it; its figures are asked only once a drawer is open.
  const open = openId ? (posts.data ?? []).find((p) => p.id === openId) : undefined;
  const metrics = usePostMetrics(analytics && !!open);
  const latest = useMemo(() => (metrics.data ? latestWindows(metrics.data) : NO_METRICS), [metrics.data]);
  const mimes = new Map((media.data ?? []).map((m) => [m.id, m.mimeType]));

  const exportCsv = async () => {
    try {
      await saveCsv(postsCsv("calendar", shown, { mimeOf: (id) => mimes.get(id), memberOf, latest: NO_METRICS }), csvName("calendar", new Date()));
    } catch (e) {
      errorToast(e);
    }
  };
  const chip = (p: Post) => (
    <button
      key={p.id}
      type="button"
      className="block w-full truncate rounded bg-primary-subtle px-1 text-left text-xs text-on-primary-subtle hover:underline"
      title={displayTitle(p)}
      data-post={p.id}
      onClick={() => setOpenId(p.id)}
    >
      {displayTitle(p)}
    </button>
  );

  return (
    <div className="space-y-4">
      <header className="flex flex-wrap items-center justify-between gap-2">
        <h2 className="text-lg font-semibold">Calendar</h2>
        <div className="flex flex-wrap items-center gap-2">
          <Button size="sm" variant="ghost" aria-label="Previous" onClick={() => setAnchor(moveAnchor(view, anchor, -1))}>
            ‹
          </Button>
          <Button size="sm" variant="secondary" onClick={() => setAnchor(today)}>
            Today
          </Button>
          <Button size="sm" variant="ghost" aria-label="Next" onClick={() => setAnchor(moveAnchor(view, anchor, 1))}>
            ›
          </Button>
          <div role="tablist" className="flex gap-1">
            {(["week", "month", "list"] as const).map((v) => (
              <button
                key={v}
                role="tab"
                type="button"
                aria-selected={view === v}
                onClick={() => setView(v)}
                className={`rounded-md px-3 py-1 text-sm capitalize ${view === v ? "bg-primary-subtle text-primary" : "hover:bg-surface-elevated"}`}
              >
                {v}
              </button>
            ))}
          </div>
          <Button size="sm" variant="secondary" onClick={() => void exportCsv()}>
            Export
          </Button>
        </div>
      </header>
      <div className="flex flex-wrap gap-2" role="group" aria-label="Filters">
        <input
          aria-label="Search posts"
          placeholder="Search posts…"
          className={`${fieldClass} w-56`}
          value={search}
          onChange={(e) => setSearch(e.target.value)}
        />
        <select aria-label="Status" className={fieldClass} value={status} onChange={(e) => setStatus(e.target.value)}>
          <option value="">All statuses</option>
          {STATUSES.map((s) => (
            <option key={s} value={s}>
              {s.replace(/_/g, " ")}
            </option>
          ))}
        </select>
        <select aria-label="Campaign" className={fieldClass} value={campaignId} onChange={(e) => setCampaignId(e.target.value)}>
          <option value="">All campaigns</option>
          {(campaigns.data ?? []).map((c) => (
            <option key={c.id} value={c.id}>
              {c.name}
            </option>
          ))}
        </select>
        <select aria-label="Account" className={fieldClass} value={accountId} onChange={(e) => setAccountId(e.target.value)}>
          <option value="">All accounts</option>
          {(accounts.data ?? []).map((a) => (
            <option key={a.id} value={a.id}>
              {a.displayName} · {network(a.provider).label}
            </option>
          ))}
        </select>
        <select aria-label="Network" className={fieldClass} value={net} onChange={(e) => setNet(e.target.value)}>
          <option value="">All networks</option>
          {["facebook", "instagram", "linkedin", "x", "youtube", "pinterest", "threads"].map((n) => (
            <option key={n} value={n}>
              {network(n).label}
            </option>
          ))}
        </select>
      </div>
      <ListState loading={posts.isLoading} error={posts.error} empty="No posts in this range." isEmpty={view === "list" && !shown.length}>
        {view === "week" ? (
          <table className="w-full table-fixed border-collapse text-xs" aria-label="Week">
            <thead>
              <tr>
                <th className="w-16 text-left font-normal text-text-muted" data-testid="zone-label">
                  {shortZoneLabel(zone, new Date())}
                </th>
                {days.map((d) => (
                  <th key={d} className={`p-1 text-left ${d === today ? "text-primary" : ""}`}>
                    {d.slice(5)}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {hours.map((h) => (
                <tr key={h} data-hour={h} className="border-t border-border">
                  <th className="py-2 text-left font-normal text-text-muted">{hourLabel(h)}</th>
                  {days.map((d) => (
                    <td key={d} className="space-y-0.5 p-0.5 align-top">
                      {(byDay.get(d) ?? []).filter((p) => p.hour === h).map(chip)}
                    </td>
                  ))}
                </tr>
              ))}
            </tbody>
          </table>
        ) : view === "month" ? (
          <div className="grid grid-cols-7 gap-px rounded-md border border-border bg-border text-xs" aria-label="Month" role="grid">
            {["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"].map((w) => (
              <div key={w} className="bg-surface p-1 font-semibold">
                {w}
              </div>
            ))}
            {days.map((d) => {
              const cell = cellPosts(byDay.get(d) ?? []);
              return (
                <div key={d} data-day={d} className={`min-h-20 space-y-0.5 bg-surface p-1 ${d.slice(0, 7) === anchor.slice(0, 7) ? "" : "opacity-50"}`}>
                  <div className={d === today ? "font-semibold text-primary" : ""}>{Number(d.slice(8))}</div>
                  {cell.shown.map(chip)}
                  {cell.more ? <div className="text-text-muted">+{cell.more} more</div> : null}
                </div>
              );
            })}
          </div>
        ) : (
          <ul aria-label="Posts in range" className="divide-y divide-border text-sm">
            {shown.map((p) => (
              <li key={p.id} className="flex items-center gap-3 py-2">
                <span className="w-48 shrink-0 text-text-muted">{p.scheduledAt ? formatDateTime(p.scheduledAt, zone) : ""}</span>
                <button type="button" className="min-w-0 flex-1 truncate text-left hover:underline" data-post={p.id} onClick={() => setOpenId(p.id)}>
                  {displayTitle(p)}
                </button>
                <StatusPill status={p.status} />
              </li>
            ))}
          </ul>
        )}
      </ListState>
      {open ? (
        <PostDrawer
          key={`${open.id}:${open.currentVersion}:${open.status}`}
          post={open}
          latest={latest}
          analytics={analytics}
          onClose={() => setOpenId(null)}
        />
      ) : null}
    </div>
  );
}
