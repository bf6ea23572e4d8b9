// The daily brief card: one request per card for the last 24 hours, normalised to plain points.
import { memo, useEffect, useRef, useState, type ReactNode } from "react";
import { useMutation } from "@tanstack/react-query";
import { Sparkles } from "lucide-react";
import { Badge } from "@/ui/misc";
import { Button } from "@/ui/button";
import { useMainStore } from "@/store/main";
import { usePendingActions } from "@/desktop/ai-pending";
import { shownPoints, type Brief } from "./brief";
import { takeBrief } from "./reads";
import { plural } from "./rules";

function useBrief() {
  const workspaceId = useMainStore((s) => s.activeWorkspaceId);
  const m = useMutation({
    // The first ask takes the brief entering the home already asked for.
    mutationFn: () => takeBrief(workspaceId),
    meta: { suppressErrorToast: true },
  });
  const asked = useRef(false);
  useEffect(() => {
    if (asked.current) return;
    asked.current = true;
    m.mutate();
  }, [m]);
  return m;
}

interface BriefCardProps {
  subtitle?: string;
  fallback?: string[];
  recommendation?: string;
  max?: number;
  footer?: ReactNode;
}
const sameList = (a: string[] = [], b: string[] = []) => a.length === b.length && a.every((x, k) => x === b[k]);

/** A home's brief: drawn again only when what it shows changes, not whenever another card's answer redraws the page around it. */
export const DailyBriefCard = memo(
  function DailyBriefCard({ subtitle = "Key updates and actions for today", fallback = [], recommendation, max = 5, footer }: BriefCardProps) {
    const brief = useBrief();
    const [open, setOpen] = useState(false);
    const points = shownPoints(brief.data, max, fallback);
    return (
      <section data-testid="daily-brief" className="rounded-xl border border-border bg-gradient-to-br from-primary/10 to-surface p-4 text-text shadow-sm">
        <header className="mb-2 flex items-center gap-2">
          <Sparkles size={16} className="text-primary" />
          <h2 className="text-sm font-semibold">AI Daily Brief</h2>
          <Badge variant="secondary">Beta</Badge>
        </header>
        <p className="mb-2 text-xs text-text-muted">{subtitle}</p>
        {/* The details hold the same items grouped by section: shown instead of the points, not beneath them. */}
        {open ? (
          <BriefDetails brief={brief.data} recommendation={recommendation} />
        ) : points.length ? (
          <ul className="list-disc space-y-1 pl-5 text-sm" data-testid="brief-points">
            {points.map((p, i) => (
              <li key={i}>{p}</li>
            ))}
          </ul>
        ) : brief.isPending ? (
          <p className="text-sm text-text-muted">Generating daily brief…</p>
        ) : (
          <p className="text-sm text-text-muted">No activity to summarize. You're all caught up.</p>
        )}
        {/* In a narrow card the link goes below the buttons rather than squeezing them onto two lines. */}
        <div className="mt-2 flex flex-wrap items-center gap-2">
          <Button size="sm" variant="ghost" onClick={() => setOpen(!open)}>
            {open ? "Hide Details" : "View Details"}
          </Button>
          <Button size="sm" variant="ghost" disabled={brief.isPending} onClick={() => brief.mutate()}>
            {brief.isPending ? "Refreshing…" : "Refresh brief"}
          </Button>
          {footer}
        </div>
      </section>
    );
  },
  (a: BriefCardProps, b: BriefCardProps) =>
    a.subtitle === b.subtitle && a.recommendation === b.recommendation && a.max === b.max && a.footer === b.footer && sameList(a.fallback, b.fallback),
);

function BriefDetails({ brief, recommendation }: { brief?: Brief; recommendation?: string }) {
  return (
    <div className="space-y-2 text-sm" data-testid="brief-details">
      {recommendation ? (
        <p>
          <span className="font-medium">AI recommendation:</span> {recommendation}
        </p>
      ) : null}
      {(brief?.sections ?? []).map((s, i) => (
        <div key={i}>
          <p className="font-medium">{s.title}</p>
          <ul className="list-disc pl-5">
            {s.items.map((it, j) => (
              <li key={j}>{it}</li>
            ))}
          </ul>
        </div>
      ))}
    </div>
  );
}

/** The widget grid's variant: first section only, the inbox sentence without a brief, AI shortcuts. */
export function GridBrief({ unread }: { unread: number }) {
  const brief = useBrief();
  const pending = usePendingActions();
  const first = brief.data?.sections[0];
  const items = shownPoints(first ? { sections: [first], model: "" } : undefined, 5);
  const go = (filter: string | null) => {
    const s = useMainStore.getState();
    if (filter) s.setPendingActionFilter(filter);
    s.setActiveView("ai");
  };
  const count = (type: string) => (pending.data ?? []).filter((a) => a.actionType === type).length;
  const mom = count("send_meeting_summary_email");
  const tasks = count("create_task");
  return (
    <div className="space-y-2 text-sm">
      {items.length ? (
        <ul className="list-disc pl-5">
          {items.map((p, i) => (
            <li key={i}>{p}</li>
          ))}
        </ul>
      ) : brief.isPending ? (
        <p className="text-text-muted">Generating daily brief…</p>
      ) : (
        <p>
          {unread > 0
            ? `You have ${unread} unread ${plural(unread, "notification")}. Open the Inbox to review them.`
            : "No new notifications. You're all caught up."}
        </p>
      )}
      <div className="flex flex-wrap gap-2">
        <Button size="sm" variant="secondary" onClick={() => go(null)}>
          Ask follow-up
        </Button>
        <Button size="sm" variant="secondary" disabled={brief.isPending} onClick={() => brief.mutate()}>
          {brief.isPending ? "Refreshing…" : "Refresh brief"}
        </Button>
        {mom > 0 ? (
          <Button size="sm" onClick={() => go("send_meeting_summary_email")}>
            {mom > 1 ? `Confirm MOM (${mom})` : "Confirm MOM"}
          </Button>
        ) : null}
        {tasks > 0 ? (
          <Button size="sm" onClick={() => go("create_task")}>
            {tasks > 1 ? `Confirm tasks (${tasks})` : "Confirm tasks"}
          </Button>
        ) : null}
      </div>
    </div>
  );
}
