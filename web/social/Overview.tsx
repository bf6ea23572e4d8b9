// "Social Engine Workspace": totals, the connected accounts, the latest and upcoming posts and the
// publishing health.
import { formatDateTime } from "@/ui/dates";
import { useAccounts, useAllPosts, useOverview } from "./queries";
import { Avatar, ListState, NetworkBadge, StatusPill, cardClass } from "./bits";
import { displayTitle, platformsOf } from "./format";
import type { Post } from "./api";

function Figure({ label, value, note }: { label: string; value: string; note?: string }) {
  return (
    <div className={cardClass}>
      <p className="text-xs text-text-muted">
        {label}
        {note ? <span className="ml-1">({note})</span> : null}
      </p>
      <p className="mt-1 text-2xl font-semibold">{value}</p>
    </div>
  );
}

function PostLine({ p }: { p: Post }) {
  return (
    <li className="flex items-center justify-between gap-2 py-1.5 text-sm">
      <span className="min-w-0 truncate">{displayTitle(p)}</span>
      <span className="flex shrink-0 items-center gap-1">
        {platformsOf(p).map((x) => (
          <NetworkBadge key={x} provider={x} />
        ))}
        <StatusPill status={p.status} />
      </span>
    </li>
  );
}

export default function Overview() {
  const overview = useOverview();
  const accounts = useAccounts();
  const posts = useAllPosts();
  const c = overview.data?.counts ?? {};
  const total = Object.values(c).reduce((a, b) => a + b, 0);
  const connected = accounts.data ?? [];
  return (
    <div className="space-y-6">
      <h2 className="text-lg font-semibold">Social Engine Workspace</h2>
      <ListState loading={overview.isLoading} error={overview.error} empty="" isEmpty={false}>
        <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
          <Figure label="Total Posts" value={String(total)} />
          <Figure label="Total Reach" value="—" />
          <Figure label="Total Engagement" value="—" />
          <Figure label="Link Clicks" value="—" note="last 30 days" />
        </div>
        <div className="grid gap-4 lg:grid-cols-2">
          <div className={cardClass}>
            <h3 className="mb-2 font-medium">Connected Accounts ({connected.length})</h3>
            <ul className="space-y-2">
              {connected.map((a) => (
                <li key={a.id} className="flex items-center gap-2 text-sm">
                  <Avatar name={a.displayName} size={24} />
                  <span className="min-w-0 flex-1 truncate">{a.displayName}</span>
                  <NetworkBadge provider={a.provider} />
                </li>
              ))}
            </ul>
          </div>
          <div className={cardClass}>
            <h3 className="mb-2 font-medium">Publishing Health</h3>
            <p className="text-sm">
              Published: {c.published ?? 0} · Failed: {c.failed ?? 0} · Scheduled: {c.scheduled ?? 0} · Awaiting approval: {c.pending_approval ?? 0}
            </p>
            <ul className="mt-2 space-y-1 text-sm text-red-600">
              {(overview.data?.recentFailures ?? []).map((f) => (
                <li key={f.id}>
                  {f.account?.displayName ?? ""}: {f.lastError || "failed"}
                </li>
              ))}
            </ul>
          </div>
          <div className={cardClass}>
            <h3 className="mb-2 font-medium">Recent Posts</h3>
            <ul className="divide-y divide-border">
              {[...(posts.data ?? [])]
                .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
                .slice(0, 6)
                .map((p) => (
                  <PostLine key={p.id} p={p} />
                ))}
            </ul>
          </div>
          <div className={cardClass}>
            <h3 className="mb-2 font-medium">Upcoming Posts</h3>
            <ul className="divide-y divide-border">
              {(overview.data?.upcoming ?? []).map((p) => (
                <li key={p.id} className="flex items-center justify-between gap-2 py-1.5 text-sm">
                  <span className="min-w-0 truncate">{displayTitle(p)}</span>
                  <span className="shrink-0 text-text-muted">{p.scheduledAt ? formatDateTime(p.scheduledAt) : ""}</span>
                </li>
              ))}
            </ul>
          </div>
        </div>
      </ListState>
    </div>
  );
}
