// Greeting, the member's name and today's date, all in the organisation's time zone.
import type { ReactNode } from "react";
import { getDisplayTimeZone, hourIn } from "@/api/timezone";
import { displayName } from "@/api/users";
import { greeting } from "./rules";
import { useMe } from "./queries";

export function useGreeting(): { hello: string; name: string } {
  const me = useMe();
  const name = me.data ? displayName(me.data, "there") : "there";
  return { hello: greeting(hourIn(new Date(), getDisplayTimeZone())), name };
}

export const longDate = () => new Date().toLocaleDateString(undefined, { weekday: "long", day: "numeric", month: "long", year: "numeric" });

export function PageHeader({ title, subtitle, children }: { title: string; subtitle: string; children?: ReactNode }) {
  return (
    <header className="flex flex-wrap items-end justify-between gap-3 rounded-xl bg-gradient-to-r from-slate-900 to-slate-700 p-6 text-white">
      <div>
        <h1 data-testid="home-greeting" className="text-2xl font-semibold">
          {title}
        </h1>
        <p className="text-sm text-white/80">{subtitle}</p>
      </div>
      <div className="text-right text-sm text-white/80">{children}</div>
    </header>
  );
}

export function Figure({
  label,
  value,
  note,
  badge,
  onClick,
  testId,
}: {
  label: string;
  value: ReactNode;
  note?: ReactNode;
  badge?: ReactNode;
  onClick?: () => void;
  testId?: string;
}) {
  return (
    <button
      type="button"
      data-testid={testId}
      onClick={onClick}
      className="flex flex-col items-start rounded-xl border border-border bg-surface p-4 text-left text-text shadow-sm hover:border-primary"
    >
      <span className="flex w-full items-center justify-between text-xs text-text-muted">
        {label}
        {badge}
      </span>
      <span className="text-2xl font-semibold" data-testid={testId ? `${testId}-value` : undefined}>
        {value}
      </span>
      {note ? <span className="text-xs text-text-muted">{note}</span> : null}
    </button>
  );
}
