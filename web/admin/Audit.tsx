// Audit log: workspace events and admin actions, 50 a page by offset, filtered on the service.
import { useMemo, useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { RefreshCw } from "lucide-react";
import { getMembers } from "@/api/members";
import { queryKeys } from "@/api/query";
import { getDisplayTimeZone } from "@/api/timezone";
import { displayName } from "@/api/users";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { formatDateTime } from "@/ui/dates";
import { Input } from "@/ui/input";
import { adminApi, type AdminAction, type AuditEvent } from "./api";
import { DataTable, type Column } from "./DataTable";
import { eventText } from "./rules";
import {
  ACTION_AREAS,
  actionArea,
  auditQuery,
  EVENT_MODULES,
  eventModule,
  filterChoices,
  newerOffset,
  NO_AUDIT_FILTERS,
  olderEnabled,
  AUDIT_PAGE,
  resourceText,
  showingLine,
  targetText,
  type AuditFilters,
} from "./section-rules";
import { AdminCard } from "./ui";

type Tab = "events" | "actions";

export function AuditSection() {
  const org = useMainStore((s) => s.organisationId) ?? "";
  const qc = useQueryClient();
  const [tab, setTab] = useState<Tab>("events");
  const [filters, setFilters] = useState<AuditFilters>(NO_AUDIT_FILTERS);
  const [offset, setOffset] = useState(0);
  const members = useQuery({ queryKey: queryKeys.members(org), queryFn: () => getMembers(org), staleTime: 60_000 });
  const query = auditQuery(tab, filters, offset, getDisplayTimeZone());
  const key = [tab === "events" ? "audit-events" : "org-audit-logs", org, query];
  const page = useQuery<Array<AuditEvent | AdminAction>>({
    queryKey: key,
    queryFn: () => (tab === "events" ? adminApi.auditPage(query) : adminApi.adminActions(org, query)),
    // The last page stays while the next loads, but never across tabs: their rows differ in shape.
    placeholderData: (previous, previousQuery) => (previousQuery?.queryKey[0] === key[0] ? previous : undefined),
  });
  const names = useMemo(() => new Map((members.data ?? []).map((m) => [m.userId, displayName(m.user ?? null)])), [members.data]);
  const who = (id: string | null | undefined) => (id ? (names.get(id) ?? id.slice(0, 8)) : "System");
  const rows = page.data ?? [];
  const present =
    tab === "events" ? rows.map((r) => eventModule((r as AuditEvent).eventType ?? "")) : rows.map((r) => actionArea((r as AdminAction).action ?? ""));
  const choices = filterChoices(tab === "events" ? EVENT_MODULES : ACTION_AREAS, present);

  const change = (patch: Partial<AuditFilters>) => {
    setFilters((f) => ({ ...f, ...patch }));
    setOffset(0);
  };
  const switchTab = (t: Tab) => {
    if (t === tab) return;
    setTab(t);
    setOffset(0);
    // The module and action lists differ, so the first filter does not carry over.
    setFilters((f) => ({ ...f, first: "" }));
  };

  const eventColumns: Column<AuditEvent>[] = [
    { id: "time", header: "Time", value: (e) => e.timestamp, cell: (e) => formatDateTime(e.timestamp) },
    { id: "actor", header: "Actor", value: (e) => who(e.actorId), cell: (e) => who(e.actorId) },
    { id: "module", header: "Module", value: (e) => eventModule(e.eventType), cell: (e) => eventModule(e.eventType) },
    { id: "action", header: "Action", value: (e) => eventText(e.eventType), cell: (e) => eventText(e.eventType) },
    { id: "target", header: "Target", value: (e) => e.subject ?? "", cell: (e) => e.subject ?? "" },
    { id: "resource", header: "Resource", value: (e) => resourceText(e.resourceType, e.resourceId), cell: (e) => resourceText(e.resourceType, e.resourceId) },
  ];
  const actionColumns: Column<AdminAction>[] = [
    { id: "time", header: "Time", value: (a) => a.createdAt, cell: (a) => formatDateTime(a.createdAt) },
    { id: "admin", header: "Admin", value: (a) => who(a.userId), cell: (a) => who(a.userId) },
    { id: "action", header: "Action", value: (a) => eventText(a.action), cell: (a) => eventText(a.action) },
    { id: "target", header: "Target", value: (a) => targetText(a.resourceType, a.resourceId), cell: (a) => targetText(a.resourceType, a.resourceId) },
    { id: "ip", header: "IP", value: (a) => a.ipAddress ?? "", cell: (a) => a.ipAddress ?? "" },
    {
      id: "client",
      header: "Client",
      value: (a) => a.userAgent ?? "",
      cell: (a) => <span className="line-clamp-1 max-w-64 break-all">{a.userAgent ?? ""}</span>,
    },
  ];
  const common = {
    loading: page.isPending,
    failed: page.isError && !page.data,
    onRetry: () => void qc.invalidateQueries({ queryKey: key }),
  };

  return (
    <AdminCard title="Audit log" description="Workspace activity (event pipeline) and admin actions (role/policy/privacy evidence)." testId="audit-card">
      <div className="flex flex-col gap-3">
        <div role="tablist" aria-label="Audit log" className="flex gap-1 border-b border-border">
          {(
            [
              ["events", "Workspace events"],
              ["actions", "Admin actions"],
            ] as const
          ).map(([t, label]) => (
            <button
              key={t}
              type="button"
              role="tab"
              aria-selected={tab === t}
              onClick={() => switchTab(t)}
              className={`-mb-px border-b-2 px-3 py-1.5 text-sm ${tab === t ? "border-primary font-medium text-primary" : "border-transparent text-text-muted hover:text-text"}`}
            >
              {label}
            </button>
          ))}
        </div>
        <div className="flex flex-wrap items-end gap-2">
          <select
            aria-label={tab === "events" ? "Module" : "Action area"}
            className="h-9 rounded-md border border-border bg-background px-2 text-sm"
            value={filters.first}
            onChange={(e) => change({ first: e.target.value })}
          >
            <option value="">{tab === "events" ? "All modules" : "All areas"}</option>
            {choices.map((c) => (
              <option key={c} value={c}>
                {c}
              </option>
            ))}
          </select>
          <select
            aria-label={tab === "events" ? "Actor" : "Admin"}
            className="h-9 rounded-md border border-border bg-background px-2 text-sm"
            value={filters.actor}
            onChange={(e) => change({ actor: e.target.value })}
          >
            <option value="">{tab === "events" ? "Any actor" : "Any admin"}</option>
            {(members.data ?? []).map((m) => (
              <option key={m.userId} value={m.userId}>
                {displayName(m.user ?? null)}
              </option>
            ))}
          </select>
          <div className="w-40">
            <Input
              aria-label="Resource type"
              placeholder="Resource type"
              value={filters.resourceType}
              onChange={(e) => change({ resourceType: e.target.value })}
            />
          </div>
          <label className="flex flex-col text-xs text-text-muted">
            From
            <Input type="date" aria-label="From" value={filters.from} onChange={(e) => change({ from: e.target.value })} />
          </label>
          <label className="flex flex-col text-xs text-text-muted">
            To
            <Input type="date" aria-label="To" value={filters.to} onChange={(e) => change({ to: e.target.value })} />
          </label>
          <Button size="sm" variant="secondary" onClick={() => void page.refetch()}>
            <RefreshCw size={14} /> Refresh
          </Button>
        </div>
        {tab === "events" ? (
          <DataTable
            key="events"
            name="audit-events"
            columns={eventColumns}
            rows={page.data as AuditEvent[] | undefined}
            rowKey={(e) => e.id}
            searchText={(e) => `${e.subject ?? ""} ${e.eventType}`}
            searchPlaceholder="Search subject or event…"
            emptyTitle="No audit events"
            emptyHint="Events appear here as workspace activity is recorded."
            {...common}
          />
        ) : (
          <DataTable
            key="actions"
            name="admin-audit-logs"
            columns={actionColumns}
            rows={page.data as AdminAction[] | undefined}
            rowKey={(a) => a.id}
            searchText={(a) => `${a.action} ${a.resourceType ?? ""} ${a.resourceId ?? ""}`}
            searchPlaceholder="Search actions or targets…"
            emptyTitle="No admin actions recorded"
            emptyHint="Role, member, policy and privacy changes are recorded here."
            {...common}
          />
        )}
        <div className="flex items-center justify-between gap-2 text-sm" data-testid="audit-pager">
          <span>{showingLine(rows.length, offset)}</span>
          <span className="flex gap-2">
            <Button size="sm" variant="secondary" disabled={offset === 0} onClick={() => setOffset(newerOffset(offset))}>
              Newer
            </Button>
            <Button
              size="sm"
              variant="secondary"
              disabled={!olderEnabled(rows.length) || page.isPlaceholderData}
              onClick={() => setOffset(offset + AUDIT_PAGE)}
            >
              Older
            </Button>
          </span>
        </div>
      </div>
    </AdminCard>
  );
}
