// The four post lists: every post of the list's status loaded once, then filtered, sorted and
// paged here; selections, bulk actions through the action table, CSV exports and the drawer.
import { useEffect, useMemo, useState } from "react";
import { useMemberContext } from "@/shell/member-context";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { askConfirm } from "@/ui/confirm";
import { Pager } from "@/ui/pager";
import { TABLE_GAPS } from "@/ui/table";
import { saveCsv } from "@/files/csv";
import { mayAct } from "./access";
import { POST_ACTIONS, type ActionId } from "./actions";
import { deletePost, postStep, type Post } from "./api";
import { ListState, NetworkBadge, StatusPill, fieldClass } from "./bits";
import { displayTitle, network, platformsOf } from "./format";
import {
  bulkResult,
  contentType,
  createdBy,
  csvName,
  deviceToday,
  draftPageButtons,
  inDayRange,
  latestWindows,
  localTime,
  pageButtons,
  postsCsv,
  presetRange,
  rowEngagement,
  zoneToday,
  type BulkKind,
  type DayRange,
  type ListKind,
} from "./lists";
import { useAllPosts, useCampaigns, useMedia, useMemberLookup, usePostMetrics, useRefresh } from "./queries";
import { PostDrawer } from "./PostDrawer";

interface ListSpec {
  title: string;
  status?: string;
  empty: string;
  sorts?: Array<[string, (a: Post, b: Post) => number]>;
  range?: { zoneDays: boolean; hint: string; presets: Array<[string, number]>; single?: boolean };
  bulk: Array<{ action: ActionId; label: string; confirm?: (n: number) => string; result: BulkKind }>;
}

const time = (v: string | null | undefined) => (v ? Date.parse(v) : 0);
const SPECS: Record<ListKind, ListSpec> = {
  posts: {
    title: "All Posts",
    empty: "No posts match the current filters.",
    range: {
      zoneDays: false,
      hint: "Filters posts by their scheduled or published date.",
      presets: [
        ["Last 7 days", -7],
        ["Last 30 days", -30],
        ["Next 30 days", 30],
      ],
    },
    bulk: [
      { action: "submit", label: "Submit for approval", result: "update" },
      { action: "delete", label: "Delete", confirm: (n) => `Delete ${n} posts?`, result: "update" },
    ],
  },
  drafts: {
    title: "Drafts",
    status: "draft",
    empty: "No drafts match this view.",
    sorts: [
      ["Last edited", (a, b) => time(b.updatedAt ?? b.createdAt) - time(a.updatedAt ?? a.createdAt)],
      ["Recently created", (a, b) => time(b.createdAt) - time(a.createdAt)],
      ["Title A–Z", (a, b) => displayTitle(a).localeCompare(displayTitle(b))],
    ],
    bulk: [
      { action: "submit", label: "Submit for approval", result: "submit-drafts" },
      { action: "delete", label: "Delete", confirm: (n) => `Delete ${n} selected draft(s)?`, result: "delete-drafts" },
    ],
  },
  scheduled: {
    title: "Scheduled",
    status: "scheduled",
    empty: "Nothing is scheduled — approve a post and pick a time to see it here.",
    sorts: [
      ["Scheduled time ↑", (a, b) => time(a.scheduledAt) - time(b.scheduledAt)],
      ["Scheduled time ↓", (a, b) => time(b.scheduledAt) - time(a.scheduledAt)],
    ],
    range: {
      zoneDays: true,
      hint: "Filters posts by their scheduled day in the organisation timezone.",
      presets: [
        ["Next 7 days", 7],
        ["Next 30 days", 30],
      ],
    },
    bulk: [
      { action: "cancel", label: "Cancel schedule", confirm: (n) => `Cancel the schedule for ${n} posts?`, result: "update" },
      { action: "delete", label: "Delete", confirm: (n) => `Delete ${n} posts?`, result: "update" },
    ],
  },
  published: {
    title: "Published",
    status: "published",
    empty: "Nothing has been published yet.",
    sorts: [
      ["Published ↓", (a, b) => time(b.publishedAt) - time(a.publishedAt)],
      ["Published ↑", (a, b) => time(a.publishedAt) - time(b.publishedAt)],
    ],
    range: { zoneDays: true, hint: "Filters posts by their publish day in the organisation timezone.", presets: [], single: true },
    bulk: [
      {
        action: "delete",
        label: "Delete",
        confirm: (n) => `Delete ${n} published posts? This only removes them from Corvanta — already-live posts on each platform are unaffected.`,
        result: "delete-published",
      },
    ],
  },
};
const SIZES = [10, 20, 50] as const;
const STATUSES = [
  "draft",
  "pending_approval",
  "approved",
  "changes_requested",
  "rejected",
  "scheduled",
  "publishing",
  "published",
  "failed",
  "partially_failed",
  "cancelled",
];

export function PostList({ kind }: { kind: ListKind }) {
  const spec = SPECS[kind];
  const member = useMemberContext()?.member;
  const posts = useAllPosts(spec.status);
  const campaigns = useCampaigns();
  const media = useMedia();
  const memberOf = useMemberLookup();
  const analytics = mayAct(member, "social.analytics.view");
  // The series is large (every window of every target): asked once the list is in, so the first
  // page is not kept waiting behind it.
  const metrics = usePostMetrics(analytics && !!posts.data);
  const refresh = useRefresh();
  const [net, setNet] = useState("");
  const [campaign, setCampaign] = useState("");
  const [ctype, setCtype] = useState("");
  const [owner, setOwner] = useState("");
  const [search, setSearch] = useState("");
  const [status, setStatus] = useState("");
  const [range, setRange] = useState<DayRange>({ from: "", to: "" });
  const [sort, setSort] = useState(0);
  const [page, setPage] = useState(1);
  const [size, setSize] = useState<number>(10);
  const [selected, setSelected] = useState<Set<string>>(new Set());
  const [openId, setOpen] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const mimes = useMemo(() => new Map((media.data ?? []).map((m) => [m.id, m.mimeType])), [media.data]);
  const mimeOf = (id: string) => mimes.get(id);
  const latest = useMemo(() => latestWindows(metrics.data ?? []), [metrics.data]);
  const all = useMemo(() => posts.data ?? [], [posts.data]);
  // The open post as the list last read it, so the drawer shows the version a save made.
  const open = openId ? (all.find((p) => p.id === openId) ?? null) : null;
  const owners = useMemo(() => [...new Set(all.map((p) => p.ownerId).filter((o): o is string => !!o))], [all]);
  const networks = useMemo(() => [...new Set(all.flatMap(platformsOf))].sort(), [all]);
  const filtered = useMemo(() => {
    const q = search.trim().toLowerCase();
    const at = (p: Post) => (kind === "published" ? p.publishedAt : kind === "scheduled" ? p.scheduledAt : (p.scheduledAt ?? p.publishedAt));
    const out = all.filter(
      (p) =>
        (!net || platformsOf(p).includes(net)) &&
        (!campaign || p.campaignId === campaign) &&
        (!ctype || contentType(p, kind, mimeOf) === ctype) &&
        (!owner || p.ownerId === owner) &&
        (!status || p.status === status) &&
        (!spec.range || inDayRange(at(p), range, spec.range.zoneDays)) &&
        (!q || [p.title ?? "", p.versions?.[0]?.caption ?? "", p.campaign?.name ?? ""].some((t) => t.toLowerCase().includes(q))),
    );
    const by = spec.sorts?.[sort]?.[1];
    return by ? [...out].sort(by) : out;
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [all, net, campaign, ctype, owner, status, range, search, sort, kind, mimes]);

  // A filter change starts again at page 1; selections keep only posts still present.
  useEffect(() => setPage(1), [net, campaign, ctype, owner, status, range, search, size]);
  useEffect(() => {
    const ids = new Set(filtered.map((p) => p.id));
    setSelected((s) => ([...s].every((id) => ids.has(id)) ? s : new Set([...s].filter((id) => ids.has(id)))));
  }, [filtered]);

  const last = Math.max(1, Math.ceil(filtered.length / size));
  const shown = filtered.slice((page - 1) * size, page * size);
  const types = kind === "posts" ? ["Text Post", "Image Post", "Video"] : ["Text", "Image Post", "Carousel", "Video"];

  const runBulk = async (b: ListSpec["bulk"][number]) => {
    const action = POST_ACTIONS.find((a) => a.id === b.action)!;
    const chosen = filtered.filter((p) => selected.has(p.id) && action.fits(p.status));
    if (!chosen.length) return;
    if (b.confirm && !(await askConfirm({ title: b.label, text: b.confirm(chosen.length), confirmLabel: b.label, destructive: b.action === "delete" }))) return;
    setBusy(true);
    const results = await Promise.allSettled(chosen.map((p) => (b.action === "delete" ? deletePost(p.id) : postStep(p.id, b.action as "submit" | "cancel"))));
    setBusy(false);
    const ok = results.filter((r) => r.status === "fulfilled").length;
    const failed = results.length - ok;
    (failed ? toast.error : toast.success)(bulkResult(b.result, ok, failed));
    setSelected(new Set());
    await refresh();
  };

  const exportCsv = async () => {
    if (kind === "drafts") return;
    try {
      const text = postsCsv(kind, filtered, { mimeOf, memberOf, latest });
      await saveCsv(text, csvName(kind, new Date()));
    } catch (e) {
      errorToast(e);
    }
  };
  const today = spec.range?.zoneDays ? zoneToday(new Date()) : deviceToday(new Date());
  const allOnPage = shown.length > 0 && shown.every((p) => selected.has(p.id));

  return (
    <div className="space-y-4" data-testid="post-list" data-list={kind}>
      <header className="flex flex-wrap items-center justify-between gap-2">
        <h2 className="text-lg font-semibold">{spec.title}</h2>
        {kind !== "drafts" ? (
          <Button size="sm" variant="secondary" onClick={() => void exportCsv()}>
            Export CSV
          </Button>
        ) : null}
      </header>
      <div className="flex flex-wrap items-center gap-2" role="group" aria-label="Filters">
        <input
          aria-label="Search posts"
          placeholder="Search posts…"
          className={`${fieldClass} w-56`}
          value={search}
          onChange={(e) => setSearch(e.target.value)}
        />
        <select aria-label="Network" className={fieldClass} value={net} onChange={(e) => setNet(e.target.value)}>
          <option value="">All networks</option>
          {networks.map((n) => (
            <option key={n} value={n}>
              {network(n).label}
            </option>
          ))}
        </select>
        <select aria-label="Campaign" className={fieldClass} value={campaign} onChange={(e) => setCampaign(e.target.value)}>
          <option value="">All campaigns</option>
          {(campaigns.data ?? []).map((c) => (
            <option key={c.id} value={c.id}>
              {c.name}
            </option>
          ))}
        </select>
        <select aria-label="Content type" className={fieldClass} value={ctype} onChange={(e) => setCtype(e.target.value)}>
          <option value="">All types</option>
          {types.map((t) => (
            <option key={t}>{t}</option>
          ))}
        </select>
        <select aria-label="Creator" className={fieldClass} value={owner} onChange={(e) => setOwner(e.target.value)}>
          <option value="">All creators</option>
          {owners.map((o) => (
            <option key={o} value={o}>
              {createdBy(o, memberOf)}
            </option>
          ))}
        </select>
        {kind === "posts" ? (
          <select aria-label="Status" className={fieldClass} value={status} onChange={(e) => setStatus(e.target.value)}>
            <option value="">All statuses</option>
            {STATUSES.map((s) => (
              <option key={s} value={s}>
                {s.replace(/_/g, " ")}
              </option>
            ))}
          </select>
        ) : null}
        {spec.sorts ? (
          <select aria-label="Sort" className={fieldClass} value={sort} onChange={(e) => setSort(Number(e.target.value))}>
            {spec.sorts.map(([label], i) => (
              <option key={label} value={i}>
                {label}
              </option>
            ))}
          </select>
        ) : null}
      </div>
      {spec.range ? (
        <div className="flex flex-wrap items-center gap-2 text-sm" role="group" aria-label="Date range">
          <input
            type="date"
            aria-label={spec.range.single ? "Publish day" : "From"}
            className={fieldClass}
            value={range.from}
            onChange={(e) => setRange((r) => (spec.range!.single ? { from: e.target.value, to: e.target.value } : { ...r, from: e.target.value }))}
          />
          {spec.range.single ? null : (
            <input type="date" aria-label="To" className={fieldClass} value={range.to} onChange={(e) => setRange((r) => ({ ...r, to: e.target.value }))} />
          )}
          {spec.range.presets.map(([label, days]) => (
            <Button key={label} size="sm" variant="ghost" onClick={() => setRange(presetRange(today, days))}>
              {label}
            </Button>
          ))}
          <Button size="sm" variant="ghost" onClick={() => setRange({ from: "", to: "" })}>
            Clear
          </Button>
          <span className="text-text-muted">{spec.range.hint}</span>
        </div>
      ) : null}
      {selected.size ? (
        <div className="flex flex-wrap items-center gap-2 rounded-md bg-surface-elevated p-2 text-sm" role="toolbar" aria-label="Bulk actions">
          <span>{selected.size} selected</span>
          {spec.bulk
            .filter((b) => mayAct(member, POST_ACTIONS.find((a) => a.id === b.action)!.permission))
            .map((b) => (
              <Button key={b.action} size="sm" variant="secondary" disabled={busy} onClick={() => void runBulk(b)}>
                {b.label}
              </Button>
            ))}
        </div>
      ) : null}
      <ListState
        loading={posts.isLoading}
        error={posts.error}
        empty={all.length ? spec.empty : kind === "posts" ? "No posts in this view." : spec.empty}
        isEmpty={!filtered.length}
      >
        <table className={`w-full text-left text-sm ${TABLE_GAPS}`} aria-label={spec.title}>
          <thead className="text-xs text-text-muted">
            <tr>
              <th>
                <input
                  type="checkbox"
                  aria-label="Select page"
                  checked={allOnPage}
                  onChange={() =>
                    setSelected((s) => new Set(allOnPage ? [...s].filter((id) => !shown.some((p) => p.id === id)) : [...s, ...shown.map((p) => p.id)]))
                  }
                />
              </th>
              <th>Post</th>
              <th>Platforms</th>
              <th>Type</th>
              <th>Status</th>
              <th>{kind === "published" ? "Published" : "Scheduled"}</th>
              {analytics ? <th>Engagement</th> : null}
            </tr>
          </thead>
          <tbody>
            {shown.map((p) => {
              const e = analytics ? rowEngagement(p, latest) : "—";
              return (
                <tr key={p.id} className="border-t border-border" data-post={p.id}>
                  <td>
                    <input
                      type="checkbox"
                      aria-label={`Select ${displayTitle(p)}`}
                      checked={selected.has(p.id)}
                      onChange={() =>
                        setSelected((s) => {
                          const n = new Set(s);
                          if (n.has(p.id)) n.delete(p.id);
                          else n.add(p.id);
                          return n;
                        })
                      }
                    />
                  </td>
                  <td className="py-2">
                    <button type="button" className="text-left font-medium hover:underline" onClick={() => setOpen(p.id)}>
                      {displayTitle(p)}
                    </button>
                    {p.campaign ? <div className="text-xs text-text-muted">{p.campaign.name}</div> : null}
                  </td>
                  <td>
                    <div className="flex flex-wrap gap-1">
                      {platformsOf(p).map((n) => (
                        <NetworkBadge key={n} provider={n} />
                      ))}
                    </div>
                  </td>
                  <td>{contentType(p, kind, mimeOf)}</td>
                  <td>
                    <StatusPill status={p.status} />
                  </td>
                  <td className="whitespace-nowrap">{localTime(kind === "published" ? p.publishedAt : (p.scheduledAt ?? p.publishedAt))}</td>
                  {analytics ? (
                    <td data-testid="engagement" className="whitespace-nowrap">
                      {e === "—" ? "—" : `♥ ${e.likes} · 💬 ${e.comments} · ↗ ${e.shares}`}
                    </td>
                  ) : null}
                </tr>
              );
            })}
          </tbody>
        </table>
        <Pager
          page={page}
          size={size}
          sizes={SIZES}
          total={filtered.length}
          countText={`${filtered.length} posts`}
          buttons={kind === "drafts" ? draftPageButtons(page, last) : pageButtons(page, last)}
          sizeLabel={(s) => `${s} / page`}
          onPage={setPage}
          onSize={setSize}
        />
      </ListState>
      {open ? (
        // The drawer starts over when the post comes back at a new version or status.
        <PostDrawer key={`${open.id}:${open.currentVersion}:${open.status}`} post={open} latest={latest} analytics={analytics} onClose={() => setOpen(null)} />
      ) : null}
    </div>
  );
}

export const AllPosts = () => <PostList kind="posts" />;
export const Drafts = () => <PostList kind="drafts" />;
export const Scheduled = () => <PostList kind="scheduled" />;
export const Published = () => <PostList kind="published" />;
