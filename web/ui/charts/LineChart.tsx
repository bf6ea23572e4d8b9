// A small line chart drawn as our own SVG: one point a label, gaps where a value is missing.
export function LineChart({
  points,
  max,
  label,
  testId,
}: {
  points: Array<{ label: string; value: number | null }>;
  max: number;
  label: string;
  testId?: string;
}) {
  const w = 300;
  const h = 120;
  const pad = 16;
  const x = (i: number) => pad + (i * (w - 2 * pad)) / Math.max(1, points.length - 1);
  const y = (v: number) => h - pad - (v / max) * (h - 2 * pad);
  const shown = points.map((p, i) => (p.value === null ? null : ([x(i), y(p.value)] as const)));
  const path = shown.reduce((d, p, i) => (p ? `${d}${d && shown[i - 1] ? " L" : " M"}${p[0].toFixed(1)} ${p[1].toFixed(1)}` : d), "").trim();
  return (
    <svg data-testid={testId} viewBox={`0 0 ${w} ${h + 14}`} className="w-full" role="img" aria-label={label}>
      <line x1={pad} x2={w - pad} y1={h - pad} y2={h - pad} stroke="currentColor" strokeOpacity={0.2} />
      {path ? <path d={path} fill="none" stroke="#6366f1" strokeWidth={2} /> : null}
      {shown.map((p, i) => (p ? <circle key={i} cx={p[0]} cy={p[1]} r={3} fill="#6366f1" /> : null))}
      {points.map((p, i) => (
        <text key={p.label} x={x(i)} y={h + 10} textAnchor="middle" className="fill-current text-[9px] opacity-70">
          {p.label}
        </text>
      ))}
    </svg>
  );
}
