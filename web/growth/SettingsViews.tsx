// The smaller settings pages: data sources with their provider calls, the growth team, and the audit
// log with its filters and pages.
import { useState } from "react";
import { Button } from "@/ui/button";
import { Input } from "@/ui/input";
import { SkeletonRows } from "@/ui/misc";
import { TABLE_GAPS } from "@/ui/table";
import { useGrowthMe, useGrowthUsers } from "./api";
import { LoadFailed, ToneBadge, Read } from "./common";
import { auditEntity, auditFooter } from "./figures";
import { Card } from "./IntegrationsView";
import { useAudit, useIntegrationStatus, useUsage } from "./numbers-api";
import { growthDate, relativeTime } from "./vocab";

const SOURCES: Array<[string, string, string]> = [
  ["company", "Company discovery", "COMPANY_PROVIDER"],
  ["people", "People", "PEOPLE_PROVIDER"],
  ["emailVerification", "Email verification", "EMAIL_VERIFICATION_PROVIDER"],
  ["enrichment", "Website enrichment", "ENRICHMENT_PROVIDER"],
];

export function DataSourcesView() {
  const status = useIntegrationStatus();
  const usage = useUsage();
  const calls = usage.data?.providerCalls.slice(0, 20);
  return (
    <div className="flex flex-col gap-4 p-6">
      <header>
        <h1 className="text-xl font-semibold">Data sources</h1>
        <p className="text-sm text-text-muted">The providers behind discovery and enrichment.</p>
      </header>
      <Read query={status} rows={4}>
        {(data) => (
          <ul className="grid grid-cols-1 gap-3 md:grid-cols-2" aria-label="Data sources">
            {SOURCES.map(([key, label, env]) => {
              const provider = data.providers[key] ?? "—";
              return (
                <li key={key} className="flex items-center justify-between gap-3 rounded-lg border border-border bg-surface p-3" aria-label={label}>
                  <span>
                    <span className="block text-sm font-semibold">{label}</span>
                    <code className="text-xs text-text-muted">{env}</code>
                  </span>
                  <ToneBadge tone={provider === "mock" ? "amber" : "green"}>{provider}</ToneBadge>
                </li>
              );
            })}
          </ul>
        )}
      </Read>
      <Card title="Provider calls (last 30 days)">
        {usage.isError && !usage.data ? (
          <LoadFailed error={usage.error} retry={() => void usage.refetch()} />
        ) : !calls ? (
          <SkeletonRows rows={3} />
        ) : calls.length === 0 ? (
          <p className="text-sm text-text-muted">No provider calls recorded yet — run discovery.</p>
        ) : (
          <table className={`w-full text-left text-sm ${TABLE_GAPS}`} aria-label="Provider calls">
            <thead className="text-xs text-text-muted">
              <tr>
                <th className="py-1">Provider</th>
                <th>Kind</th>
                <th>Date</th>
                <th className="text-right">Calls</th>
              </tr>
            </thead>
            <tbody className="divide-y divide-border">
              {calls.map((c) => (
                <tr key={`${c.provider}-${c.kind}-${c.date}`}>
                  <td className="py-1">{c.provider}</td>
                  <td>{c.kind}</td>
                  <td>{growthDate(`${c.date}T12:00:00Z`)}</td>
                  <td className="text-right tabular-nums">{c.count}</td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </Card>
    </div>
  );
}

export function TeamView() {
  const users = useGrowthUsers();
  const me = useGrowthMe();
  return (
    <div className="flex flex-col gap-4 p-6">
      <header>
        <h1 className="text-xl font-semibold">Team members</h1>
        <p className="text-sm text-text-muted">
          People in this organisation who have opened the Growth Engine. Membership and roles are managed in Corvanta Settings → Members.
        </p>
      </header>
      <Read query={users} rows={3}>
        {(data) =>
          data.length === 0 ? (
            <p className="text-sm text-text-muted">Nobody has opened the Growth Engine yet.</p>
          ) : (
            <table className={`w-full text-left text-sm ${TABLE_GAPS}`} aria-label="Team members">
              <thead className="text-xs text-text-muted">
                <tr>
                  <th className="py-1">Name</th>
                  <th>Email</th>
                  <th>Derived role</th>
                  <th>Last active</th>
                </tr>
              </thead>
              <tbody className="divide-y divide-border">
                {data.map((u) => (
                  <tr key={u.id}>
                    <td className="py-1">
                      {u.name}
                      {me.data?.user.id === u.id ? <span className="text-text-muted"> (you)</span> : null}
                    </td>
                    <td>{u.email}</td>
                    <td>{u.role.replace(/_/g, " ")}</td>
                    <td className="whitespace-nowrap text-text-muted">{u.lastLoginAt ? relativeTime(u.lastLoginAt) : "—"}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          )
        }
      </Read>
    </div>
  );
}

export function AuditView() {
  const [filters, setFilters] = useState({ action: "", entity: "", page: 1 });
  const audit = useAudit(filters);
  const d = audit.data;
  return (
    <div className="flex flex-col gap-4 p-6">
      <header>
        <h1 className="text-xl font-semibold">Audit Logs</h1>
        <p className="text-sm text-text-muted">Every mutation is recorded — logins, edits, sends, stage moves, webhook handling.</p>
      </header>
      <div className="flex flex-wrap gap-2">
        <div className="w-64">
          <Input
            aria-label="Action"
            placeholder="Filter by action (e.g. outreach)"
            value={filters.action}
            onChange={(e) => setFilters({ ...filters, action: e.target.value, page: 1 })}
          />
        </div>
        <div className="w-56">
          <Input
            aria-label="Entity"
            placeholder="Entity (e.g. company)"
            value={filters.entity}
            onChange={(e) => setFilters({ ...filters, entity: e.target.value, page: 1 })}
          />
        </div>
      </div>
      {audit.isError && !d ? (
        <LoadFailed error={audit.error} retry={() => void audit.refetch()} />
      ) : !d ? (
        <SkeletonRows rows={6} />
      ) : (
        <>
          <table className={`w-full text-left text-sm ${TABLE_GAPS}`} aria-label="Audit log" aria-busy={audit.isPlaceholderData}>
            <thead className="text-xs text-text-muted">
              <tr>
                <th className="py-1">When</th>
                <th>User</th>
                <th>Action</th>
                <th>Entity</th>
                <th>IP</th>
              </tr>
            </thead>
            <tbody className="divide-y divide-border">
              {d.items.map((x) => (
                <tr key={x.id}>
                  <td className="whitespace-nowrap py-1 text-text-muted">{relativeTime(x.createdAt)}</td>
                  <td>{x.user?.name ?? "system"}</td>
                  <td>
                    <code className="text-xs">{x.action}</code>
                  </td>
                  <td>{auditEntity(x.entity, x.entityId)}</td>
                  <td>{x.ip || "—"}</td>
                </tr>
              ))}
            </tbody>
          </table>
          <div className="flex items-center justify-between gap-2 text-sm">
            <span aria-live="polite" data-testid="audit-footer">
              {auditFooter(d.total, filters.page, d.totalPages)}
            </span>
            <span className="flex gap-2">
              <Button size="sm" variant="secondary" disabled={filters.page <= 1} onClick={() => setFilters({ ...filters, page: filters.page - 1 })}>
                Prev
              </Button>
              <Button size="sm" variant="secondary" disabled={filters.page >= d.totalPages} onClick={() => setFilters({ ...filters, page: filters.page + 1 })}>
                Next
              </Button>
            </span>
          </div>
        </>
      )}
    </div>
  );
}
