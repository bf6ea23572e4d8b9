// Pieces every setup tab uses: a section with its heading, a status chip and a small text field.
import type { InputHTMLAttributes, ReactNode } from "react";
import { Badge } from "@/ui/misc";
import { tone } from "./rules";

export function Section({ title, children, aside }: { title: string; children: ReactNode; aside?: ReactNode }) {
  return (
    <section aria-label={title} className="rounded-lg border border-border bg-surface p-4 text-text">
      <div className="mb-3 flex items-center justify-between gap-2">
        <h2 className="text-sm font-semibold">{title}</h2>
        {aside}
      </div>
      {children}
    </section>
  );
}

export function Chip({ status, good, bad }: { status: string; good: string[]; bad: string[] }) {
  const t = tone(status, good, bad);
  return <Badge variant={t === "good" ? "success" : t === "bad" ? "error" : "secondary"}>{status}</Badge>;
}

export function TextField(props: InputHTMLAttributes<HTMLInputElement> & { label: string }) {
  const { label, className = "", ...rest } = props;
  return (
    <label className={`flex flex-col gap-1 text-xs text-text-muted ${className}`}>
      {label}
      <input aria-label={label} className="rounded-md border border-border bg-background px-2 py-1 text-sm text-text" {...rest} />
    </label>
  );
}

export const Muted = ({ children }: { children: ReactNode }) => <p className="text-sm text-text-muted">{children}</p>;

export const selectClass = "rounded-md border border-border bg-background px-2 py-1 text-sm text-text";
