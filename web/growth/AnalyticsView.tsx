// Analytics: the stage funnel, outreach counts and rates, conversion by segment with its CSV, and AI
// usage and cost.
import { useState, type ReactNode } from "react";
import { saveCsv } from "@/files/csv";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Bars } from "@/ui/charts/Bars";
import { SkeletonRows } from "@/ui/misc";
import { TABLE_GAPS } from "@/ui/table";
import { LoadFailed, SELECT, Read } from "./common";
import { bounceAlarming, exportSegment, funnelBars, SEGMENTS } from "./figures";
import { useBreakdown, useFunnel, useOutreachFigures, useUsage } from "./numbers-api";
import { stageLabel } from "./vocab";

const Panel = ({ title, children, aside }: { title: string; children: ReactNode; aside?: ReactNode }) => (
  <section className="rounded-lg border border-border bg-surface p-4" aria-label={title}>
    <div className="mb-3 flex flex-wrap items-center justify-between gap-2">
      <h2 className="text-sm font-semibold">{title}</h2>
      {aside}
    </div>
    {children}
  </section>
);

export function AnalyticsView() {
  return (
    <div className="flex flex-col gap-4 p-6">
      <header>
        <h1 className="text-xl font-semibold">Analytics</h1>
        <p className="text-sm text-text-muted">Which types of companies actually convert?</p>
      </header>
      <div className="grid grid-cols-1 gap-4 xl:grid-cols-2">
        <Funnel />
        <Outreach />
      </div>
      <Segments />
      <UsagePanel />
    </div>
  );
}

function Funnel() {
  const funnel = useFunnel();
  return (
    <Panel title="Pipeline funnel">
      <Read query={funnel} rows={5}>
        {(data) => <Bars testId="funnel" label="Pipeline funnel" rows={funnelBars(data.stages).map((b) => ({ label: stageLabel(b.stage), value: b.count }))} />}
      </Read>
    </Panel>
  );
}

const COUNTS: Array<[string, string]> = [
  ["sent", "Sent"],
  ["delivered", "Delivered"],
  ["replied", "Replied"],
  ["bounced", "Bounced"],
  ["failed", "Failed"],
  ["queued", "Queued"],
  ["pendingApproval", "Pending approval"],
];

function Outreach() {
  const out = useOutreachFigures("30d");
  const d = out.data;
  return (
    <Panel title="Outreach performance" aside={<span className="text-xs text-text-muted">Last 30 days</span>}>
      {out.isError && !d ? (
        <LoadFailed error={out.error} retry={() => void out.refetch()} />
      ) : !d ? (
        <SkeletonRows rows={4} />
      ) : (
        <div className="flex flex-col gap-3">
          <dl className="grid grid-cols-4 gap-2 text-sm">
            {COUNTS.map(([k, label]) => (
              <div key={k} className="rounded-md bg-surface-elevated px-2 py-1.5">
                <dt className="text-xs text-text-muted">{label}</dt>
                <dd className="text-lg font-semibold tabular-nums">{d.counts[k] ?? 0}</dd>
              </div>
            ))}
          </dl>
          <dl className="grid grid-cols-3 gap-2 text-sm">
            {(
              [
                ["Delivery rate", d.rates.deliveryRate, false],
                ["Reply rate", d.rates.replyRate, false],
                ["Bounce rate", d.rates.bounceRate, bounceAlarming(d.rates.bounceRate)],
              ] as const
            ).map(([label, value, alarm]) => (
              <div
                key={label}
                data-alarm={alarm ? "true" : undefined}
                className={`rounded-md px-2 py-1.5 ${alarm ? "border border-red-600 bg-red-600 text-white" : "border border-border"}`}
              >
                <dt className={`text-xs ${alarm ? "text-white" : "text-text-muted"}`}>{label}</dt>
                <dd className="text-lg font-semibold tabular-nums">{value}%</dd>
              </div>
            ))}
          </dl>
        </div>
      )}
    </Panel>
  );
}

function Segments() {
  const [by, setBy] = useState("industry");
  const rows = useBreakdown(by);
  const [busy, setBusy] = useState(false);
  const csv = async () => {
    setBusy(true);
    try {
      const said = await exportSegment(rows.data?.rows ?? [], by, new Date(), saveCsv);
      if (said === "CSV exported") toast.success(said);
      else if (said) toast.info(said);
    } finally {
      setBusy(false);
    }
  };
  return (
    <Panel
      title="Conversion by segment"
      aside={
        <div className="flex items-center gap-2">
          <select aria-label="Segment" className={SELECT} value={by} onChange={(e) => setBy(e.target.value)}>
            {SEGMENTS.map(([id, label]) => (
              <option key={id} value={id}>
                {label}
              </option>
            ))}
          </select>
          <Button size="sm" variant="secondary" disabled={busy || !rows.data || rows.isPlaceholderData} onClick={() => void csv()}>
            CSV
          </Button>
        </div>
      }
    >
      <Read query={rows} rows={5}>
        {(data) =>
          data.rows.length === 0 ? (
            <p className="text-sm text-text-muted">No companies in this segment yet.</p>
          ) : (
            <div className="max-h-96 overflow-y-auto pr-3">
              <table className={`w-full text-left text-sm ${TABLE_GAPS}`} aria-label="Conversion by segment">
                <thead className="text-xs text-text-muted">
                  <tr>
                    <th className="py-1">Segment</th>
                    <th className="text-right">Companies</th>
                    <th className="text-right">Avg ICP</th>
                    <th className="text-right">Demo+</th>
                    <th className="text-right">Customers</th>
                    <th className="text-right">Conversion</th>
                  </tr>
                </thead>
                <tbody className="divide-y divide-border">
                  {data.rows.map((r) => (
                    <tr key={r.segment}>
                      <td className="py-1">{r.segment}</td>
                      <td className="text-right tabular-nums">{r.companies}</td>
                      <td className="text-right tabular-nums">{r.avgIcpScore}</td>
                      <td className="text-right tabular-nums">{r.demoPlus}</td>
                      <td className="text-right tabular-nums">{r.customers}</td>
                      <td className="text-right tabular-nums">{r.conversionRatePct}%</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          )
        }
      </Read>
    </Panel>
  );
}

const usd = (n: number | null | undefined) => `$${(n ?? 0).toFixed(4)}`;

function UsagePanel() {
  const usage = useUsage();
  const u = usage.data;
  return (
    <Panel title="Usage and cost" aside={<span className="text-xs text-text-muted">Last 30 days</span>}>
      {usage.isError && !u ? (
        <LoadFailed error={usage.error} retry={() => void usage.refetch()} />
      ) : !u ? (
        <SkeletonRows rows={3} />
      ) : (
        <div className="flex flex-col gap-3 text-sm">
          <dl className="grid grid-cols-2 gap-2 md:grid-cols-5">
            {(
              [
                ["AI runs", u.ai.totalRuns.toLocaleString("en-IN")],
                ["Tokens in", u.ai.tokensIn.toLocaleString("en-IN")],
                ["Tokens out", u.ai.tokensOut.toLocaleString("en-IN")],
                ["AI cost", usd(u.ai.costUsd)],
                ["Emails sent", u.emailsSent.toLocaleString("en-IN")],
              ] as const
            ).map(([label, value]) => (
              <div key={label} className="rounded-md bg-surface-elevated px-2 py-1.5">
                <dt className="text-xs text-text-muted">{label}</dt>
                <dd className="font-semibold tabular-nums">{value}</dd>
              </div>
            ))}
          </dl>
          {u.ai.byKind.length ? (
            <ul aria-label="Runs by kind" className="flex flex-col gap-1">
              {u.ai.byKind.map((k) => (
                <li key={k.kind} className="flex justify-between gap-3">
                  <span>{k.kind}</span>
                  <span className="tabular-nums text-text-muted">
                    {k._count} runs · {usd(k._sum.costUsd)}
                  </span>
                </li>
              ))}
            </ul>
          ) : (
            <p className="text-text-muted">No AI runs yet.</p>
          )}
        </div>
      )}
    </Panel>
  );
}
