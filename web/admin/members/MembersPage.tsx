// The member directory: counters, tabs, filters, list or cards with the shared pager, and the
// detail beside the list on wide windows (a dialog on narrow ones).
import { useEffect, useMemo, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { LayoutGrid, List, UserPlus } from "lucide-react";
import { queryKeys } from "@/api/query";
import { getDisplayTimeZone } from "@/api/timezone";
import { useMainStore } from "@/store/main";
import { useMemberContext } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { Avatar, SkeletonRows } from "@/ui/misc";
import { Pager } from "@/ui/pager";
import { ErrorPanel } from "@/ui/status";
import { TABLE_GAPS } from "@/ui/table";
import { entriesLine, LIST_PAGE_SIZES, listPageButtons } from "../list-pages";
import { useCurrentOrganisation } from "../Organisation";
import { useDirectorySources } from "./api";
import {
  assetTypesOf,
  buildDirectory,
  counters,
  departmentsOf,
  filterDirectory,
  NO_FILTERS,
  STATUS_LABELS,
  TABS,
  tabCounts,
  type DirectoryFilters,
} from "./directory";
import { MemberDetail, RowMenu } from "./MemberDetail";
import { InviteDialog } from "./dialogs";
import { dateText, StatusPill } from "./parts";

const SELECT = "h-9 rounded-md border border-border bg-background px-2 text-sm";
const WIDE = 1536;
function useWide(): boolean {
  const [wide, setWide] = useState(() => window.innerWidth >= WIDE);
  useEffect(() => {
    const on = () => setWide(window.innerWidth >= WIDE);
    window.addEventListener("resize", on);
    return () => window.removeEventListener("resize", on);
  }, []);
  return wide;
}

export default function MembersPage() {
  const org = useMainStore((s) => s.organisationId) ?? "";
  const orgName = useCurrentOrganisation()?.name;
  const ctx = useMemberContext();
  const rights = { manage: !!ctx?.can("admin.user.manage"), assignAssets: !!ctx?.can("admin.asset.assign") };
  const me = useQuery<{ id?: string } | null>({ queryKey: queryKeys.me, enabled: false }).data?.id ?? null;
  const src = useDirectorySources(org);
  const rows = useMemo(
    () =>
      buildDirectory(
        {
          memberships: src.memberships,
          users: src.users,
          roles: src.roles,
          invitations: src.invitations,
          employees: src.employees,
          assets: src.assets,
          leave: src.leave,
        },
        { selfUserId: me, now: new Date(), zone: getDisplayTimeZone() },
      ),
    [src.memberships, src.users, src.roles, src.invitations, src.employees, src.assets, src.leave, me],
  );
  const [filters, setFilters] = useState<DirectoryFilters>(NO_FILTERS);
  const [layout, setLayout] = useState<"list" | "grid">("list");
  const [page, setPage] = useState(1);
  const [size, setSize] = useState(10);
  const [openKey, setOpenKey] = useState<string | null>(null);
  const [invite, setInvite] = useState<"member" | "external" | null>(null);
  const wide = useWide();

  const shown = useMemo(() => filterDirectory(rows, filters), [rows, filters]);
  const counts = useMemo(() => tabCounts(rows), [rows]);
  const figures = useMemo(() => counters(rows), [rows]);
  const departments = useMemo(() => departmentsOf(rows), [rows]);
  const assetTypes = useMemo(() => assetTypesOf(src.assets), [src.assets]);
  const last = Math.max(1, Math.ceil(shown.length / size));
  const current = Math.min(page, last);
  const pageRows = shown.slice((current - 1) * size, current * size);
  const open = rows.find((r) => r.key === openKey) ?? null;
  const set = (patch: Partial<DirectoryFilters>) => {
    setFilters((f) => ({ ...f, ...patch }));
    setPage(1);
  };
  const detail = open ? <MemberDetail row={open} roles={src.roles} rights={rights} onClose={() => setOpenKey(null)} /> : null;

  return (
    <div className="flex h-full overflow-hidden" data-testid="members-page">
      <div className="flex min-w-0 flex-1 flex-col gap-4 overflow-auto p-6">
        <div className="flex flex-wrap items-start justify-between gap-2">
          <div>
            <h1 className="text-2xl font-semibold">Users</h1>
            <p className="text-sm text-text-muted">Manage members of {orgName || "this organisation"}, their access and invitations.</p>
          </div>
          {rights.manage ? (
            <div className="flex gap-2">
              <Button variant="secondary" onClick={() => setInvite("external")}>
                Invite external
              </Button>
              <Button onClick={() => setInvite("member")}>
                <UserPlus size={14} /> Invite member
              </Button>
            </div>
          ) : null}
        </div>
        <div className="grid grid-cols-2 gap-3 lg:grid-cols-5">
          {(
            [
              ["Total Users", figures.total],
              ["Active", figures.active],
              ["On Leave", figures.onLeave],
              ["New Joiners (30d)", figures.recent],
              ["Pending Invites", figures.pendingInvites],
            ] as const
          ).map(([label, n]) => (
            <div key={label} className="flex flex-col gap-1 rounded-lg border border-border bg-surface p-4">
              <span className="text-sm text-text-muted">{label}</span>
              <span className="text-2xl font-semibold">{n}</span>
            </div>
          ))}
        </div>
        <div role="tablist" aria-label="Member tabs" className="flex flex-wrap gap-1 border-b border-border">
          {TABS.map((t) => (
            <button
              key={t.id}
              type="button"
              role="tab"
              aria-selected={filters.tab === t.id}
              onClick={() => set({ tab: t.id })}
              className={`-mb-px border-b-2 px-3 py-2 text-sm ${filters.tab === t.id ? "border-primary font-medium text-primary" : "border-transparent text-text-secondary hover:text-text"}`}
            >
              {t.label} <span className="text-text-muted">{counts[t.id]}</span>
            </button>
          ))}
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <select aria-label="Department" className={SELECT} value={filters.department} onChange={(e) => set({ department: e.target.value })}>
            <option value="">All departments</option>
            {departments.map((d) => (
              <option key={d}>{d}</option>
            ))}
          </select>
          <select aria-label="Role" className={SELECT} value={filters.roleId} onChange={(e) => set({ roleId: e.target.value })}>
            <option value="">All roles</option>
            {src.roles.map((r) => (
              <option key={r.id} value={r.id}>
                {r.name.replace(/_/g, " ")}
              </option>
            ))}
          </select>
          <select aria-label="Status" className={SELECT} value={filters.status} onChange={(e) => set({ status: e.target.value })}>
            <option value="">All statuses</option>
            {(["active", "inactive", "on_leave", "terminated", "invited"] as const).map((s) => (
              <option key={s} value={s}>
                {STATUS_LABELS[s]}
              </option>
            ))}
          </select>
          <select aria-label="Asset type" className={SELECT} value={filters.assetType} onChange={(e) => set({ assetType: e.target.value })}>
            <option value="">All asset types</option>
            {assetTypes.map((t) => (
              <option key={t}>{t}</option>
            ))}
          </select>
          <Button variant="ghost" size="sm" onClick={() => set(NO_FILTERS)}>
            Clear
          </Button>
          <div className="ml-auto flex gap-1">
            <Button size="sm" variant={layout === "list" ? "default" : "ghost"} aria-label="List view" onClick={() => setLayout("list")}>
              <List size={14} />
            </Button>
            <Button size="sm" variant={layout === "grid" ? "default" : "ghost"} aria-label="Grid view" onClick={() => setLayout("grid")}>
              <LayoutGrid size={14} />
            </Button>
          </div>
        </div>
        {src.loading ? (
          <SkeletonRows rows={6} />
        ) : src.members.isError ? (
          <ErrorPanel message="Couldn't load members." onRetry={() => void src.members.refetch()} />
        ) : !shown.length ? (
          <div className="py-10 text-center">
            <p className="font-medium">No members found</p>
            <p className="text-sm text-text-muted">Try changing your filters or invite someone to this organisation.</p>
          </div>
        ) : layout === "list" ? (
          <div className="overflow-x-auto">
            <table className={`w-full text-left text-sm ${TABLE_GAPS}`} data-testid="members-table">
              <thead className="text-text-muted">
                <tr>
                  <th className="w-6">
                    <input type="checkbox" aria-label="Select all" />
                  </th>
                  <th>#</th>
                  <th>User</th>
                  <th>Department</th>
                  <th>Designation</th>
                  <th>Role</th>
                  <th>Assets</th>
                  <th>Status</th>
                  <th>Joined</th>
                  <th>Actions</th>
                </tr>
              </thead>
              <tbody>
                {pageRows.map((r, i) => (
                  <tr
                    key={r.key}
                    className="cursor-pointer border-t border-border hover:bg-surface-elevated"
                    onClick={() => setOpenKey(r.key)}
                    data-testid="member-row"
                  >
                    <td className="py-2" onClick={(e) => e.stopPropagation()}>
                      <input type="checkbox" aria-label={`Select ${r.name}`} />
                    </td>
                    <td>{(current - 1) * size + i + 1}</td>
                    <td>
                      <div className="flex items-center gap-2">
                        <Avatar name={r.name} size={28} />
                        <div className="min-w-0">
                          <div className="truncate font-medium">{r.name}</div>
                          <div className="truncate text-xs text-text-muted">{r.email}</div>
                        </div>
                      </div>
                    </td>
                    <td>{r.department ?? "—"}</td>
                    <td>{r.designation ?? "—"}</td>
                    <td>
                      <span className={r.external ? "rounded bg-violet-500/15 px-1.5 py-0.5 text-violet-700 dark:text-violet-300" : ""}>{r.roleName}</span>
                    </td>
                    <td title={r.assets.map((a) => a.name).join(", ")}>{r.assets.length}</td>
                    <td>
                      <StatusPill row={r} />
                    </td>
                    <td className="whitespace-nowrap">{dateText(r.joined)}</td>
                    <td onClick={(e) => e.stopPropagation()}>
                      <RowMenu row={r} rights={rights} onView={() => setOpenKey(r.key)} />
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
        ) : (
          <div className="grid grid-cols-1 gap-3 sm:grid-cols-2 xl:grid-cols-3">
            {pageRows.map((r) => (
              <button
                key={r.key}
                type="button"
                onClick={() => setOpenKey(r.key)}
                className="flex flex-col items-start gap-2 rounded-lg border border-border bg-surface p-4 text-left hover:bg-surface-elevated"
                data-testid="member-card"
              >
                <div className="flex w-full items-center justify-between">
                  <Avatar name={r.name} size={36} />
                  <StatusPill row={r} />
                </div>
                <span className="font-medium">{r.name}</span>
                <span className="text-sm text-text-muted">{r.designation ?? r.roleName}</span>
                <span className="text-xs text-text-muted">
                  {r.department ?? "—"} · {r.roleName}
                </span>
                <span className="text-xs text-text-muted">{r.kind === "invite" ? "Invitation pending" : `Joined ${dateText(r.joined)}`}</span>
              </button>
            ))}
          </div>
        )}
        {shown.length ? (
          <Pager
            page={current}
            size={size}
            sizes={LIST_PAGE_SIZES}
            total={shown.length}
            countText={entriesLine(current, size, shown.length)}
            buttons={listPageButtons(shown.length, size)}
            onPage={setPage}
            onSize={(s) => {
              setSize(s);
              setPage(1);
            }}
          />
        ) : null}
      </div>
      {wide ? (
        <aside className="flex w-96 shrink-0 flex-col overflow-auto border-l border-border bg-surface p-4" data-testid="member-panel">
          {detail ?? (
            <div className="m-auto text-center">
              <p className="font-medium">Select a member</p>
              <p className="text-sm text-text-muted">Pick someone from the list to see their profile, access and quick actions.</p>
            </div>
          )}
        </aside>
      ) : (
        <Dialog open={!!open} onOpenChange={(o) => !o && setOpenKey(null)} title="Member details" className="w-[min(94vw,40rem)]">
          <div className="max-h-[75vh] overflow-auto">{detail}</div>
        </Dialog>
      )}
      {invite ? <InviteDialog mode={invite} roles={src.roles} orgName={orgName ?? "this organisation"} onClose={() => setInvite(null)} /> : null}
    </div>
  );
}
