// AI Research: batch research of the qualified companies, the research reports (read every 8 s)
// with the chosen one's detail, and the recent AI runs.
import { useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { send, useAiRuns, useResearch, type Research } from "./api";
import { FitLink, GrowthLink, Label, ToneBadge, Read } from "./common";
import { aiRunLine, relativeTime, stageLabel } from "./vocab";

const list = (v: unknown): string[] => (Array.isArray(v) ? v.map(String) : v == null || v === "" ? [] : [String(v)]);

export function ResearchView() {
  const qc = useQueryClient();
  const research = useResearch();
  const runs = useAiRuns();
  const [queuing, setQueuing] = useState(false);
  const [chosen, setChosen] = useState<string | null>(null);
  const reports = (research.data ?? []).filter((r) => r.kind === "company_research");
  const shown = reports.find((r) => r.id === chosen);
  const batch = async () => {
    setQueuing(true);
    try {
      const r = await send<{ queued: number }>("POST", "/research/batch");
      toast.success(`Queued research for ${r.queued} companies`);
      window.setTimeout(() => {
        void qc.invalidateQueries({ queryKey: ["research"] });
        void qc.invalidateQueries({ queryKey: ["ai-runs"] });
      }, 4000);
    } catch (e) {
      errorToast(e);
    } finally {
      setQueuing(false);
    }
  };
  return (
    <section className="flex flex-col gap-4 p-6">
      <header className="flex items-start justify-between gap-3">
        <div>
          <h1 className="text-xl font-semibold">AI Research</h1>
          <p className="text-sm text-text-muted">Structured company research — facts and AI interpretation are always separated.</p>
        </div>
        <Button disabled={queuing} onClick={() => void batch()}>
          {queuing ? "Queuing…" : "Research all qualified"}
        </Button>
      </header>
      <div className="grid grid-cols-1 gap-4 lg:grid-cols-2">
        <div>
          <h2 className="mb-2 text-sm font-semibold">Research reports</h2>
          <Read query={research} rows={4}>
            {() =>
              reports.length === 0 ? (
                <p className="text-sm text-text-muted">No research yet — qualify companies or run batch research.</p>
              ) : (
                <ul className="flex flex-col divide-y divide-border rounded-md border border-border" aria-label="Research reports">
                  {reports.map((r) => (
                    <li key={r.id}>
                      <div
                        role="button"
                        tabIndex={0}
                        aria-pressed={chosen === r.id}
                        onClick={() => setChosen(r.id)}
                        onKeyDown={(e) => e.key === "Enter" && setChosen(r.id)}
                        className={`flex cursor-pointer flex-col gap-1 px-3 py-2 text-sm ${chosen === r.id ? "bg-surface-elevated" : ""}`}
                      >
                        <div className="flex flex-wrap items-center gap-2">
                          {r.company ? <GrowthLink href={`/companies/${r.company.id}`}>{r.company.name}</GrowthLink> : <span>—</span>}
                          {r.company ? <FitLink score={r.company.icpScore} /> : null}
                          {r.company ? <span className="text-xs text-text-muted">{stageLabel(r.company.stage)}</span> : null}
                          <span className="text-xs text-text-muted">{relativeTime(r.createdAt)}</span>
                        </div>
                        <p className="line-clamp-2 text-text-muted">{list(r.output.companySummary).join(" ")}</p>
                      </div>
                    </li>
                  ))}
                </ul>
              )
            }
          </Read>
        </div>
        <div className="rounded-md border border-border p-3">
          {shown ? <Detail r={shown} /> : <p className="text-sm text-text-muted">Select a report to view details.</p>}
        </div>
      </div>
      <div>
        <h2 className="mb-2 text-sm font-semibold">Recent AI runs</h2>
        <ul className="flex flex-col gap-1 text-sm" aria-label="Recent AI runs">
          {(runs.data ?? []).slice(0, 10).map((r) => (
            <li key={r.id} className="flex justify-between gap-3">
              <span>{aiRunLine(r)}</span>
              <span className="text-xs text-text-muted">{relativeTime(r.createdAt)}</span>
            </li>
          ))}
        </ul>
      </div>
    </section>
  );
}

function Detail({ r }: { r: Research }) {
  const o = r.output;
  const dash = (v: unknown) => list(v).join(" ") || "—";
  return (
    <div className="flex flex-col gap-3 text-sm" data-testid="research-detail">
      <ToneBadge tone="purple">AI GENERATED</ToneBadge>
      <p>{dash(o.companySummary)}</p>
      {(
        [
          ["Growth indicators", o.growthIndicators],
          ["Likely challenges", o.likelyChallenges],
          ["Corvanta use cases", o.corvantaUseCases],
        ] as const
      ).map(([t, v]) => (
        <div key={t}>
          <Label>{t}</Label>
          <ul className="list-disc pl-5">
            {list(v).map((x, i) => (
              <li key={i}>{x}</li>
            ))}
          </ul>
        </div>
      ))}
      <p>
        <Label>Recommended persona</Label> {dash(o.recommendedPersona)}
      </p>
      <p>
        <Label>Sales angle</Label> {dash(o.recommendedSalesAngle)}
      </p>
      <p className="text-xs text-text-muted">
        Model: {r.model} · prompt {r.promptVersion} · confidence {Math.round((r.confidence ?? 0) * 100)}%
      </p>
    </div>
  );
}
