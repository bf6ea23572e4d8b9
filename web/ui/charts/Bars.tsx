// Horizontal bars: a label, a bar scaled to the longest, the value.
import { barFractions } from "./geometry";

export function Bars({ rows, label, testId }: { rows: Array<{ label: string; value: number }>; label: string; testId?: string }) {
  const fr = barFractions(rows.map((r) => r.value));
  return (
    <ul data-testid={testId} aria-label={label} className="space-y-2 text-sm text-text">
      {rows.map((r, i) => (
        <li key={`${r.label}-${i}`} className="grid grid-cols-[minmax(6rem,12rem)_1fr_3rem] items-center gap-3">
          <span className="truncate" title={r.label}>
            {r.label}
          </span>
          <svg viewBox="0 0 100 8" preserveAspectRatio="none" className="h-2 w-full" aria-hidden>
            <rect x={0} y={0} width={100} height={8} rx={4} fill="currentColor" fillOpacity={0.1} />
            <rect x={0} y={0} width={(fr[i] ?? 0) * 100} height={8} rx={4} fill="#6366f1" />
          </svg>
          <span className="text-right tabular-nums" data-testid={testId ? `${testId}-count` : undefined}>
            {r.value}
          </span>
        </li>
      ))}
    </ul>
  );
}
