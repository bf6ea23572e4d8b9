// Analytics over 7, 14, 30 or 90 days ending now: totals, reach per network per day, followers
// per network per day as stacked bars, reach by network and the engagement breakdown.
import { useMemo, useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Ring } from "@/ui/charts/Ring";
import { SeriesChart, StackedBars } from "@/ui/charts/SeriesChart";
import { dayIn, getDisplayTimeZone } from "@/api/timezone";
import { getAnalyticsSeries, getAnalyticsSummary } from "./api";
import { ListState, cardClass, fieldClass } from "./bits";
import { compactCount, network } from "./format";
import { ENGAGEMENT_PARTS, RANGES, TABS, dailyPoints, networkColours, percentages, seriesByNetwork, tabPlaceholder, totals } from "./analytics";
import { socialKey, useAccounts, useOrg } from "./queries";

const DAY = 86_400_000;

export default function Analytics() {
  const org = useOrg();
  const accounts = useAccounts();
  const queryClient = useQueryClient();
  // "Now" is fixed per range choice, so both requests and the points agree.
  const [{ range, accountId, now }, setView] = useState({ range: 30, accountId: "", now: Date.now() });
  const [tab, setTab] = useState<string>("Overview");
  const queries = (range: number, accountId: string, now: number) => {
    const from = new Date(now - range * DAY).toISOString();
    return [
      { queryKey: socialKey(org, "analytics", "summary", range, accountId), queryFn: () => getAnalyticsSummary({ from, accountId }) },
      { queryKey: socialKey(org, "analytics", "series", range, accountId), queryFn: () => getAnalyticsSeries({ from, accountId }) },
    ] as const;
  };
  const [summaryQuery, seriesQuery] = queries(range, accountId, now);
  const summary = useQuery({ ...summaryQuery, enabled: !!org });
  const series = useQuery({ ...seriesQuery, enabled: !!org });
  // A new choice asks for its figures at once, while the page still renders its loading state.
  const choose = (next: { range?: number; accountId?: string }) => {
    const view = { range, accountId, ...next, now: Date.now() };
    if (org) {
      const [a, b] = queries(view.range, view.accountId, view.now);
      void queryClient.prefetchQuery(a);
      void queryClient.prefetchQuery(b);
    }
    setView(view);
  };

  const t = totals(summary.data);
  const reachPoints = dailyPoints(now, range, 31);
  const barPoints = dailyPoints(now, range, 14);
  const reach = useMemo(() => seriesByNetwork(series.data ?? [], "reach", reachPoints), [series.data, now]); // eslint-disable-line react-hooks/exhaustive-deps
  const followers = useMemo(() => seriesByNetwork(series.data ?? [], "followers", barPoints), [series.data, now]); // eslint-disable-line react-hooks/exhaustive-deps
  const asSeries = (m: Map<string, number[]>) => {
    const keys = [...m.keys()].sort();
    const colours = networkColours(keys);
    return keys.map((k, i) => ({ name: network(k).label, colour: colours[i]!, values: m.get(k)! }));
  };
  const zone = getDisplayTimeZone();
  const label = (at: number) => dayIn(new Date(at), zone).slice(5);
  const reachByNetwork = asSeries(reach).map((s) => [s.name, s.values.reduce((a, b) => a + b, 0)] as [string, number]);
  const parts = ENGAGEMENT_PARTS.map((p) => [p.label, t.byMetric[p.metric] ?? 0] as [string, number]);
  const pct = (list: Array<[string, number]>) => {
    const p = percentages(list.map(([, v]) => v));
    return list.map(([name], i) => [`${name} ${p[i]}%`, list[i]![1]] as [string, number]);
  };
  const empty = !summary.data?.metrics?.length && !series.data?.length;

  return (
    <div className="space-y-4">
      <header className="flex flex-wrap items-center justify-between gap-2">
        <h2 className="text-lg font-semibold">Analytics</h2>
        <div className="flex gap-2">
          <select aria-label="Range" className={fieldClass} value={range} onChange={(e) => choose({ range: Number(e.target.value) })}>
            {RANGES.map((r) => (
              <option key={r} value={r}>
                Last {r} days
              </option>
            ))}
          </select>
          <select aria-label="Account" className={fieldClass} value={accountId} onChange={(e) => choose({ accountId: e.target.value })}>
            <option value="">All accounts</option>
            {(accounts.data ?? []).map((a) => (
              <option key={a.id} value={a.id}>
                {a.displayName} · {network(a.provider).label}
              </option>
            ))}
          </select>
        </div>
      </header>
      <div role="tablist" className="flex gap-1">
        {["Overview", ...TABS].map((x) => (
          <button
            key={x}
            role="tab"
            type="button"
            aria-selected={tab === x}
            onClick={() => setTab(x)}
            className={`rounded-md px-3 py-1 text-sm ${tab === x ? "bg-primary-subtle text-primary" : "hover:bg-surface-elevated"}`}
          >
            {x}
          </button>
        ))}
      </div>
      {tab !== "Overview" ? (
        <p className="text-sm text-text-muted">{tabPlaceholder(tab)}</p>
      ) : (
        <ListState
          loading={summary.isLoading || series.isLoading}
          error={summary.error ?? series.error}
          empty="No analytics snapshots collected yet — metrics appear after connected accounts sync."
          isEmpty={empty}
        >
          <div className="grid gap-3 sm:grid-cols-4">
            {[
              ["Total Reach", t.byMetric.reach ?? 0],
              ["Impressions", t.byMetric.impressions ?? 0],
              ["Total Engagement", t.engagement],
              ["Posts Published", t.postsPublished],
            ].map(([name, v]) => (
              <div key={name} className={cardClass}>
                <div className="text-xs text-text-muted">{name}</div>
                <div className="text-2xl font-semibold" data-testid={`total-${String(name).toLowerCase().replace(/\s+/g, "-")}`}>
                  {compactCount(Number(v))}
                </div>
              </div>
            ))}
          </div>
          <section className={cardClass}>
            <h3 className="mb-2 text-sm font-semibold">Performance Trends</h3>
            <SeriesChart testId="reach-chart" label="Reach per network" series={asSeries(reach)} labels={reachPoints.map(label)} />
          </section>
          <section className={cardClass}>
            <h3 className="mb-2 text-sm font-semibold">Audience Growth</h3>
            <StackedBars testId="followers-chart" label="New followers per network" series={asSeries(followers)} labels={barPoints.map(label)} />
          </section>
          <div className="grid gap-3 md:grid-cols-2">
            <Ring
              testId="reach-ring"
              title="Reach by Platform"
              values={pct(reachByNetwork)}
              colours={asSeries(reach).map((s) => s.colour)}
              centre={reachByNetwork.length}
              centreLabel="networks"
            />
            <Ring
              testId="engagement-ring"
              title="Engagement Breakdown"
              values={pct(parts)}
              colours={ENGAGEMENT_PARTS.map((p) => p.colour)}
              centre={t.engagement}
              centreLabel="total"
            />
          </div>
        </ListState>
      )}
    </div>
  );
}
