// Small pieces of the interface kit: spinner, badge, card, empty state, skeleton rows, error panel,
// avatar and tooltip.
import type { ReactNode } from "react";
import * as Tip from "@radix-ui/react-tooltip";
import * as Av from "@radix-ui/react-avatar";
// Spinner and error panel live apart so the first screen can use them without the rest of the kit.
export { ErrorPanel, Spinner } from "./status";

type BadgeVariant = "default" | "secondary" | "success" | "warning" | "error" | "mention";
const BADGE: Record<BadgeVariant, string> = {
  default: "bg-primary text-on-primary",
  secondary: "bg-surface-elevated text-text",
  success: "bg-badge-success text-white",
  warning: "bg-badge-warning text-black",
  error: "bg-badge-error text-white",
  mention: "bg-badge-mention text-white",
};
export function Badge({ variant = "default", children }: { variant?: BadgeVariant; children: ReactNode }) {
  return <span className={`inline-flex items-center rounded-full px-2 py-0.5 text-xs font-medium ${BADGE[variant]}`}>{children}</span>;
}

export function Card({ children, className = "" }: { children: ReactNode; className?: string }) {
  return <div className={`rounded-lg border border-border bg-surface p-4 text-text ${className}`}>{children}</div>;
}

export function EmptyState({ icon, title, description, action }: { icon?: ReactNode; title: string; description?: string; action?: ReactNode }) {
  return (
    <div className="flex flex-col items-center justify-center gap-2 p-10 text-center">
      {icon ? <div className="text-text-muted">{icon}</div> : null}
      <h2 className="text-base font-semibold">{title}</h2>
      {description ? <p className="max-w-md text-sm text-text-muted">{description}</p> : null}
      {action}
    </div>
  );
}

export function SkeletonRows({ rows = 3 }: { rows?: number }) {
  return (
    <div className="flex flex-col gap-2 p-4" aria-hidden>
      {Array.from({ length: rows }, (_, i) => (
        <div key={i} className="h-4 animate-pulse rounded bg-surface-elevated" />
      ))}
    </div>
  );
}

export function Avatar({ name, src, size = 32, className = "" }: { name: string; src?: string | null; size?: number; className?: string }) {
  return (
    <Av.Root
      className={`inline-flex shrink-0 items-center justify-center overflow-hidden rounded-full bg-primary-subtle text-on-primary-subtle ${className}`}
      style={{ width: size, height: size }}
    >
      {src ? <Av.Image src={src} alt={name} className="h-full w-full object-cover" /> : null}
      {/* Small avatars sit in overlapping stacks: a smaller letter stays inside its own circle. */}
      <Av.Fallback className={`${size <= 24 ? "text-[10px]" : "text-sm"} font-semibold`}>{(name.trim()[0] ?? "?").toUpperCase()}</Av.Fallback>
    </Av.Root>
  );
}

export function Tooltip({ label, children, side = "right" }: { label: string; children: ReactNode; side?: "top" | "right" | "bottom" | "left" }) {
  return (
    <Tip.Provider delayDuration={300}>
      <Tip.Root>
        <Tip.Trigger asChild>{children}</Tip.Trigger>
        <Tip.Portal>
          <Tip.Content side={side} sideOffset={4} className="z-50 rounded bg-text px-2 py-1 text-xs text-background">
            {label}
          </Tip.Content>
        </Tip.Portal>
      </Tip.Root>
    </Tip.Provider>
  );
}
