// Brand visibility: the watches' summary, keyword watches (add, sync, pause or resume, delete) and
// the mentions their syncs collected, filtered by watch and network and searched here.
import { useMemo, useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { openExternal } from "@/native/opener";
import { useMemberContext } from "@/shell/member-context";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { askConfirm } from "@/ui/confirm";
import { formatDateTime } from "@/ui/dates";
import { mayAct } from "./access";
import { addWatch, deleteWatch, getBrandSummary, getMentions, getWatches, setWatchStatus, syncWatch } from "./api";
import { ListState, NetworkBadge, cardClass, fieldClass } from "./bits";
import { network } from "./format";
import { mentionMetrics, syncResult } from "./inbox";
import { socialKey, useOrg } from "./queries";

export const NO_PROVIDER =
  "None of the registered provider adapters expose a public mention-search API. Mentions are collected today from providers that support it (e.g. X).";

export default function Brand() {
  const member = useMemberContext()?.member;
  const org = useOrg();
  const qc = useQueryClient();
  const manage = mayAct(member, "social.brand.manage");
  const summary = useQuery({ queryKey: socialKey(org, "brand", "summary"), queryFn: getBrandSummary, enabled: !!org });
  const watches = useQuery({ queryKey: socialKey(org, "brand", "watches"), queryFn: getWatches, enabled: !!org });
  const [watchId, setWatchId] = useState("");
  const [provider, setProvider] = useState("");
  const [search, setSearch] = useState("");
  const [text, setText] = useState("");
  const [busy, setBusy] = useState(false);
  const mentions = useQuery({
    queryKey: socialKey(org, "brand", "mentions", watchId, provider),
    queryFn: () => getMentions({ watchId, provider }),
    enabled: !!org,
  });
  const shown = useMemo(() => {
    const q = search.trim().toLowerCase();
    return (mentions.data ?? []).filter((m) => !q || [m.body, m.authorName, m.authorHandle].some((t) => (t ?? "").toLowerCase().includes(q)));
  }, [mentions.data, search]);

  // Brand changes refresh only the brand reads.
  const run = async (work: () => Promise<void>) => {
    setBusy(true);
    try {
      await work();
    } catch (e) {
      errorToast(e);
    } finally {
      setBusy(false);
      await qc.invalidateQueries({ queryKey: socialKey(org, "brand") });
    }
  };
  const s = summary.data;
  return (
    <div className="space-y-4">
      <h2 className="text-lg font-semibold">Brand Visibility</h2>
      <div className="grid gap-3 sm:grid-cols-3">
        {[
          ["Active Watches", s ? `${s.activeWatches}/${s.watches}` : "—"],
          ["Total Mentions", s ? String(s.totalMentions) : "—"],
          ["Last 7 Days", s ? String(s.mentionsLast7d) : "—"],
        ].map(([label, value]) => (
          <div key={label} className={cardClass}>
            <div className="text-xs text-text-muted">{label}</div>
            <div className="text-2xl font-semibold">{value}</div>
          </div>
        ))}
      </div>
      {s && s.supportedProviders.length === 0 ? (
        <p role="note" className="rounded-md bg-amber-500/15 p-3 text-sm">
          {NO_PROVIDER}
        </p>
      ) : null}
      {manage ? (
        <form
          aria-label="Add watch"
          className="flex gap-2"
          onSubmit={(e) => {
            e.preventDefault();
            if (!text.trim()) return;
            void run(async () => {
              await addWatch(text.trim());
              setText("");
              toast.success("Watch added");
            });
          }}
        >
          <input
            aria-label="Keyword or phrase"
            placeholder='e.g. "Corvanta"'
            className={`${fieldClass} w-72`}
            value={text}
            onChange={(e) => setText(e.target.value)}
          />
          <Button size="sm" type="submit" disabled={busy || !text.trim()}>
            Add Watch
          </Button>
        </form>
      ) : null}
      <ListState
        loading={watches.isLoading}
        error={watches.error}
        empty="No watches yet — add a keyword or phrase to start tracking mentions."
        isEmpty={!watches.data?.length}
      >
        <ul aria-label="Watches" className="space-y-1">
          {(watches.data ?? []).map((w) => (
            <li key={w.id} className={`${cardClass} flex flex-wrap items-center gap-2 py-2`} data-watch={w.query}>
              <span className="font-medium">{w.query}</span>
              <span className="text-xs text-text-muted">
                {w.status} · {w._count?.mentions ?? 0} mentions{w.lastSyncAt ? ` · synced ${formatDateTime(w.lastSyncAt)}` : ""}
              </span>
              {manage ? (
                <span className="ml-auto flex gap-1">
                  <Button
                    size="sm"
                    variant="ghost"
                    disabled={busy || w.status === "paused"}
                    onClick={() => void run(async () => toast.success(syncResult((await syncWatch(w.id)).newMentions)))}
                  >
                    Sync
                  </Button>
                  <Button
                    size="sm"
                    variant="ghost"
                    disabled={busy}
                    onClick={() => void run(async () => void (await setWatchStatus(w.id, w.status === "active" ? "paused" : "active")))}
                  >
                    {w.status === "active" ? "Pause" : "Resume"}
                  </Button>
                  <Button
                    size="sm"
                    variant="ghost"
                    disabled={busy}
                    onClick={() =>
                      void run(async () => {
                        if (
                          await askConfirm({ title: "Delete watch", text: `Delete "${w.query}" and its mentions?`, confirmLabel: "Delete", destructive: true })
                        ) {
                          await deleteWatch(w.id);
                          toast.success("Watch deleted");
                        }
                      })
                    }
                  >
                    Delete
                  </Button>
                </span>
              ) : null}
            </li>
          ))}
        </ul>
      </ListState>
      <div className="flex flex-wrap gap-2" role="group" aria-label="Mention filters">
        <select aria-label="Watch" className={fieldClass} value={watchId} onChange={(e) => setWatchId(e.target.value)}>
          <option value="">All watches</option>
          {(watches.data ?? []).map((w) => (
            <option key={w.id} value={w.id}>
              {w.query}
            </option>
          ))}
        </select>
        <select aria-label="Network" className={fieldClass} value={provider} onChange={(e) => setProvider(e.target.value)}>
          <option value="">All networks</option>
          {["x", "facebook", "instagram", "linkedin"].map((p) => (
            <option key={p} value={p}>
              {network(p).label}
            </option>
          ))}
        </select>
        <input
          aria-label="Search mentions"
          placeholder="Search mentions…"
          className={`${fieldClass} w-56`}
          value={search}
          onChange={(e) => setSearch(e.target.value)}
        />
      </div>
      <ListState
        loading={mentions.isLoading}
        error={mentions.error}
        empty="No mentions collected yet. Mentions appear after a watch syncs against providers that support mention search."
        isEmpty={!shown.length}
      >
        <ul aria-label="Mentions" className="space-y-2">
          {shown.map((m) => (
            <li key={m.id} className={`${cardClass} space-y-1`}>
              <div className="flex flex-wrap items-center gap-2 text-xs text-text-muted">
                <NetworkBadge provider={m.provider} />
                <span className="font-medium text-text">{m.authorName}</span>
                <span>{m.authorHandle}</span>
                {m.publishedAt ? <span>{formatDateTime(m.publishedAt)}</span> : null}
                {m.watch ? <span>· {m.watch.query}</span> : null}
              </div>
              <p className="whitespace-pre-wrap break-words text-sm">{m.body}</p>
              <div className="flex flex-wrap items-center gap-3 text-xs text-text-muted">
                {mentionMetrics(m.metrics).map((x) => (
                  <span key={x.name}>
                    {x.name} {x.value}
                  </span>
                ))}
                {m.url && /^https?:\/\//i.test(m.url) ? (
                  <Button size="sm" variant="ghost" onClick={() => void openExternal(m.url!)}>
                    View on platform
                  </Button>
                ) : null}
              </div>
            </li>
          ))}
        </ul>
      </ListState>
    </div>
  );
}
