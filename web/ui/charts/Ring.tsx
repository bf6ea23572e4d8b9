// Ring chart drawn as our own SVG: radius 50 in a 120 × 120 box, stroke 13, segments in order.
import { RING, ringSegments } from "./geometry";
import { Legend } from "./Legend";

const COLOURS = ["#6366f1", "#22c55e", "#f59e0b", "#94a3b8", "#ef4444"];

export function Ring({
  title,
  note,
  values,
  centre,
  centreLabel,
  testId,
  onClick,
  colours = COLOURS,
  legendValue,
}: {
  title: string;
  /** A muted word after the title, such as the period the ring covers. */
  note?: string;
  /** Segment colours in order; the kit's own when none. */
  colours?: readonly string[];
  values: Array<[string, number]>;
  /** A count, or a worded total such as an amount of money. */
  centre: number | string;
  centreLabel: string;
  /** How the legend words a segment's value (a share, an amount); the value itself when none. */
  legendValue?(value: number, index: number): string | number;
  testId?: string;
  onClick?: () => void;
}) {
  const segs = ringSegments(values.map(([, v]) => v));
  const c = 2 * Math.PI * RING.radius;
  return (
    <section data-testid={testId} onClick={onClick} className="rounded-xl border border-border bg-surface p-4 text-text shadow-sm">
      <h2 className="mb-2 text-sm font-semibold">
        {title}
        {note ? <span className="font-normal text-text-muted"> · {note}</span> : null}
      </h2>
      <div className="flex items-center gap-4">
        <svg viewBox={`0 0 ${RING.box} ${RING.box}`} width={RING.box} height={RING.box} role="img" aria-label={title}>
          <circle cx={60} cy={60} r={RING.radius} fill="none" stroke="currentColor" strokeOpacity={0.1} strokeWidth={RING.stroke} />
          {segs.map((s, i) => (
            <circle
              key={i}
              cx={60}
              cy={60}
              r={RING.radius}
              fill="none"
              stroke={colours[i % colours.length]}
              strokeWidth={RING.stroke}
              strokeDasharray={`${s.length} ${c - s.length}`}
              strokeDashoffset={-s.offset}
              transform="rotate(-90 60 60)"
            />
          ))}
          <text x={60} y={58} textAnchor="middle" className="fill-current text-xl font-semibold">
            {centre}
          </text>
          <text x={60} y={74} textAnchor="middle" className="fill-current text-[8px] opacity-70">
            {centreLabel}
          </text>
        </svg>
        <Legend
          column
          label={`${title} legend`}
          items={values.map(([name, value], i) => ({ name, value: legendValue ? legendValue(value, i) : value, colour: colours[i % colours.length]! }))}
          valueTestId={testId}
        />
      </div>
    </section>
  );
}
