// The personal board's List, Calendar, Due Soon and Completed tabs.
import { useState } from "react";
import { Button } from "@/ui/button";
import { calendarCells } from "./board";
import { localDay } from "./dates";
import { PRIORITY_LABELS, statusLabel, type Task } from "./tasks";

const sameDay = (a: Date, b: Date) => a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();

export function TaskRows({ tasks, nameOf, onOpen, empty }: { tasks: Task[]; nameOf: (pid: string) => string; onOpen: (t: Task) => void; empty: string }) {
  if (!tasks.length) return <p className="p-6 text-center text-sm text-text-muted">{empty}</p>;
  return (
    <table className="w-full text-sm">
      <tbody>
        {tasks.map((t) => (
          <tr key={t.id} data-row={t.id} className="cursor-pointer border-b border-border hover:bg-surface-elevated" onClick={() => onOpen(t)}>
            <td className="py-2 pl-2 font-medium">{t.title}</td>
            <td className="text-text-muted">{nameOf(t.projectId)}</td>
            <td>{statusLabel(t.status)}</td>
            <td>{PRIORITY_LABELS[t.priority]}</td>
            <td className="text-text-muted">{t.dueDate ? t.dueDate.slice(0, 10) : "—"}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

export function TaskCalendar({ tasks, onOpen }: { tasks: Task[]; onOpen: (t: Task) => void }) {
  const [month, setMonth] = useState(() => new Date());
  const cells = calendarCells(month);
  const today = new Date();
  const shift = (n: number) => setMonth((m) => new Date(m.getFullYear(), m.getMonth() + n, 1));
  return (
    <div>
      <div className="mb-2 flex items-center gap-2">
        <h2 className="text-sm font-semibold" data-testid="calendar-month">
          {month.toLocaleDateString(undefined, { month: "long", year: "numeric" })}
        </h2>
        <div className="ml-auto flex gap-1">
          <Button size="sm" variant="ghost" onClick={() => shift(-1)}>
            Previous month
          </Button>
          <Button size="sm" variant="ghost" onClick={() => setMonth(new Date())}>
            Today
          </Button>
          <Button size="sm" variant="ghost" onClick={() => shift(1)}>
            Next month
          </Button>
        </div>
      </div>
      <div className="grid grid-cols-7 gap-px rounded-md bg-border" role="grid">
        {cells.map((d) => {
          const due = tasks.filter((t) => t.dueDate && sameDay(localDay(t.dueDate)!, d));
          return (
            <div
              key={d.toISOString()}
              role="gridcell"
              aria-label={d.toDateString()}
              className={`min-h-20 bg-surface p-1 text-xs ${d.getMonth() !== month.getMonth() ? "opacity-50" : ""}`}
            >
              <span className={sameDay(d, today) ? "rounded bg-primary px-1 text-on-primary" : ""}>{d.getDate()}</span>
              {due.slice(0, 3).map((t) => (
                <button key={t.id} className="block w-full truncate text-left hover:underline" onClick={() => onOpen(t)}>
                  {t.title}
                </button>
              ))}
              {due.length > 3 ? <span className="text-text-muted">+{due.length - 3} more</span> : null}
            </div>
          );
        })}
      </div>
    </div>
  );
}
