// Companies: the company database, 25 a page on the service, with its sorts and filters (any change
// returns to page 1), bulk moves and adding a company by hand. The previous page stays on screen
// while the next loads.
import { useEffect, useState } from "react";
import { errorToast, toast } from "@/store/toasts";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { Input } from "@/ui/input";
import { EmptyState, SkeletonRows } from "@/ui/misc";
import { TABLE_GAPS } from "@/ui/table";
import { send, useCompanies, useFacets, useGrowthAction } from "./api";
import { FitBadge, GrowthLink, Label, LoadFailed, Pager, SELECT, ToneBadge } from "./common";
import { DISCOVERY_COUNTRIES, DISCOVERY_INDUSTRIES } from "./discover";
import { handover } from "./nav";
import { SIGNALS, STAGE_ORDER, employeesText, relativeTime, signalLabel, stageLabel, stageTone } from "./vocab";

export const SORTS: Array<[string, string]> = [
  ["icpScore", "ICP Score"],
  ["growthScore", "Growth"],
  ["createdAt", "Discovered"],
  ["lastActivityAt", "Last activity"],
  ["name", "Name"],
  ["employeeCount", "Employees"],
];

interface Filters {
  q: string;
  stage: string;
  industry: string;
  country: string;
  signal: string;
  icpMin: string;
  employeeMin: string;
  employeeMax: string;
  qualified: string;
  reviewRequired: boolean;
}
const NONE: Filters = {
  q: "",
  stage: "",
  industry: "",
  country: "",
  signal: "",
  icpMin: "",
  employeeMin: "",
  employeeMax: "",
  qualified: "",
  reviewRequired: false,
};

export function CompaniesView() {
  const [filters, setFilters] = useState<Filters>(() => ({ ...NONE, icpMin: handover.peek("companies").icpMin ?? "" }));
  useEffect(() => handover.drop("companies"), []);
  const [sort, setSort] = useState("icpScore");
  const [order, setOrder] = useState<"desc" | "asc">("desc");
  const [page, setPage] = useState(1);
  const [selected, setSelected] = useState<Set<string>>(new Set());
  const [adding, setAdding] = useState(false);
  const setTab = useMainStore((s) => s.setGrowthTab);
  const facets = useFacets();
  const list = useCompanies({ ...filters, reviewRequired: filters.reviewRequired ? "true" : "", sort, order, page });
  const bulk = useGrowthAction(
    (b: { action: string; stage?: string }) => send("POST", "/companies/bulk", { ids: [...selected], ...b }),
    ["companies", "pipeline", "company"],
  );

  const change = (patch: Partial<Filters>) => {
    setFilters((f) => ({ ...f, ...patch }));
    setPage(1);
  };
  const runBulk = async (b: { action: string; stage?: string }) => {
    try {
      await bulk.mutateAsync(b);
      setSelected(new Set());
      toast.success("Bulk action applied");
    } catch (e) {
      errorToast(e);
    }
  };
  const data = list.data;
  const rows = data?.items ?? [];
  const industries = facets.data?.industries ?? DISCOVERY_INDUSTRIES;
  const countries = facets.data?.countries ?? DISCOVERY_COUNTRIES;
  const sel = (label: string, value: string, set: (v: string) => void, options: Array<[string, string]>, any = "Any") => (
    <label className="flex flex-col gap-1">
      <Label>{label}</Label>
      <select aria-label={label} className={SELECT} value={value} onChange={(e) => set(e.target.value)}>
        <option value="">{any}</option>
        {options.map(([v, l]) => (
          <option key={v} value={v}>
            {l}
          </option>
        ))}
      </select>
    </label>
  );

  return (
    <section className="flex flex-col gap-4 p-6">
      <header className="flex items-center justify-between">
        <h1 className="text-xl font-semibold">Companies</h1>
        <Button onClick={() => setAdding(true)}>Add company manually</Button>
      </header>
      <div className="flex flex-wrap items-end gap-3">
        <label className="flex flex-col gap-1">
          <Label>Search</Label>
          <Input aria-label="Search companies" className="w-48" value={filters.q} onChange={(e) => change({ q: e.target.value })} />
        </label>
        {sel(
          "Stage",
          filters.stage,
          (v) => change({ stage: v }),
          STAGE_ORDER.map((s) => [s, stageLabel(s)]),
        )}
        {sel(
          "Industry",
          filters.industry,
          (v) => change({ industry: v }),
          industries.map((s) => [s, s]),
        )}
        {sel(
          "Country",
          filters.country,
          (v) => change({ country: v }),
          countries.map((s) => [s, s]),
        )}
        {sel(
          "Buying signal",
          filters.signal,
          (v) => change({ signal: v }),
          Object.keys(SIGNALS).map((s) => [s, signalLabel(s)]),
        )}
        <label className="flex flex-col gap-1">
          <Label>ICP score ≥</Label>
          <Input aria-label="ICP score ≥" type="number" className="w-20" value={filters.icpMin} onChange={(e) => change({ icpMin: e.target.value })} />
        </label>
        <label className="flex flex-col gap-1">
          <Label>Employees from</Label>
          <Input
            aria-label="Employees from"
            type="number"
            className="w-20"
            value={filters.employeeMin}
            onChange={(e) => change({ employeeMin: e.target.value })}
          />
        </label>
        <label className="flex flex-col gap-1">
          <Label>Employees to</Label>
          <Input
            aria-label="Employees to"
            type="number"
            className="w-20"
            value={filters.employeeMax}
            onChange={(e) => change({ employeeMax: e.target.value })}
          />
        </label>
        {sel("Qualified", filters.qualified, (v) => change({ qualified: v }), [
          ["true", "Yes"],
          ["false", "No"],
        ])}
        <label className="flex h-9 items-center gap-1.5 text-sm">
          <input type="checkbox" checked={filters.reviewRequired} onChange={(e) => change({ reviewRequired: e.target.checked })} />
          Needs review
        </label>
        <label className="flex flex-col gap-1">
          <Label>Sort by</Label>
          <select
            aria-label="Sort by"
            className={SELECT}
            value={sort}
            onChange={(e) => {
              setSort(e.target.value);
              setOrder(e.target.value === "name" ? "asc" : "desc");
              setPage(1);
            }}
          >
            {SORTS.map(([v, l]) => (
              <option key={v} value={v}>
                {l}
              </option>
            ))}
          </select>
        </label>
        <Button
          size="sm"
          variant="secondary"
          aria-label={order === "desc" ? "Descending" : "Ascending"}
          onClick={() => {
            setOrder((o) => (o === "desc" ? "asc" : "desc"));
            setPage(1);
          }}
        >
          {order === "desc" ? "↓" : "↑"}
        </Button>
      </div>
      {selected.size ? (
        <div className="flex items-center gap-2 text-sm" aria-label="Bulk actions">
          <span>{selected.size} selected</span>
          <Button size="sm" disabled={bulk.isPending} onClick={() => void runBulk({ action: "stage", stage: "READY" })}>
            Mark Ready
          </Button>
          <Button size="sm" disabled={bulk.isPending} onClick={() => void runBulk({ action: "stage", stage: "CONTACTED" })}>
            Mark Contacted
          </Button>
          <Button size="sm" variant="secondary" disabled={bulk.isPending} onClick={() => void runBulk({ action: "disqualify" })}>
            Disqualify
          </Button>
        </div>
      ) : null}
      {list.isError && !data ? (
        <LoadFailed error={list.error} retry={() => void list.refetch()} />
      ) : !data ? (
        <SkeletonRows rows={6} />
      ) : rows.length === 0 ? (
        <EmptyState title="No companies match" description="Adjust filters or run a discovery campaign." />
      ) : (
        <>
          <div className="overflow-x-auto" aria-busy={list.isPlaceholderData}>
            <table className={`w-full text-left text-sm ${TABLE_GAPS}`} aria-label="Companies">
              <thead className="text-xs text-text-muted">
                <tr>
                  <th>
                    <input
                      type="checkbox"
                      aria-label="Select all"
                      checked={rows.every((r) => selected.has(r.id))}
                      onChange={(e) => setSelected(e.target.checked ? new Set(rows.map((r) => r.id)) : new Set())}
                    />
                  </th>
                  <th>Company</th>
                  <th>Fit</th>
                  <th>Stage</th>
                  <th>Industry</th>
                  <th>Location</th>
                  <th>Employees</th>
                  <th>Signals</th>
                  <th>Last activity</th>
                </tr>
              </thead>
              <tbody>
                {rows.map((c) => (
                  <tr key={c.id} className="border-t border-border">
                    <td className="py-2">
                      <input
                        type="checkbox"
                        aria-label={`Select ${c.name}`}
                        checked={selected.has(c.id)}
                        onChange={() =>
                          setSelected((s) => {
                            const n = new Set(s);
                            if (n.has(c.id)) n.delete(c.id);
                            else n.add(c.id);
                            return n;
                          })
                        }
                      />
                    </td>
                    <td className="min-w-40">
                      {/* Long scraped names wrap rather than run under the next cell. */}
                      <button
                        type="button"
                        className="block text-left font-medium text-primary [overflow-wrap:anywhere] hover:underline"
                        onClick={() => setTab(`company:${c.id}`)}
                      >
                        {c.name}
                      </button>
                      <GrowthLink href={c.website} className="block text-xs [overflow-wrap:anywhere]">
                        {c.domain ?? c.website}
                      </GrowthLink>
                    </td>
                    <td>
                      <FitBadge score={c.icpScore} />
                    </td>
                    <td>
                      <ToneBadge tone={stageTone(c.stage)}>{stageLabel(c.stage)}</ToneBadge>
                    </td>
                    <td>{c.industry}</td>
                    <td>{[c.city, c.country].filter(Boolean).join(", ")}</td>
                    <td>{employeesText(c)}</td>
                    <td>{c._count.signals}</td>
                    <td className="whitespace-nowrap text-xs text-text-muted">{relativeTime(c.lastActivityAt)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
          <div className="flex items-center justify-between text-sm text-text-muted">
            <span>{data.total} companies</span>
            <Pager page={page} totalPages={data.totalPages} onPage={setPage} busy={list.isPlaceholderData} />
          </div>
        </>
      )}
      <AddCompany open={adding} onClose={() => setAdding(false)} />
    </section>
  );
}

function AddCompany({ open, onClose }: { open: boolean; onClose: () => void }) {
  const [f, setF] = useState({ name: "", website: "", industry: "", country: "India" });
  const add = useGrowthAction((b: typeof f) => send("POST", "/companies", b), ["companies", "facets"]);
  const submit = async () => {
    try {
      await add.mutateAsync({ ...f, name: f.name.trim() });
      toast.success("Company added");
      setF({ name: "", website: "", industry: "", country: "India" });
      onClose();
    } catch (e) {
      errorToast(e);
    }
  };
  return (
    <Dialog open={open} onOpenChange={(o) => !o && onClose()} title="Add company manually">
      <form
        className="flex flex-col gap-3"
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
      >
        <label className="flex flex-col gap-1">
          <Label>Name</Label>
          <Input value={f.name} onChange={(e) => setF({ ...f, name: e.target.value })} required />
        </label>
        <label className="flex flex-col gap-1">
          <Label>Website</Label>
          <Input value={f.website} onChange={(e) => setF({ ...f, website: e.target.value })} />
        </label>
        <label className="flex flex-col gap-1">
          <Label>Industry</Label>
          <select className={SELECT} value={f.industry} onChange={(e) => setF({ ...f, industry: e.target.value })}>
            <option value="">—</option>
            {DISCOVERY_INDUSTRIES.map((i) => (
              <option key={i}>{i}</option>
            ))}
          </select>
        </label>
        <label className="flex flex-col gap-1">
          <Label>Country</Label>
          <select className={SELECT} value={f.country} onChange={(e) => setF({ ...f, country: e.target.value })}>
            {DISCOVERY_COUNTRIES.map((i) => (
              <option key={i}>{i}</option>
            ))}
          </select>
        </label>
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" disabled={!f.name.trim() || add.isPending}>
            Add company
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
