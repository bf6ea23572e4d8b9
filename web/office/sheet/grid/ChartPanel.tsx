// The shared column chart over the grid.
import { BASELINE, CHART_H, CHART_W, chartBars } from "../edit/chart";
import type { ChartRecord } from "../model/structures";
import type { SheetController } from "./controller";

export function ChartPanel({ ctrl, chart, left, top, canWrite }: { ctrl: SheetController; chart: ChartRecord; left: number; top: number; canWrite: boolean }) {
  const labels: string[] = [];
  const values: (number | string | null)[] = [];
  for (let r = chart.r1; r <= chart.r2; r++) {
    labels.push(ctrl.shown(r, chart.c1));
    values.push(ctrl.value(r, chart.c1 + 1));
  }
  const bars = chartBars(labels, values);
  return (
    <section
      aria-label="Column chart"
      className="pointer-events-auto absolute z-10 flex flex-col rounded-md border border-border bg-background shadow-md"
      style={{ left, top, width: 320, height: 210 }}
      onPointerDown={(e) => e.stopPropagation()}
    >
      <header className="flex items-center justify-between px-2 py-1 text-xs font-semibold">
        <span>Column chart</span>
        {canWrite ? (
          <button type="button" className="text-text-muted hover:text-text" onClick={() => ctrl.book.removeChart(chart.id)}>
            Remove chart
          </button>
        ) : null}
      </header>
      <svg width={CHART_W} height={CHART_H} viewBox={`0 0 ${CHART_W} ${CHART_H}`} className="mx-auto" role="img" aria-label="Column chart drawing">
        <line x1={24} x2={294} y1={BASELINE} y2={BASELINE} stroke="currentColor" strokeOpacity={0.4} />
        {bars.map((b, i) => (
          <g key={i}>
            <rect x={b.x} y={b.y} width={b.w} height={b.h} fill="#6366f1">
              <title>{`${b.label}: ${b.value}`}</title>
            </rect>
            <text x={b.x + b.w / 2} y={160} fontSize={9} textAnchor="middle" fill="currentColor">
              {b.label}
            </text>
          </g>
        ))}
      </svg>
    </section>
  );
}
