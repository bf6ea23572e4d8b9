// "Administration": the organisation's mail figures and its mailboxes, deliveries and audit log.
// The deliveries refetch every 20 s; rows keep their identity across refetches (the query keeps
// unchanged records and the rows are memoised) so an unchanged list does not redraw.
import { memo } from "react";
import { formatDateTime } from "@/ui/dates";
import { isRefused, useAdminAudit, useAdminDeliveries, useAdminMailboxes, useAdminOverview, useAdminStorage } from "./api";
import { Chip, Muted, Section } from "./parts";
import { auditResource, deliveryLine, domainsFigure, figure, joinDot, storageSize } from "./rules";
import type { AuditRow, DeliveryRow } from "./types";

const time = (iso: string) => formatDateTime(iso);

function Counter({ label, value, alert = false }: { label: string; value: string; alert?: boolean }) {
  return (
    <div className={`rounded-lg border p-3 ${alert ? "border-red-500 bg-red-500/10" : "border-border bg-surface"}`}>
      <div className="text-xs text-text-muted">{label}</div>
      <div className={`text-xl font-semibold ${alert ? "text-red-600 dark:text-red-400" : ""}`} data-testid={`counter-${label}`}>
        {value}
      </div>
    </div>
  );
}

const Delivery = memo(function Delivery({ d }: { d: DeliveryRow }) {
  return (
    <li data-testid="delivery-row" className="flex items-center gap-2 py-1.5 text-xs">
      <Chip status={d.status} good={["sent"]} bad={["failed"]} />
      <span className="min-w-0 flex-1 truncate">{deliveryLine(d, time)}</span>
      {d.lastError ? <span className="truncate text-red-600 dark:text-red-400">{d.lastError}</span> : null}
      <span className="text-text-muted">{time(d.createdAt)}</span>
    </li>
  );
});

const Audit = memo(function Audit({ a }: { a: AuditRow }) {
  return (
    <li data-testid="audit-row" className="flex items-center gap-2 py-1.5 text-xs">
      <span className="font-medium">{a.action}</span>
      <span className="min-w-0 flex-1 truncate text-text-muted">{auditResource(a)}</span>
      <span className="text-text-muted">{time(a.createdAt)}</span>
    </li>
  );
});

function Refusable<T>({ q, section, empty, row }: { q: { data?: T[]; error: unknown }; section: string; empty: string; row: (x: T) => React.ReactNode }) {
  if (isRefused(q.error)) return <Muted>{section} requires additional admin permissions.</Muted>;
  if (q.data && !q.data.length) return <Muted>{empty}</Muted>;
  return <ul className="max-h-96 divide-y divide-border overflow-auto">{(q.data ?? []).map(row)}</ul>;
}

export function AdminTab() {
  const o = useAdminOverview().data;
  const storage = useAdminStorage().data;
  const boxes = useAdminMailboxes();
  const deliveries = useAdminDeliveries();
  const audit = useAdminAudit();
  return (
    <div className="flex flex-col gap-4">
      <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
        <Counter label="Mailboxes" value={figure(o?.mailboxes)} />
        <Counter label="Provider connections" value={figure(o?.connections)} />
        <Counter label="Domains (verified)" value={domainsFigure(o?.domains, o?.verifiedDomains)} />
        <Counter label="Messages stored" value={figure(o?.messages)} />
        <Counter label="Queued deliveries" value={figure(o?.queuedDeliveries)} />
        <Counter label="Failed deliveries" value={figure(o?.failedDeliveries)} alert={(o?.failedDeliveries ?? 0) > 0} />
        <Counter label="Active migrations" value={figure(o?.activeMigrations)} />
        <Counter label="Storage used" value={storageSize(storage)} />
      </div>
      <Section title="Mailboxes">
        <Refusable
          q={boxes}
          section="Mailboxes"
          empty="No mailboxes."
          row={(m) => (
            <li key={m.id} data-testid="admin-mailbox" className="flex items-center gap-2 py-1.5 text-sm">
              <span className="min-w-0 flex-1 truncate">{m.emailAddress}</span>
              <span className="text-xs text-text-muted">{joinDot([m.provider, m.kind, `${m.messageCount ?? 0} messages`])}</span>
              <Chip status={m.status} good={["active", "syncing"]} bad={["error"]} />
            </li>
          )}
        />
      </Section>
      <Section title="Delivery monitoring">
        <Refusable q={deliveries} section="Delivery monitoring" empty="No deliveries yet." row={(d) => <Delivery key={d.id} d={d} />} />
      </Section>
      <Section title="Audit log">
        <Refusable q={audit} section="The audit log" empty="No audit events yet." row={(a) => <Audit key={a.id} a={a} />} />
      </Section>
    </div>
  );
}
