// Approvals: the five cards, the caller's inbox and the register with their filters and pager, the
// side panel with the decision and its optional note, and the workflow definitions. Whether the caller
// may decide is the inbox's answer; a rejection from the row menu asks for its note first.
import { useMemo, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { errorMessage } from "@/api/errors";
import { usePermission } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { askNote } from "@/ui/confirm";
import { formatDate } from "@/ui/dates";
import { Input } from "@/ui/input";
import { Spinner } from "@/ui/misc";
import { Pager } from "@/ui/pager";
import { TABLE_GAPS } from "@/ui/table";
import { clampPage, pageButtons, PAGE_SIZES, showingText } from "../kit/lists";
import { HrError, HrNoAccess, RowMenu, StatCard, StatusBadge } from "../kit/ui";
import { rejectWithNote } from "../kit/review";
import { decideRequest, refreshApprovals, useInbox, useRegister } from "./api";
import { ApprovalPanel } from "./ApprovalPanel";
import {
  approvalCards,
  approvalRef,
  currentStepText,
  dueInfo,
  entityLabel,
  entityTypesOf,
  filterRequests,
  NO_REQUEST_FILTERS,
  requestTitle,
  requesterName,
  STEP_FILTERS,
  type ApprovalRequest,
  type RequestFilters,
  type StepFilter,
} from "./rules";
import { Workflows } from "./Workflows";

type TabKey = "inbox" | "all" | "workflows";
const selectClass = "h-9 rounded-md border border-border bg-background px-2 text-sm";
const STATUSES: Array<[string, string]> = [
  ["", "All Statuses"],
  ["pending", "Pending"],
  ["approved", "Approved"],
  ["rejected", "Rejected"],
  ["cancelled", "Cancelled"],
];
const RANGES: Array<[number, string]> = [
  [0, "Date Range"],
  [7, "Last 7 days"],
  [30, "Last 30 days"],
  [90, "Last 90 days"],
];

function Register({ tab, inbox, all }: { tab: "inbox" | "all"; inbox: ApprovalRequest[]; all: ApprovalRequest[] }) {
  const org = useMainStore((s) => s.organisationId);
  const qc = useQueryClient();
  const staff = usePermission("hrms.employee.view");
  const [filters, setFilters] = useState<RequestFilters>(NO_REQUEST_FILTERS);
  const [more, setMore] = useState(false);
  const [page, setPage] = useState(1);
  const [size, setSize] = useState<number>(10);
  const [openId, setOpenId] = useState<string | null>(null);
  const [pending, setPending] = useState(0);
  const now = new Date();
  const thisYear = now.getFullYear();
  const source = tab === "inbox" ? inbox : all;
  const inboxIds = useMemo(() => new Set(inbox.map((i) => i.id)), [inbox]);
  const filtered = useMemo(() => filterRequests(source, filters, new Date(), new Date().getFullYear()), [source, filters]);
  const types = entityTypesOf(all, inbox);
  const departments = [
    ...new Map(
      all.flatMap((i) => {
        const d = (i.requesterEmployee as { department?: { id: string; name: string } | null } | null)?.department;
        return d ? [[d.id, d.name] as const] : [];
      }),
    ),
  ];
  const current = clampPage(page, size, filtered.length);
  const shown = filtered.slice((current - 1) * size, current * size);
  const open = openId ? (source.find((i) => i.id === openId) ?? all.find((i) => i.id === openId) ?? inbox.find((i) => i.id === openId)) : undefined;
  const setFilter = (patch: Partial<RequestFilters>) => {
    setFilters((f) => ({ ...f, ...patch }));
    setPage(1);
  };
  const decide = async (i: ApprovalRequest, decision: "approve" | "reject", note: string | undefined): Promise<boolean> => {
    setPending((n) => n + 1);
    try {
      await decideRequest(i.id, decision, note?.trim() || undefined);
      await refreshApprovals(qc, org);
      return true;
    } catch (e) {
      toast.error(errorMessage(e, "Couldn't record the decision."));
      return false;
    } finally {
      setPending((n) => n - 1);
    }
  };
  const rejectFromMenu = (i: ApprovalRequest) =>
    void rejectWithNote(
      () => askNote({ title: "Reject request", label: "Rejection note (optional)", confirmLabel: "Reject", destructive: true }),
      (note) => decide(i, "reject", note),
    );
  const empty = source.length === 0;
  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-wrap items-center gap-2" data-testid="approval-filters">
        <div className="w-64">
          <Input
            aria-label="Search requests"
            placeholder="Search ID, employee, title…"
            value={filters.search}
            onChange={(e) => setFilter({ search: e.target.value })}
          />
        </div>
        <select aria-label="Entity type" className={selectClass} value={filters.entityType} onChange={(e) => setFilter({ entityType: e.target.value })}>
          <option value="">All Entity Types</option>
          {types.map(([k, l]) => (
            <option key={k} value={k}>
              {l}
            </option>
          ))}
        </select>
        {staff && (
          <select aria-label="Department" className={selectClass} value={filters.departmentId} onChange={(e) => setFilter({ departmentId: e.target.value })}>
            <option value="">All Departments</option>
            {departments.map(([id, name]) => (
              <option key={id} value={id}>
                {name}
              </option>
            ))}
          </select>
        )}
        <select aria-label="Status" className={selectClass} value={filters.status} onChange={(e) => setFilter({ status: e.target.value })}>
          {STATUSES.map(([v, l]) => (
            <option key={v} value={v}>
              {l}
            </option>
          ))}
        </select>
        <select aria-label="Date Range" className={selectClass} value={filters.days} onChange={(e) => setFilter({ days: Number(e.target.value) })}>
          {RANGES.map(([v, l]) => (
            <option key={v} value={v}>
              {l}
            </option>
          ))}
        </select>
        <Button variant="ghost" aria-expanded={more} onClick={() => setMore(!more)}>
          More Filters
        </Button>
        {more && (
          <select aria-label="Step" className={selectClass} value={filters.step} onChange={(e) => setFilter({ step: e.target.value as StepFilter })}>
            {STEP_FILTERS.map(([v, l]) => (
              <option key={v} value={v}>
                {l}
              </option>
            ))}
          </select>
        )}
      </div>
      <div className="flex min-h-0 gap-3">
        <div className="min-w-0 flex-1 overflow-x-auto">
          {filtered.length === 0 ? (
            tab === "inbox" && empty ? (
              <div className="py-10 text-center">
                <p className="font-medium">Inbox zero</p>
                <p className="text-sm text-text-muted">Nothing is waiting for your approval.</p>
              </div>
            ) : (
              <div className="py-10 text-center">
                <p className="font-medium">No requests</p>
                <p className="text-sm text-text-muted">{empty ? "Approval requests show up here." : "No requests match the current filters."}</p>
              </div>
            )
          ) : (
            <table className={`w-full text-sm ${TABLE_GAPS}`} data-testid="approval-table">
              <thead>
                <tr className="border-b border-border text-left text-text-muted">
                  {["Request ID", "Title", "Entity Type", "Employee", "Current Step", "Submitted On", "Due Date", "Status", "Actions"].map((h) => (
                    <th key={h} className="py-2 font-medium first:pl-2">
                      {h}
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody>
                {shown.map((i) => {
                  const ref = approvalRef(i, thisYear);
                  const due = dueInfo(i, now);
                  const decidable = inboxIds.has(i.id) && i.status === "pending";
                  return (
                    <tr
                      key={i.id}
                      className={`border-b border-border ${openId === i.id ? "bg-primary-subtle/40" : ""}`}
                      data-testid="approval-row"
                      data-id={i.id}
                    >
                      <td className="whitespace-nowrap py-2 pl-2">
                        <button type="button" className="font-medium hover:underline" onClick={() => setOpenId(i.id)}>
                          {ref}
                        </button>
                      </td>
                      <td>
                        {requestTitle(i)}
                        <div className="text-xs text-text-muted">{i.workflow?.name ?? ""}</div>
                      </td>
                      <td>{entityLabel(i.entityType)}</td>
                      <td>{requesterName(i)}</td>
                      <td>{i.status === "pending" ? currentStepText(i) : "—"}</td>
                      <td className="whitespace-nowrap">{formatDate(i.createdAt)}</td>
                      <td>
                        <span className="whitespace-nowrap">{formatDate(due.due)}</span>
                        {due.note ? <div className={`text-xs ${due.overdue ? "text-warning-text" : "text-text-muted"}`}>{due.note}</div> : null}
                      </td>
                      <td>
                        <StatusBadge status={i.status} />
                      </td>
                      <td className="text-right">
                        <RowMenu
                          label={`Actions for ${ref}`}
                          items={[
                            { label: "View details", onSelect: () => setOpenId(i.id) },
                            ...(decidable
                              ? [
                                  { label: "Approve", disabled: pending > 0, onSelect: () => void decide(i, "approve", undefined) },
                                  { label: "Reject", disabled: pending > 0, onSelect: () => rejectFromMenu(i) },
                                ]
                              : []),
                          ]}
                        />
                      </td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
          )}
          {filtered.length > 0 && (
            <div className="mt-3">
              <Pager
                page={current}
                size={size}
                sizes={PAGE_SIZES}
                total={filtered.length}
                countText={showingText(current, size, filtered.length)}
                buttons={pageButtons(Math.ceil(filtered.length / size))}
                sizeLabel={(s) => `${s} / page`}
                onPage={setPage}
                onSize={(s) => {
                  setSize(s);
                  setPage(1);
                }}
              />
            </div>
          )}
        </div>
        {open && (
          <ApprovalPanel
            key={open.id}
            request={open}
            decidable={inboxIds.has(open.id) && open.status === "pending"}
            busy={pending > 0}
            onDecide={(d, note) => decide(open, d, note)}
            onClose={() => setOpenId(null)}
          />
        )}
      </div>
    </div>
  );
}

function Approvals() {
  const inbox = useInbox();
  const register = useRegister();
  const [tab, setTab] = useState<TabKey>("inbox");
  if (inbox.isPending || register.isPending) return <Spinner />;
  if (inbox.isError) return <HrError error={inbox.error} onRetry={() => void inbox.refetch()} />;
  if (register.isError) return <HrError error={register.error} onRetry={() => void register.refetch()} />;
  const c = approvalCards(inbox.data, register.data, new Date());
  const tabs: Array<[TabKey, string]> = [
    ["inbox", `My Inbox (${inbox.data.length})`],
    ["all", "All Requests"],
    ["workflows", "Workflow Definitions"],
  ];
  return (
    <div className="flex flex-col gap-4" data-testid="approvals">
      <header>
        <h1 className="text-xl font-semibold">Approvals</h1>
        <p className="text-sm text-text-secondary">Configure workflows and manage approvals across HR processes.</p>
      </header>
      <div className="grid grid-cols-2 gap-3 md:grid-cols-5">
        <StatCard label="My Pending" value={c.mine} testId="card-mine">
          <div className="text-xs text-text-muted">{c.mine ? "Needs your decision" : "Inbox zero"}</div>
        </StatCard>
        <StatCard label="Total Requests" value={c.total} testId="card-total">
          <div className="text-xs text-text-muted">{`+${c.thisWeek} this week`}</div>
        </StatCard>
        <StatCard label="Approved" value={c.approved} testId="card-approved">
          <div className="text-xs text-text-muted">{`${c.approvedPct}% of total`}</div>
        </StatCard>
        <StatCard label="Rejected" value={c.rejected} testId="card-rejected" />
        <StatCard label="In Progress" value={c.inProgress} testId="card-in-progress">
          <div className="text-xs text-text-muted">Past first step</div>
        </StatCard>
      </div>
      <div role="tablist" aria-label="Approval lists" className="flex flex-wrap gap-1 border-b border-border">
        {tabs.map(([k, label]) => (
          <button
            key={k}
            type="button"
            role="tab"
            aria-selected={tab === k}
            onClick={() => setTab(k)}
            className={`-mb-px border-b-2 px-3 py-2 text-sm ${tab === k ? "border-primary font-medium text-text" : "border-transparent text-text-secondary hover:text-text"}`}
          >
            {label}
          </button>
        ))}
      </div>
      {tab === "workflows" ? <Workflows requestTypes={register.data} /> : <Register key={tab} tab={tab} inbox={inbox.data} all={register.data} />}
    </div>
  );
}

/** The hub's `approvals` tab (it draws its own header). */
export default function ApprovalsTab() {
  const allowed = usePermission("hrms.approval.view");
  return allowed ? (
    <Approvals />
  ) : (
    <HrNoAccess title="You don't have access to approvals" text="Approval workflows require the hrms.approval.view permission." />
  );
}

/** The `approvals` page. */
export function ApprovalsPage() {
  return (
    <div data-testid="page" data-view="approvals" className="h-full overflow-auto p-6">
      <ApprovalsTab />
    </div>
  );
}
