// Dashboard: a period's ten key figures with their change, the discovered / qualification / sent
// charts, and the ten best prospects with the way to all of them.
import { memo, useMemo, useState } from "react";
import { SeriesChart } from "@/ui/charts/SeriesChart";
import { Input } from "@/ui/input";
import { SkeletonRows } from "@/ui/misc";
import { Chip, FitBadge, GrowthLink, Label, LoadFailed, Read } from "./common";
import { changeText, customDefault, rangeQuery, RANGES, type Range } from "./figures";
import { KPIS, useDashboard, useBestCompanies, type SeriesPoint } from "./numbers-api";
import { stageLabel } from "./vocab";

export function DashboardView() {
  const [range, setRange] = useState<Range>("30d");
  const [custom, setCustom] = useState(() => customDefault(new Date()));
  const query = useMemo(() => rangeQuery(range, custom.from, custom.to), [range, custom]);
  const { summary, series } = useDashboard(query);
  const failed = summary.isError ? summary : series.isError ? series : null;
  // Both reads answer the range on screen: the figures and charts are its own, not the last range's.
  const settled = !!query && !!summary.data && !!series.data && !summary.isPlaceholderData && !series.isPlaceholderData;
  return (
    <section className="flex flex-col gap-4 p-6" data-testid="growth-dashboard" data-settled={settled ? JSON.stringify(query) : undefined}>
      <header className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-xl font-semibold">Corvanta Growth Engine</h1>
          <p className="text-sm text-text-muted">Discovery, qualification and outreach at a glance.</p>
        </div>
        <div className="flex flex-wrap items-center gap-2" role="group" aria-label="Range">
          {RANGES.map(([id, label]) => (
            <Chip key={id} on={range === id} onClick={() => setRange(id)}>
              {label}
            </Chip>
          ))}
        </div>
      </header>
      {range === "custom" ? (
        <div className="flex flex-wrap items-end gap-3">
          <label className="flex w-44 flex-col gap-1">
            <Label>From</Label>
            <Input type="date" aria-label="From" value={custom.from} onChange={(e) => setCustom({ ...custom, from: e.target.value })} />
          </label>
          <label className="flex w-44 flex-col gap-1">
            <Label>To</Label>
            <Input type="date" aria-label="To" value={custom.to} onChange={(e) => setCustom({ ...custom, to: e.target.value })} />
          </label>
          {!query ? <p className="text-sm text-amber-700 dark:text-amber-400">The start date must not be after the end date.</p> : null}
        </div>
      ) : null}
      {failed && !failed.data ? (
        <LoadFailed error={failed.error} retry={() => void Promise.all([summary.refetch(), series.refetch()])} />
      ) : (
        <>
          <Kpis summary={summary.data} />
          <Charts points={series.data?.series} />
        </>
      )}
      <TopProspects />
    </section>
  );
}

// The figures, charts and prospects are memoised: a range change first renders with the previous
// answers still shown, and only the header needs to change then.
const Kpis = memo(function Kpis({ summary }: { summary: ReturnType<typeof useDashboard>["summary"]["data"] }) {
  return (
    <ul className="grid grid-cols-2 gap-3 md:grid-cols-3 xl:grid-cols-5" aria-label="Key figures">
      {KPIS.map(([key, label, hint]) => {
        const delta = summary?.deltas[key];
        const tone = delta == null || delta === 0 ? "text-text-muted" : delta > 0 ? "text-green-700 dark:text-green-400" : "text-red-700 dark:text-red-400";
        return (
          <li key={key} className="flex flex-col gap-1 rounded-lg border border-border bg-surface p-3" data-kpi={key} aria-label={label}>
            <span className="text-xs font-medium text-text-muted">{label}</span>
            <span className="text-2xl font-semibold tabular-nums" data-testid={`kpi-${key}`}>
              {summary ? summary.kpis[key].toLocaleString("en-IN") : "…"}
            </span>
            <span className="flex items-center justify-between gap-2 text-xs">
              <span className="truncate text-text-muted" title={hint}>
                {hint}
              </span>
              <span className={`whitespace-nowrap tabular-nums ${tone}`} data-testid={`kpi-${key}-change`}>
                {summary ? changeText(delta) : ""}
              </span>
            </span>
          </li>
        );
      })}
    </ul>
  );
});

const short = (d: string) => `${d.slice(8, 10)}/${d.slice(5, 7)}`;

const Charts = memo(function Charts({ points }: { points: SeriesPoint[] | undefined }) {
  if (!points) return <SkeletonRows rows={4} />;
  const labels = points.map((p) => short(p.date));
  const charts = [
    { title: "Companies discovered", testId: "chart-discovered", series: [{ name: "Discovered", colour: "#6366f1", values: points.map((p) => p.discovered) }] },
    {
      title: "Qualification rate (%)",
      testId: "chart-qualification",
      series: [{ name: "Qualification rate", colour: "#16a34a", values: points.map((p) => p.qualificationRate) }],
    },
    {
      title: "Emails sent",
      testId: "chart-sent",
      series: [
        { name: "Emails sent", colour: "#0ea5e9", values: points.map((p) => p.emailsSent) },
        { name: "Replies", colour: "#f59e0b", values: points.map((p) => p.replies) },
      ],
    },
  ];
  return (
    <div className="grid grid-cols-1 gap-3 xl:grid-cols-3">
      {charts.map((c) => (
        <figure key={c.testId} className="rounded-lg border border-border bg-surface p-3">
          <figcaption className="mb-1 text-sm font-semibold">{c.title}</figcaption>
          <SeriesChart series={c.series} labels={labels} label={c.title} testId={c.testId} />
        </figure>
      ))}
    </div>
  );
});

const TopProspects = memo(function TopProspects() {
  const top = useBestCompanies(10, 75);
  return (
    <div className="rounded-lg border border-border bg-surface p-3">
      <div className="mb-2 flex items-center justify-between gap-2">
        <h2 className="text-sm font-semibold">High-fit prospects</h2>
        <GrowthLink href="/companies?icpMin=75" className="text-sm">
          View all
        </GrowthLink>
      </div>
      <Read query={top} rows={3}>
        {(data) =>
          data.items.length === 0 ? (
            <p className="text-sm text-text-muted">No high-fit prospects yet — run discovery to find some.</p>
          ) : (
            <ol className="flex flex-col divide-y divide-border text-sm" aria-label="High-fit prospects">
              {data.items.map((c) => (
                <li key={c.id} className="flex items-center justify-between gap-3 py-1.5">
                  <span className="min-w-0">
                    <GrowthLink href={`/companies/${c.id}`}>{c.name}</GrowthLink>
                    <span className="ml-2 text-xs text-text-muted">
                      {[c.industry, c.city].filter(Boolean).join(" · ")} · {stageLabel(c.stage)}
                    </span>
                  </span>
                  <FitBadge score={c.icpScore} />
                </li>
              ))}
            </ol>
          )
        }
      </Read>
    </div>
  );
});
