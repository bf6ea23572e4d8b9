// The full-screen employee grid: the four figures, filters and sort, ten cards a page with the
// drafts after the employees, and each card's menu.
import { useMemo, useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import * as Menu from "@radix-ui/react-dropdown-menu";
import { MoreVertical } from "lucide-react";
import { queryKeys } from "@/api/query";
import { getDisplayTimeZone } from "@/api/timezone";
import { getUsers } from "@/api/users";
import { usePermission } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { Input } from "@/ui/input";
import { Spinner } from "@/ui/misc";
import { Pager } from "@/ui/pager";
import { refreshAfter, updateEmployee } from "../kit/api";
import { draftEmployees } from "../kit/drafts";
import { clampPage, pageButtons, showingText } from "../kit/lists";
import type { DraftEmployee, Employee } from "../kit/types";
import { EmployeePhoto, HrError, StatCard, StatusBadge } from "../kit/ui";
import { cardMenu, STATUS_FAILED, statusBody, type CardAction } from "./card-menu";
import { EmployeeFormDialog } from "./EmployeeForm";
import {
  cardFace,
  designationChoices,
  GRID_PAGE_SIZE,
  gridCards,
  gridFigures,
  JOINED_CHOICES,
  NO_FILTERS,
  SORT_CHOICES,
  STATUS_CHOICES,
  type GridCard,
  type GridFilters,
} from "./grid";
import { InviteDialog } from "./InviteDialog";
import { useEmployees, useMembersWithUsers } from "./queries";

type Open = { mode: "edit"; employee: Employee } | { mode: "draft"; draft: DraftEmployee } | { mode: "invite"; employee: Employee };

const SELECT = "h-9 rounded-md border border-border bg-background px-2 text-sm text-text";

export default function EmployeesPage() {
  const org = useMainStore((s) => s.organisationId);
  const setView = useMainStore((s) => s.setActiveView);
  const qc = useQueryClient();
  const rights = { edit: usePermission("hrms.employee.edit"), delete: usePermission("hrms.employee.delete") };
  const all = useEmployees({});
  const { members, users: memberUsers } = useMembersWithUsers();
  const [filters, setFilters] = useState<GridFilters>(NO_FILTERS);
  const [page, setPage] = useState(1);
  const [open, setOpen] = useState<Open | null>(null);
  const employees = useMemo(() => all.data ?? [], [all.data]);
  const drafts = useMemo(
    () => (all.data && members.data ? draftEmployees(members.data, memberUsers.data ?? [], all.data) : []),
    [all.data, members.data, memberUsers.data],
  );
  // The logins of records whose user is no longer a member are looked up too: one not found at all
  // is offered a new invitation.
  const strays = useMemo(() => {
    const known = new Set((members.data ?? []).map((m) => m.userId));
    return [...new Set(employees.map((e) => e.userId).filter((u): u is string => !!u && !known.has(u)))];
  }, [employees, members.data]);
  const strayUsers = useQuery({ queryKey: queryKeys.users(strays), queryFn: () => getUsers(strays), staleTime: 60_000, enabled: strays.length > 0 });
  const users = useMemo(() => new Map([...(memberUsers.data ?? []), ...(strayUsers.data ?? [])].map((u) => [u.id, u])), [memberUsers.data, strayUsers.data]);

  const zone = getDisplayTimeZone();
  const figures = useMemo(() => gridFigures(employees, drafts, new Date(), zone), [employees, drafts, zone]);
  const designations = useMemo(() => designationChoices(employees), [employees]);
  const cards = useMemo(() => gridCards(employees, drafts, filters, new Date(), zone), [employees, drafts, filters, zone]);
  const shown = clampPage(page, GRID_PAGE_SIZE, cards.length);
  const pageCards = cards.slice((shown - 1) * GRID_PAGE_SIZE, shown * GRID_PAGE_SIZE);
  const filter = (patch: Partial<GridFilters>) => {
    setFilters((f) => ({ ...f, ...patch }));
    setPage(1);
  };

  async function act(e: Employee, a: CardAction) {
    if (a.kind === "view") return setView("employee-detail", { employeeId: e.id });
    if (a.kind === "terminate") return setView("offboarding", { employeeId: e.id });
    if (a.kind === "edit") return setOpen({ mode: "edit", employee: e });
    if (a.kind === "invite") return setOpen({ mode: "invite", employee: e });
    const body = statusBody(a);
    if (!body) return;
    try {
      await updateEmployee(e.id, body);
      await refreshAfter(qc, "employee", org);
    } catch {
      toast.error(STATUS_FAILED);
    }
  }

  const failed = all.isError ? all : members.isError ? members : null;
  return (
    <div data-testid="page" data-view="employees" className="h-full overflow-auto p-6 text-text">
      <h1 className="mb-4 text-xl font-semibold">Employees</h1>
      <div className="mb-6 grid gap-3 sm:grid-cols-2 xl:grid-cols-4">
        <StatCard label="Total Employee" value={figures.total} testId="fig-total" />
        <StatCard label="Active" value={figures.active} testId="fig-active" />
        <StatCard label="InActive" value={figures.inactive} testId="fig-inactive" />
        <StatCard label="New Joiners" value={figures.newJoiners} testId="fig-joiners" />
      </div>
      <section className="rounded-lg border border-border bg-surface p-4">
        <div className="mb-4 flex flex-wrap items-center gap-2">
          <h2 className="mr-auto text-base font-semibold">Employees Grid</h2>
          <div className="w-56">
            <Input aria-label="Search by name" placeholder="Search by name" value={filters.search} onChange={(ev) => filter({ search: ev.target.value })} />
          </div>
          <select aria-label="Status" className={SELECT} value={filters.status} onChange={(ev) => filter({ status: ev.target.value as GridFilters["status"] })}>
            {STATUS_CHOICES.map(([v, l]) => (
              <option key={v} value={v}>
                {l}
              </option>
            ))}
          </select>
          <select aria-label="Designation" className={SELECT} value={filters.designation} onChange={(ev) => filter({ designation: ev.target.value })}>
            <option value="">All designations</option>
            {designations.map((d) => (
              <option key={d} value={d}>
                {d}
              </option>
            ))}
          </select>
          <label className="flex items-center gap-1 text-sm">
            Joined :
            <select
              aria-label="Joined"
              className={SELECT}
              value={filters.joined}
              onChange={(ev) => filter({ joined: Number(ev.target.value) as GridFilters["joined"] })}
            >
              {JOINED_CHOICES.map(([v, l]) => (
                <option key={v} value={v}>
                  {l}
                </option>
              ))}
            </select>
          </label>
          <label className="flex items-center gap-1 text-sm">
            Sort :
            <select aria-label="Sort" className={SELECT} value={filters.sort} onChange={(ev) => filter({ sort: ev.target.value as GridFilters["sort"] })}>
              {SORT_CHOICES.map(([v, l]) => (
                <option key={v} value={v}>
                  {l}
                </option>
              ))}
            </select>
          </label>
        </div>
        {failed ? (
          <HrError error={failed.error} onRetry={() => void failed.refetch()} />
        ) : all.isPending ? (
          <Spinner />
        ) : (
          <>
            {pageCards.length ? (
              <div className="grid gap-3 sm:grid-cols-2 xl:grid-cols-3 2xl:grid-cols-5" data-testid="employee-grid">
                {pageCards.map((c) => (
                  <Card
                    key={c.kind === "draft" ? `d-${c.draft.id}` : c.employee.id}
                    card={c}
                    actions={c.kind === "employee" ? cardMenu(c.employee, users, rights) : null}
                    onAction={(a) => c.kind === "employee" && void act(c.employee, a)}
                    onComplete={() => c.kind === "draft" && setOpen({ mode: "draft", draft: c.draft })}
                  />
                ))}
              </div>
            ) : (
              <p className="py-8 text-center text-sm text-text-muted">No employees match the selected filters.</p>
            )}
            <div className="mt-4">
              <Pager
                page={shown}
                size={GRID_PAGE_SIZE}
                sizes={[GRID_PAGE_SIZE]}
                total={cards.length}
                countText={showingText(shown, GRID_PAGE_SIZE, cards.length)}
                buttons={pageButtons(Math.ceil(cards.length / GRID_PAGE_SIZE))}
                onPage={setPage}
                onSize={() => undefined}
              />
            </div>
          </>
        )}
      </section>
      {open?.mode === "invite" ? <InviteDialog employee={open.employee} onClose={() => setOpen(null)} /> : null}
      {open && open.mode !== "invite" ? (
        <EmployeeFormDialog
          mode={open.mode}
          employee={open.mode === "edit" ? open.employee : null}
          draft={open.mode === "draft" ? open.draft : null}
          drafts={drafts}
          onClose={() => setOpen(null)}
        />
      ) : null}
    </div>
  );
}

const ITEM = "cursor-pointer rounded px-2 py-1.5 outline-none data-[highlighted]:bg-surface-elevated";

function Card({
  card,
  actions,
  onAction,
  onComplete,
}: {
  card: GridCard;
  actions: CardAction[] | null;
  onAction: (a: CardAction) => void;
  onComplete: () => void;
}) {
  const face = cardFace(card);
  const who = card.kind === "draft" ? card.draft : card.employee;
  return (
    <article data-testid="employee-card" data-kind={card.kind} className="flex flex-col gap-3 rounded-lg border border-border bg-background p-4">
      <div className="flex items-start gap-3">
        <EmployeePhoto name={face.name} fileId={who.avatarFileId} size={44} />
        <div className="min-w-0 flex-1">
          <div className="truncate font-medium" data-testid="card-name">
            {face.name}
          </div>
          <div className="truncate text-xs text-text-muted">{face.title}</div>
        </div>
        <Menu.Root modal={false}>
          <Menu.Trigger aria-label={`Actions for ${face.name}`} className="rounded p-1 text-text-muted hover:bg-surface-elevated">
            <MoreVertical size={16} />
          </Menu.Trigger>
          <Menu.Portal>
            <Menu.Content align="end" className="z-50 min-w-40 rounded-lg border border-border bg-surface p-1 text-sm text-text shadow-lg">
              {actions ? (
                actions.map((a) => (
                  <Menu.Item key={a.kind} className={ITEM} onSelect={() => onAction(a)}>
                    {a.label}
                  </Menu.Item>
                ))
              ) : (
                <Menu.Item className={ITEM} onSelect={onComplete}>
                  Complete profile
                </Menu.Item>
              )}
            </Menu.Content>
          </Menu.Portal>
        </Menu.Root>
      </div>
      <dl className="grid grid-cols-2 gap-2 text-xs">
        <div>
          <dt className="text-text-muted">Department</dt>
          <dd className="truncate">{face.department}</dd>
        </div>
        <div>
          <dt className="text-text-muted">Employee No</dt>
          <dd className="truncate">{face.employeeNo}</dd>
        </div>
      </dl>
      <div>
        <StatusBadge status={face.tone} label={face.status} />
      </div>
    </article>
  );
}
