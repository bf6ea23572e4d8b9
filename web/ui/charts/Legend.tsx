// A chart's key: a swatch, the name and, when given, the value of each series or segment. Plain
// HTML beside the SVG, so its text keeps the page's size however wide the chart is drawn.
export interface LegendItem {
  name: string;
  colour: string;
  value?: string | number;
}

export function Legend({
  items,
  label = "Legend",
  valueTestId,
  column = false,
}: {
  items: LegendItem[];
  label?: string;
  /** Each value carries this id followed by "-" and the item's name. */
  valueTestId?: string;
  /** One item a line, as beside a ring; else one wrapping row, as under a chart. */
  column?: boolean;
}) {
  if (!items.length) return null;
  return (
    <ul aria-label={label} className={`text-xs text-text-secondary ${column ? "space-y-1" : "flex flex-wrap gap-x-4 gap-y-1"}`}>
      {items.map((it) => (
        <li key={it.name} className="flex items-center gap-1.5">
          <span aria-hidden className="inline-block h-2.5 w-2.5 shrink-0 rounded-full ring-1 ring-border" style={{ background: it.colour }} />
          {it.name}
          {it.value !== undefined ? (
            <>
              : <span data-testid={valueTestId ? `${valueTestId}-${it.name}` : undefined}>{it.value}</span>
            </>
          ) : null}
        </li>
      ))}
    </ul>
  );
}
