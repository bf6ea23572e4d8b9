// Business travel (the page `travel` and the hub's tab): cards with quarter trends, the tabs, filters on
// the organisation's day, the requests table with selection, bulk review, row menus and pager, the side
// panel with the status actions, and the overview and report panels.
import { useMemo, useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { dayIn, getDisplayTimeZone } from "@/api/timezone";
import { usePermission } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { Bars } from "@/ui/charts/Bars";
import { Ring } from "@/ui/charts/Ring";
import { formatDate } from "@/ui/dates";
import { EmptyState, Spinner } from "@/ui/misc";
import { Pager } from "@/ui/pager";
import { clampPage, PAGE_SIZES, pageButtons, runBulk, showingText } from "../kit/lists";
import { formatCompactMoney } from "../kit/money";
import { useOrg } from "../kit/time-api";
import {
  ActionAlert,
  FilterSelect,
  HrError,
  NoAccess,
  RowMenu,
  SearchBox,
  SectionTabs,
  SidePanel,
  StatusBadge,
  TrendCard,
  useActionError,
  useMyEmployee,
} from "../kit/ui";
import { getTravelRequests, refreshTravel, reviewTravelRequest, settleTravelRequest, transitionTravelRequest, travelKeys } from "./api";
import { BookDialog, RequestDialog } from "./TravelDialogs";
import {
  ACTION_LABEL,
  bulkTargets,
  expenseCategories,
  filterTrips,
  guessCategory,
  NO_TRIP_FILTER,
  rupees,
  settledLine,
  spendByDepartment,
  STATUSES,
  statusText,
  tabTrips,
  timeline,
  traveller,
  tripActions,
  tripCards,
  tripDays,
  tripRef,
  upcomingTrips,
  type Trip,
  type TripAction,
  type TripFilter,
  type TripTab,
} from "./rules";

export default function TravelView() {
  const view = usePermission("hrms.travel.view");
  if (!view) return <NoAccess heading="You don't have access to travel" body="Travel requests require the hrms.travel.view permission." />;
  return <Travel />;
}

function Travel() {
  const org = useOrg();
  const qc = useQueryClient();
  const { error, setError, run } = useActionError(() => refreshTravel(qc));
  const manage = usePermission("hrms.travel.manage");
  const me = useMyEmployee();
  const trips = useQuery({ queryKey: travelKeys.list(org), queryFn: getTravelRequests });
  const [tab, setTab] = useState<TripTab>("all");
  const [f, setF] = useState<TripFilter>(NO_TRIP_FILTER);
  const [page, setPage] = useState(1);
  const [size, setSize] = useState(10);
  const [openId, setOpenId] = useState<string | null>(null);
  const [ticked, setTicked] = useState<Set<string>>(new Set());
  const [dialog, setDialog] = useState<null | { kind: "new" } | { kind: "book"; trip: Trip }>(null);
  const [busy, setBusy] = useState(false);
  const zone = getDisplayTimeZone();
  const today = dayIn(new Date(), zone);
  const thisYear = Number(today.slice(0, 4));
  const all = trips.data;
  const shown = useMemo(() => filterTrips(tabTrips(all ?? [], tab, me.data?.id ?? null), f, today, thisYear), [all, tab, me.data?.id, f, today, thisYear]);
  if (trips.isError) return <HrError error={trips.error} onRetry={() => void trips.refetch()} />;
  if (!all) return <Spinner />;
  const cards = tripCards(all, today, zone);
  const current = clampPage(page, size, shown.length);
  const rows = shown.slice((current - 1) * size, current * size);
  const open = all.find((t) => t.id === openId) ?? null;
  const set = (patch: Partial<TripFilter>) => {
    setF({ ...f, ...patch });
    setPage(1);
  };
  const act = (t: Trip, a: TripAction) => {
    if (a === "book") return setDialog({ kind: "book", trip: t });
    const call = {
      approve: () => reviewTravelRequest(t.id, "approved"),
      reject: () => reviewTravelRequest(t.id, "rejected"),
      start: () => transitionTravelRequest(t.id, "in_progress"),
      complete: () => transitionTravelRequest(t.id, "completed"),
      settle: () => settleTravelRequest(t.id),
      cancel: () => transitionTravelRequest(t.id, "cancelled"),
    }[a];
    void run(call, "Couldn't update the request.");
  };
  const pendingTicked = bulkTargets(all, ticked);
  // One by one; a failed request stays ticked and is reported with the service's words.
  const bulk = async (action: "approved" | "rejected") => {
    setBusy(true);
    setError("");
    const r = await runBulk(pendingTicked, (id) => reviewTravelRequest(id, action), "Couldn't update the request.");
    setTicked(new Set(r.failed.map((x) => x.id)));
    if (r.failed.length)
      setError(r.failed.map((x) => `${tripRef(all.find((t) => t.id === x.id) ?? { id: x.id, createdAt: "" }, thisYear)}: ${x.message}`).join("\n"));
    setBusy(false);
    void refreshTravel(qc);
  };
  const toggle = (id: string) => {
    const next = new Set(ticked);
    if (next.has(id)) next.delete(id);
    else next.add(id);
    setTicked(next);
  };
  const departments = [...new Set(all.map((t) => t.employee?.department?.name).filter((d): d is string => !!d))].sort();

  return (
    <div className="space-y-4 text-text" data-testid="travel">
      <div className="flex flex-wrap items-center gap-2">
        <div className="flex-1">
          <h2 className="text-lg font-semibold">Travel</h2>
          <p className="text-sm text-text-secondary">Manage business travel requests, approvals, bookings and settlements.</p>
        </div>
        <Button onClick={() => setDialog({ kind: "new" })}>New Travel Request</Button>
      </div>
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-5">
        {cards.map((c) => (
          <TrendCard key={c.label} label={c.label} value={c.value} trend={c.trend} testId={`card-${c.label.toLowerCase().replace(/\W+/g, "-")}`} />
        ))}
      </div>
      <ActionAlert text={error} />
      <SectionTabs
        label="Travel lists"
        value={tab}
        onChange={(t) => {
          setTab(t);
          setPage(1);
        }}
        tabs={[
          ["all", "All Requests"],
          ["pending", "Pending Approval"],
          ["mine", "My Requests"],
          ["progress", "In Progress"],
          ["settled", "Settled"],
          ["reports", "Reports"],
        ]}
      />
      {tab === "reports" ? (
        <Reports trips={all} />
      ) : (
        <>
          <div className="flex flex-wrap gap-2">
            <SearchBox label="Search requests" placeholder="Search requests..." value={f.search} onChange={(v) => set({ search: v })} />
            <FilterSelect
              label="Status"
              value={f.status}
              onChange={(v) => set({ status: v })}
              options={[["", "All Statuses"], ...STATUSES.map((s) => [s, statusText(s)] as const)]}
            />
            <FilterSelect
              label="Department"
              value={f.department}
              onChange={(v) => set({ department: v })}
              options={[["", "All Departments"], ...departments.map((d) => [d, d] as const)]}
            />
            <FilterSelect
              label="Date Range"
              value={f.range}
              onChange={(v) => set({ range: v as TripFilter["range"] })}
              options={[
                ["", "All Dates"],
                ["upcoming", "Upcoming"],
                ["next30", "Next 30 days"],
                ["past", "Past trips"],
              ]}
            />
          </div>
          {manage && pendingTicked.length > 0 && (
            <div className="flex items-center gap-2 rounded border border-border bg-surface px-3 py-2 text-sm" data-testid="bulk-bar">
              <span className="flex-1">{pendingTicked.length} pending selected</span>
              <Button size="sm" disabled={busy} onClick={() => void bulk("approved")}>
                Approve all
              </Button>
              <Button size="sm" variant="secondary" disabled={busy} onClick={() => void bulk("rejected")}>
                Reject all
              </Button>
            </div>
          )}
          <div className={`grid gap-4 ${open ? "xl:grid-cols-[1fr_26rem]" : ""}`}>
            <div className="min-w-0 space-y-2">
              {shown.length === 0 ? (
                <EmptyState title="No travel requests" description="Request a trip to get it approved, booked, and settled." />
              ) : (
                <div className="overflow-x-auto rounded-lg border border-border">
                  <table className="w-full text-sm" data-testid="travel-table">
                    <thead className="bg-surface-elevated text-left text-xs text-text-secondary">
                      <tr>
                        {["", "Request ID", "Employee", "Destination", "Purpose", "Travel Dates", "Est. Cost", "Advance", "Status", ""].map((h, i) => (
                          <th key={i} className="px-2 py-2 font-medium">
                            {h}
                          </th>
                        ))}
                      </tr>
                    </thead>
                    <tbody>
                      {rows.map((t) => {
                        const ref = tripRef(t, thisYear);
                        return (
                          <tr key={t.id} data-testid="trip-row" data-status={t.status} className="border-t border-border">
                            <td className="px-2 py-2">
                              {manage && <input type="checkbox" aria-label={`Select ${ref}`} checked={ticked.has(t.id)} onChange={() => toggle(t.id)} />}
                            </td>
                            <td className="whitespace-nowrap px-2 py-2 font-mono text-xs">
                              <button className="hover:underline" onClick={() => setOpenId(t.id)}>
                                {ref}
                              </button>
                            </td>
                            <td className="px-2 py-2">{traveller(t)}</td>
                            <td className="px-2 py-2">{t.destination}</td>
                            <td className="px-2 py-2">{t.purpose ?? "—"}</td>
                            <td className="px-2 py-2 whitespace-nowrap">
                              {formatDate(t.startDate)} → {formatDate(t.endDate)}
                            </td>
                            <td className="px-2 py-2 tabular-nums">{rupees(t.estimatedCost)}</td>
                            <td className="px-2 py-2 tabular-nums">{rupees(t.advanceAmount)}</td>
                            <td className="px-2 py-2">
                              <StatusBadge status={t.status} label={statusText(t.status)} />
                            </td>
                            <td className="px-2 py-2">
                              <RowMenu
                                label={`Actions for ${ref}`}
                                items={[
                                  { label: "View details", onSelect: () => setOpenId(t.id) },
                                  ...(manage
                                    ? tripActions(t.status).map((a) => ({
                                        label: a === "cancel" ? "Cancel request" : ACTION_LABEL[a],
                                        onSelect: () => act(t, a),
                                      }))
                                    : []),
                                ]}
                              />
                            </td>
                          </tr>
                        );
                      })}
                    </tbody>
                  </table>
                </div>
              )}
              <Pager
                page={current}
                size={size}
                sizes={PAGE_SIZES}
                total={shown.length}
                countText={showingText(current, size, shown.length)}
                buttons={pageButtons(Math.ceil(shown.length / size))}
                onPage={setPage}
                onSize={(s) => {
                  setSize(s);
                  setPage(1);
                }}
              />
            </div>
            {open && (
              <TripPanel
                key={open.id}
                trip={open}
                reference={tripRef(open, thisYear)}
                manage={manage}
                onAct={(a) => act(open, a)}
                onClose={() => setOpenId(null)}
              />
            )}
          </div>
          {tab === "all" && <Overview trips={all} today={today} manage={manage} thisYear={thisYear} onAct={act} />}
        </>
      )}
      {dialog?.kind === "new" && <RequestDialog onClose={() => setDialog(null)} onDone={() => void refreshTravel(qc)} />}
      {dialog?.kind === "book" && <BookDialog trip={dialog.trip} onClose={() => setDialog(null)} onDone={() => void refreshTravel(qc)} />}
    </div>
  );
}

function TripPanel({
  trip: t,
  reference,
  manage,
  onAct,
  onClose,
}: {
  trip: Trip;
  reference: string;
  manage: boolean;
  onAct(a: TripAction): void;
  onClose(): void;
}) {
  const [tab, setTab] = useState<"details" | "timeline" | "expenses" | "documents">("details");
  const actions = manage ? tripActions(t.status) : [];
  const rows: Array<[string, string]> = [
    ["Employee", `${traveller(t)}${t.employee?.department ? ` · ${t.employee.department.name}` : ""}`],
    ["Destination", t.destination],
    ["Purpose", t.purpose ?? "—"],
    ["Travel Dates", `${formatDate(t.startDate)} → ${formatDate(t.endDate)} (${tripDays(t.startDate, t.endDate)} days)`],
    ["Estimated Cost", rupees(t.estimatedCost)],
    ["Advance Amount", `${rupees(t.advanceAmount)}${t.advanceAmount > 0 && t.advanceStatus ? ` · ${t.advanceStatus}` : ""}`],
    ["Booking Reference", t.bookingRef ?? "—"],
    ["Manager", t.manager ? `${t.manager.firstName} ${t.manager.lastName}` : "—"],
    ["Remarks", t.reviewNote ?? "—"],
  ];
  return (
    <SidePanel testId="trip-panel" record={t.id}>
      <div className="flex items-center gap-2">
        <span className="font-mono text-xs">{reference}</span>
        <StatusBadge status={t.status} label={statusText(t.status)} />
        <span className="flex-1" />
        <Button size="sm" variant="ghost" aria-label="Close panel" onClick={onClose}>
          ✕
        </Button>
      </div>
      {t.settlement && (
        <p className="rounded bg-green-50 px-2 py-1 text-green-900 dark:bg-green-900/40 dark:text-green-100" data-testid="settled-line">
          {settledLine(t.settlement)}
        </p>
      )}
      {actions.length > 0 && (
        <section>
          <h4 className="mb-1 text-xs font-semibold uppercase text-text-muted">Update Status</h4>
          <div className="flex flex-wrap gap-2">
            {actions.map((a) => (
              <Button key={a} size="sm" variant={a === "cancel" || a === "reject" ? "secondary" : "default"} onClick={() => onAct(a)}>
                {ACTION_LABEL[a]}
              </Button>
            ))}
          </div>
        </section>
      )}
      <SectionTabs
        label="Trip sections"
        value={tab}
        onChange={setTab}
        tabs={[
          ["details", "details"],
          ["timeline", "timeline"],
          ["expenses", "expenses"],
          ["documents", "documents"],
        ]}
      />
      {tab === "details" && (
        <dl>
          {rows.map(([k, v]) => (
            <div key={k} className="grid grid-cols-[9rem_1fr] gap-2 py-0.5">
              <dt className="text-text-muted">{k}</dt>
              <dd>{v}</dd>
            </div>
          ))}
        </dl>
      )}
      {tab === "timeline" && (
        <ol className="space-y-1" data-testid="trip-timeline">
          {timeline(t, formatDate).map((s) => (
            <li key={s.label} className="flex justify-between gap-2">
              <span>{s.label}</span>
              <span className="text-xs text-text-muted">{s.at ? formatDate(s.at) : "Pending"}</span>
            </li>
          ))}
        </ol>
      )}
      {tab === "expenses" &&
        (t.expenses.length === 0 ? (
          <p className="text-text-muted">No expenses linked to this trip yet.</p>
        ) : (
          <ul className="space-y-1" data-testid="trip-expenses">
            {t.expenses.map((x) => (
              <li key={x.id} className="flex justify-between gap-2">
                <span>
                  {x.title}{" "}
                  <span className="text-xs text-text-muted">
                    · {guessCategory(x.title)} · {formatDate(x.expenseDate)}
                  </span>
                </span>
                <span className="tabular-nums">
                  {rupees(x.amount)} · {statusText(x.status)}
                </span>
              </li>
            ))}
          </ul>
        ))}
      {tab === "documents" && <p className="text-text-muted">No documents attached to this request.</p>}
    </SidePanel>
  );
}

function Overview({
  trips,
  today,
  manage,
  thisYear,
  onAct,
}: {
  trips: Trip[];
  today: string;
  manage: boolean;
  thisYear: number;
  onAct(t: Trip, a: TripAction): void;
}) {
  const soon = upcomingTrips(trips, today);
  const cats = expenseCategories(trips);
  const pending = trips.filter((t) => t.status === "submitted").slice(0, 5);
  const estimated = trips.reduce((a, t) => a + t.estimatedCost, 0);
  return (
    <div className="grid gap-4 lg:grid-cols-3">
      <section className="rounded-xl border border-border bg-surface p-4 text-sm">
        <h2 className="mb-2 font-semibold">Upcoming Trips (Next 7 Days)</h2>
        {soon.length === 0 ? (
          <p className="text-text-muted">No trips starting in the next 7 days.</p>
        ) : (
          <ul className="space-y-1">
            {soon.map((t) => (
              <li key={t.id}>
                {t.destination} · {traveller(t)} <span className="text-xs text-text-muted">{formatDate(t.startDate)}</span>
              </li>
            ))}
          </ul>
        )}
      </section>
      {/* The ring's centre is short money ("₹3.5L"); the legend gives the whole amounts. */}
      {cats.length ? (
        <Ring
          title="Travel Expense Summary"
          note="All time"
          values={cats}
          centre={formatCompactMoney(cats.reduce((a, [, v]) => a + v, 0))}
          centreLabel="Actual spend"
          legendValue={(v) => rupees(v)}
        />
      ) : (
        <Ring
          title="Travel Expense Summary"
          note="All time"
          values={[["Estimated", estimated]]}
          centre={formatCompactMoney(estimated)}
          centreLabel="Estimated Cost"
          legendValue={(v) => rupees(v)}
        />
      )}
      <section className="rounded-xl border border-border bg-surface p-4 text-sm">
        <h2 className="mb-2 font-semibold">Pending Approvals</h2>
        {pending.length === 0 ? (
          <p className="text-text-muted">No requests awaiting approval.</p>
        ) : (
          <ul className="space-y-1">
            {pending.map((t) => (
              <li key={t.id} className="flex items-center gap-2">
                <span className="flex-1">
                  {tripRef(t, thisYear)} · {t.destination}
                </span>
                {manage && (
                  <>
                    <Button size="sm" variant="ghost" onClick={() => onAct(t, "approve")}>
                      Approve
                    </Button>
                    <Button size="sm" variant="ghost" onClick={() => onAct(t, "reject")}>
                      Reject
                    </Button>
                  </>
                )}
              </li>
            ))}
          </ul>
        )}
      </section>
    </div>
  );
}

function Reports({ trips }: { trips: Trip[] }) {
  const deps = spendByDepartment(trips);
  const cats = expenseCategories(trips);
  return (
    <div className="grid gap-4 lg:grid-cols-3" data-testid="travel-reports">
      <section className="rounded-xl border border-border bg-surface p-4">
        <h2 className="mb-2 text-sm font-semibold">Requests by Status</h2>
        <Bars label="Requests by Status" rows={STATUSES.map((s) => ({ label: statusText(s), value: trips.filter((t) => t.status === s).length }))} />
      </section>
      <section className="rounded-xl border border-border bg-surface p-4 text-sm">
        <h2 className="mb-2 font-semibold">Estimated Spend by Department</h2>
        {deps.length === 0 ? (
          <p className="text-text-muted">No department data.</p>
        ) : (
          <ul className="space-y-1">
            {deps.map((d) => (
              <li key={d.name} className="flex justify-between">
                <span>
                  {d.name} · {d.trips} {d.trips === 1 ? "trip" : "trips"}
                </span>
                <span className="tabular-nums">{rupees(d.total)}</span>
              </li>
            ))}
          </ul>
        )}
      </section>
      {cats.length ? (
        <Ring
          title="Expense Categories"
          values={cats}
          centre={formatCompactMoney(cats.reduce((a, [, v]) => a + v, 0))}
          centreLabel="Claimed"
          legendValue={(v) => rupees(v)}
        />
      ) : (
        <section className="rounded-xl border border-border bg-surface p-4 text-sm text-text-muted">No expense claims linked to trips yet.</section>
      )}
    </div>
  );
}
