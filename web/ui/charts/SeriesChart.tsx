// Lines over several series sharing one x axis, the first filled down to the axis, and stacked
// bars: our own SVG, each with its legend naming the series by colour.
import { Legend } from "./Legend";
export interface Series {
  name: string;
  colour: string;
  values: number[];
}

export function SeriesChart({ series, labels, label, testId }: { series: Series[]; labels: string[]; label: string; testId?: string }) {
  const w = 600;
  const h = 200;
  const pad = 20;
  const n = Math.max(1, ...series.map((s) => s.values.length));
  const top = Math.max(1, ...series.flatMap((s) => s.values));
  const x = (i: number) => pad + (i * (w - 2 * pad)) / Math.max(1, n - 1);
  const y = (v: number) => h - pad - (v / top) * (h - 2 * pad);
  const line = (vals: number[]) => vals.map((v, i) => `${i ? "L" : "M"}${x(i).toFixed(1)} ${y(v).toFixed(1)}`).join(" ");
  // Label about six points so the axis stays readable at 31 of them.
  const every = Math.max(1, Math.ceil(labels.length / 6));
  return (
    <div className="space-y-2">
      <svg data-testid={testId} viewBox={`0 0 ${w} ${h + 14}`} className="w-full" role="img" aria-label={label}>
        <line x1={pad} x2={w - pad} y1={h - pad} y2={h - pad} stroke="currentColor" strokeOpacity={0.2} />
        {series.map((s, si) => (
          <g key={s.name} data-series={s.name}>
            {si === 0 && s.values.length ? (
              <path
                d={`${line(s.values)} L${x(s.values.length - 1).toFixed(1)} ${h - pad} L${x(0).toFixed(1)} ${h - pad} Z`}
                fill={s.colour}
                fillOpacity={0.15}
              />
            ) : null}
            <path d={line(s.values)} fill="none" stroke={s.colour} strokeWidth={2} />
            {s.values.map((v, i) => (
              <circle key={i} data-point cx={x(i)} cy={y(v)} r={2} fill={s.colour} />
            ))}
          </g>
        ))}
        {labels.map((l, i) =>
          i % every === 0 ? (
            <text key={i} x={x(i)} y={h + 10} textAnchor="middle" className="fill-current text-[9px] opacity-70">
              {l}
            </text>
          ) : null,
        )}
      </svg>
      <SeriesLegend series={series} label={label} />
    </div>
  );
}

/** Bars of stacked parts, one bar a label: our own SVG. */
export function StackedBars({ series, labels, label, testId }: { series: Series[]; labels: string[]; label: string; testId?: string }) {
  const w = 600;
  const h = 200;
  const pad = 20;
  const totals = labels.map((_, i) => series.reduce((a, s) => a + (s.values[i] ?? 0), 0));
  const top = Math.max(1, ...totals);
  const slot = (w - 2 * pad) / Math.max(1, labels.length);
  const every = Math.max(1, Math.ceil(labels.length / 7));
  return (
    <div className="space-y-2">
      <svg data-testid={testId} viewBox={`0 0 ${w} ${h + 14}`} className="w-full" role="img" aria-label={label}>
        {labels.map((l, i) => {
          let base = h - pad;
          return (
            <g key={i} data-bar>
              {series.map((s) => {
                const hgt = ((s.values[i] ?? 0) / top) * (h - 2 * pad);
                base -= hgt;
                return <rect key={s.name} x={pad + i * slot + slot * 0.15} y={base} width={slot * 0.7} height={hgt} fill={s.colour} />;
              })}
              {i % every === 0 ? (
                <text x={pad + i * slot + slot / 2} y={h + 10} textAnchor="middle" className="fill-current text-[9px] opacity-70">
                  {l}
                </text>
              ) : null}
            </g>
          );
        })}
      </svg>
      <SeriesLegend series={series} label={label} />
    </div>
  );
}

const SeriesLegend = ({ series, label }: { series: Series[]; label: string }) => (
  <Legend label={`${label} legend`} items={series.map((s) => ({ name: s.name, colour: s.colour }))} />
);
