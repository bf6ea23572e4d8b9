// Talent Pool: every candidate with what its applications say (role, stage, skills, engagement,
// time in pool), figure cards, tabs, a location filter, search, table or grid, pages and export.
import { useDeferredValue, useMemo, useState } from "react";
import { LayoutGrid, Table } from "lucide-react";
import { useMemberContext } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { EmptyState } from "@/ui/misc";
import { useCandidates } from "./api";
import { CandidateActions } from "./CandidateActions";
import { CandidateDialog } from "./CandidateDialog";
import { isThisWeek } from "./dates";
import { saveCsv } from "@/files/csv";
import { talentCsv } from "./export";
import { inTab, matchesSearch, POOL_TABS, talentRow, type PoolTab, type TalentRow } from "./talent";
import { INPUT, ListState, PageFrame, Pager, SelectField, StatCard, TabRow } from "./ui";
import { TABLE_GAPS } from "@/ui/table";

const Skills = ({ r }: { r: TalentRow }) => (
  <span className="text-xs">
    {r.skills.slice(0, 3).join(", ")}
    {r.skills.length > 3 ? ` +${r.skills.length - 3}` : ""}
  </span>
);

/** The filtered rows of a tab, location and search. */
export function filterTalent(rows: readonly TalentRow[], tab: PoolTab, location: string, search: string): TalentRow[] {
  return rows.filter((r) => inTab(r, tab) && (!location || r.candidate.location === location) && matchesSearch(r, search));
}

export function TalentPoolBody() {
  const candidates = useCandidates();
  const mc = useMemberContext();
  const [tab, setTab] = useState<PoolTab>("active");
  const [location, setLocation] = useState("");
  const [search, setSearch] = useState("");
  const query = useDeferredValue(search);
  const [grid, setGrid] = useState(false);
  const [page, setPage] = useState(1);
  const [size, setSize] = useState(10);
  const [adding, setAdding] = useState(false);
  const rows = useMemo(() => (candidates.data ?? []).map((c) => talentRow(c)), [candidates.data]);
  const shown = useMemo(() => filterTalent(rows, tab, location, query), [rows, tab, location, query]);
  const pageRows = shown.slice((page - 1) * size, page * size);
  const count = (t: PoolTab) => rows.filter((r) => inTab(r, t)).length;
  const locations = [...new Set(rows.map((r) => r.candidate.location ?? "").filter(Boolean))].sort().map((l): [string, string] => [l, l]);
  const reset =
    <T,>(fn: (v: T) => void) =>
    (v: T) => (fn(v), setPage(1));
  return (
    <div className="space-y-4">
      <div className="flex justify-end gap-2">
        <Button variant="secondary" onClick={() => void saveCsv(talentCsv(shown), "talent-pool.csv")}>
          Export
        </Button>
        {mc?.can("interview.candidate.create") ? <Button onClick={() => setAdding(true)}>Add candidate</Button> : null}
      </div>
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
        <StatCard
          testId="talent-total"
          label="Total Talent"
          value={rows.length}
          note={`+${rows.filter((r) => isThisWeek(r.candidate.createdAt)).length} new this week`}
        />
        <StatCard label="Shortlisted" value={count("shortlisted")} note="across all jobs" />
        <StatCard label="In Interview" value={count("interviewing")} note="interview · evaluation · offer" />
        <StatCard label="Rejected / Archived" value={count("rejected")} note="out of the running" />
      </div>
      <TabRow<PoolTab> label="Talent" tabs={POOL_TABS.map(([t, l]) => [t, `${l} (${count(t)})`])} value={tab} onChange={reset<PoolTab>(setTab)} />
      <div className="flex flex-wrap items-end gap-2">
        <input
          aria-label="Search candidates"
          className={`${INPUT} max-w-md`}
          placeholder="Search by name, skills, role, location..."
          value={search}
          onChange={(e) => (setSearch(e.target.value), setPage(1))}
        />
        <div className="w-56">
          <SelectField label="Location" placeholder="All locations" options={locations} value={location} onChange={(e) => reset(setLocation)(e.target.value)} />
        </div>
        <Button size="icon" variant={grid ? "ghost" : "secondary"} aria-label="Table view" onClick={() => setGrid(false)}>
          <Table size={16} />
        </Button>
        <Button size="icon" variant={grid ? "secondary" : "ghost"} aria-label="Grid view" onClick={() => setGrid(true)}>
          <LayoutGrid size={16} />
        </Button>
      </div>
      <ListState q={candidates} failure="Couldn't load candidates">
        {() =>
          shown.length === 0 ? (
            <EmptyState title="No candidates match" description="Try a different search or filter." />
          ) : (
            <>
              {grid ? (
                <div className="grid gap-3 md:grid-cols-2 xl:grid-cols-3">
                  {pageRows.map((r) => (
                    <div key={r.candidate.id} data-testid="talent-row" className="space-y-1 rounded-lg border border-border p-3 text-sm">
                      <p className="font-medium">{r.candidate.name}</p>
                      <p className="text-xs text-text-muted">{r.candidate.email}</p>
                      <p>
                        {r.role}
                        {r.stage ? ` · ${r.stage}` : ""}
                      </p>
                      <Skills r={r} />
                      <p className="text-xs">
                        {r.candidate.location} · {r.engagement} · {r.inPool}
                      </p>
                      {r.holdReason ? <p className="text-xs text-text-muted">{r.holdReason}</p> : null}
                      <CandidateActions candidate={r.candidate} />
                    </div>
                  ))}
                </div>
              ) : (
                // Columns keep a gap and their headings whole, so a narrow window does not run them together.
                <table className={`w-full text-sm ${TABLE_GAPS}`} data-testid="talent-table">
                  <thead className="text-left text-xs text-text-muted">
                    <tr>
                      <th className="py-2">Candidate</th>
                      <th>Current Role</th>
                      <th>Skills</th>
                      <th>In Pool</th>
                      <th>Location</th>
                      <th>Engagement</th>
                      <th>Actions</th>
                    </tr>
                  </thead>
                  <tbody>
                    {pageRows.map((r) => (
                      <tr key={r.candidate.id} data-testid="talent-row" className="border-t border-border align-top">
                        <td className="py-2">
                          <span className="font-medium">{r.candidate.name}</span>
                          <span className="block text-xs text-text-muted">{r.candidate.email}</span>
                        </td>
                        <td>
                          {r.role}
                          <span className="block text-xs text-text-muted">
                            {r.stage}
                            {r.holdReason ? ` · ${r.holdReason}` : ""}
                          </span>
                        </td>
                        <td>
                          <Skills r={r} />
                        </td>
                        <td className="whitespace-nowrap">{r.inPool}</td>
                        <td>{r.candidate.location}</td>
                        <td>{r.engagement}</td>
                        <td>
                          <CandidateActions candidate={r.candidate} />
                        </td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              )}
              <Pager page={page} size={size} total={shown.length} noun="candidates" onPage={setPage} onSize={(s) => (setSize(s), setPage(1))} />
            </>
          )
        }
      </ListState>
      {adding ? <CandidateDialog open onOpenChange={(o) => !o && setAdding(false)} /> : null}
    </div>
  );
}

export default function TalentPoolPage() {
  return (
    <PageFrame testId="talent-pool-page" title="Talent Pool" subtitle="Discover, organize and engage top talent for future opportunities.">
      <TalentPoolBody />
    </PageFrame>
  );
}
