// The side column's month calendar: marked days with a hover list, a click filters the upcoming list.
import { ChevronLeft, ChevronRight } from "lucide-react";
import { useMemo, useState } from "react";
import { Button } from "@/ui/button";
import { useCalendarEvents } from "./api";
import { timeOf } from "./MeetingCard";
import { calendarEntries, dayKey, monthGrid } from "./times";
import type { Meeting } from "./types";

const WEEKDAYS = ["Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"];

export function MonthCalendar({
  meetings,
  tz,
  now,
  selected,
  onSelect,
}: {
  meetings: Meeting[];
  tz: string | null;
  now: number;
  selected: string | null;
  onSelect(day: string | null): void;
}) {
  const today = dayKey(now, tz);
  const [ym, setYm] = useState(() => ({ y: Number(today.slice(0, 4)), m: Number(today.slice(5, 7)) - 1 }));
  const from = new Date(Date.UTC(ym.y, ym.m, 1) - 86_400_000).toISOString();
  const to = new Date(Date.UTC(ym.y, ym.m + 1, 1) + 86_400_000).toISOString();
  const events = useCalendarEvents(from, to);
  const entries = useMemo(() => calendarEntries(events.data ?? [], meetings, tz), [events.data, meetings, tz]);
  const [hover, setHover] = useState<string | null>(null);
  const shift = (n: number) => setYm(({ y, m }) => ({ y: y + Math.floor((m + n) / 12), m: (((m + n) % 12) + 12) % 12 }));
  const label = new Date(Date.UTC(ym.y, ym.m, 15)).toLocaleDateString("en-US", { month: "long", year: "numeric", timeZone: "UTC" });
  return (
    <section aria-label="Calendar" className="rounded-lg border border-border bg-surface p-3">
      <div className="mb-2 flex items-center gap-1">
        <h2 className="mr-auto text-sm font-semibold">{label}</h2>
        <Button size="icon" variant="ghost" aria-label="Previous month" onClick={() => shift(-1)}>
          <ChevronLeft size={16} />
        </Button>
        <Button
          size="sm"
          variant="ghost"
          onClick={() => {
            setYm({ y: Number(today.slice(0, 4)), m: Number(today.slice(5, 7)) - 1 });
            onSelect(null);
          }}
        >
          Today
        </Button>
        <Button size="icon" variant="ghost" aria-label="Next month" onClick={() => shift(1)}>
          <ChevronRight size={16} />
        </Button>
      </div>
      <table className="w-full table-fixed text-center text-xs">
        <thead>
          <tr>
            {WEEKDAYS.map((d) => (
              <th key={d} className="py-1 font-medium text-text-muted">
                {d}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {monthGrid(ym.y, ym.m).map((week, i) => (
            <tr key={i}>
              {week.map((day, j) => {
                if (!day) return <td key={j} />;
                const list = entries.get(day) ?? [];
                return (
                  // The day's meetings show on focus as well as on hover, so they reach keyboard users too.
                  <td
                    key={j}
                    className="relative p-0.5"
                    onMouseEnter={() => setHover(day)}
                    onMouseLeave={() => setHover(null)}
                    onFocus={() => setHover(day)}
                    onBlur={() => setHover(null)}
                  >
                    <button
                      aria-label={day}
                      aria-pressed={selected === day}
                      data-marked={list.length ? "true" : undefined}
                      onClick={() => onSelect(selected === day ? null : day)}
                      className={`h-7 w-7 rounded-full ${selected === day ? "bg-primary text-on-primary" : day === today ? "ring-1 ring-primary" : "hover:bg-surface-elevated"}`}
                    >
                      {Number(day.slice(8))}
                      {list.length ? <span className="mx-auto block h-1 w-1 rounded-full bg-primary" /> : null}
                    </button>
                    {hover === day && list.length ? (
                      <div
                        role="tooltip"
                        className="absolute left-1/2 top-full z-20 w-48 -translate-x-1/2 rounded-md border border-border bg-surface p-2 text-left shadow-lg"
                      >
                        {list.slice(0, 4).map((e, k) => (
                          <p key={k} className="truncate">
                            {timeOf(e.at)} {e.title}
                          </p>
                        ))}
                        {list.length > 4 ? <p className="text-text-muted">+{list.length - 4} more</p> : null}
                      </div>
                    ) : null}
                  </td>
                );
              })}
            </tr>
          ))}
        </tbody>
      </table>
    </section>
  );
}
