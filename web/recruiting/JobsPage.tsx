// Jobs: figure cards, filters and search, the jobs table with its status menu and the apply link
// of open jobs. The hub's "Job openings" tab shows the same body.
import { Fragment, useEffect, useMemo, useRef, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { Globe, MoreHorizontal } from "lucide-react";
import { getOrganisations } from "@/api/orgs";
import { queryKeys } from "@/api/query";
import { copyText } from "@/native/clipboard";
import { openExternal } from "@/native/opener";
import { useMemberContext } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { EmptyState } from "@/ui/misc";
import { updateJob, useChange, useJobOpenings } from "./api";
import { applyLink } from "./apply-link";
import { ageText, isThisWeek } from "./dates";
import { EMPLOYMENT_TYPES } from "./job-form";
import { JobFormDialog } from "./JobFormDialog";
import { JobText } from "./JobText";
import type { JobOpening } from "./types";
import { INPUT, ListState, PageFrame, Pager, SelectField, StatCard } from "./ui";
import { TABLE_GAPS } from "@/ui/table";
import { formatDate } from "@/ui/dates";

export const JOB_STATUS_LABEL: Record<string, string> = { draft: "Draft", open: "Open", on_hold: "On Hold", closed: "Closed" };
const locationParts = (j: JobOpening) =>
  (j.location ?? "")
    .split(",")
    .map((p) => p.trim())
    .filter(Boolean);
const initials = (name: string) =>
  name
    .split(/\s+/)
    .filter(Boolean)
    .slice(0, 2)
    .map((w) => w[0]!.toUpperCase())
    .join("");

function useApplyLink() {
  const O = useMainStore((s) => s.organisationId);
  const orgs = useQuery({ queryKey: queryKeys.organisations, queryFn: getOrganisations, staleTime: 60_000 });
  const org = (orgs.data ?? []).find((o) => o.id === O);
  return (j: JobOpening) => applyLink(__CORVANTA_PROFILE__.careersOrigin, { id: O ?? "", slug: org?.slug }, j);
}

function StatusMenu({ job, onEdit }: { job: JobOpening; onEdit(): void }) {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  // Escape or a press outside closes the menu.
  useEffect(() => {
    if (!open) return;
    const away = (e: Event) => {
      if (e instanceof KeyboardEvent ? e.key === "Escape" : !box.current?.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener("keydown", away);
    document.addEventListener("mousedown", away);
    return () => (document.removeEventListener("keydown", away), document.removeEventListener("mousedown", away));
  }, [open]);
  const change = useChange();
  const link = useApplyLink();
  const mc = useMemberContext();
  const setStatus = (status: string) => change(() => updateJob(job.id, { status }));
  const items: Array<[string, () => void]> = [];
  if (mc?.can("interview.job.edit")) {
    if (job.status === "draft") items.push(["Publish", () => void setStatus("open")]);
    else {
      if (job.status !== "open") items.push(["Mark as Open", () => void setStatus("open")]);
      if (job.status !== "on_hold") items.push(["Put On Hold", () => void setStatus("on_hold")]);
      if (job.status !== "closed") items.push(["Close Position", () => void setStatus("closed")]);
    }
  }
  if (job.status === "open") {
    items.push([
      "Copy apply link",
      () =>
        void copyText(link(job)).then(
          () => toast.success("Apply link copied"),
          () => toast.error("Couldn't copy the link"),
        ),
    ]);
    items.push(["Open apply page", () => void openExternal(link(job))]);
  }
  return (
    <div ref={box} className="relative flex items-center gap-1">
      {mc?.can("interview.job.edit") ? (
        <Button size="sm" variant="ghost" onClick={onEdit}>
          Edit job
        </Button>
      ) : null}
      {items.length ? (
        <Button size="icon" variant="ghost" aria-label="Job actions" aria-expanded={open} onClick={() => setOpen((o) => !o)}>
          <MoreHorizontal size={16} />
        </Button>
      ) : null}
      {open ? (
        <div role="menu" className="absolute right-0 top-9 z-20 w-44 rounded-md border border-border bg-surface p-1 shadow-lg">
          {items.map(([label, run]) => (
            <button
              key={label}
              role="menuitem"
              type="button"
              className="block w-full rounded px-2 py-1.5 text-left text-sm hover:bg-surface-elevated"
              onClick={() => (setOpen(false), run())}
            >
              {label}
            </button>
          ))}
        </div>
      ) : null}
    </div>
  );
}

const NO_FILTERS = { department: "", location: "", type: "", status: "", search: "" };

export function JobsBody() {
  const jobs = useJobOpenings();
  const mc = useMemberContext();
  const [filters, setFilters] = useState(NO_FILTERS);
  const [page, setPage] = useState(1);
  const [size, setSize] = useState(10);
  const [editing, setEditing] = useState<JobOpening | "new" | null>(null);
  const [expanded, setExpanded] = useState<string | null>(null);
  const all = useMemo(() => jobs.data ?? [], [jobs.data]);
  const set = (k: keyof typeof NO_FILTERS, v: string) => (setFilters((f) => ({ ...f, [k]: v })), setPage(1));
  const options = useMemo(() => {
    const uniq = (l: string[]) => [...new Set(l.filter(Boolean))].sort().map((x): [string, string] => [x, x]);
    return { departments: uniq(all.map((j) => j.departmentName ?? "")), locations: uniq(all.flatMap(locationParts)) };
  }, [all]);
  const shown = all
    .filter((j) => {
      const q = filters.search.trim().toLowerCase();
      return (
        (!filters.department || j.departmentName === filters.department) &&
        (!filters.location || locationParts(j).includes(filters.location)) &&
        (!filters.type || j.employmentType === filters.type) &&
        (!filters.status || j.status === filters.status) &&
        (!q || [j.title, j.id, j.departmentName ?? "", j.location ?? "", j.workplaceType ?? ""].some((t) => t.toLowerCase().includes(q)))
      );
    })
    .sort((a, b) => Date.parse(b.createdAt) - Date.parse(a.createdAt));
  const pageRows = shown.slice((page - 1) * size, page * size);
  const count = (s: string) => all.filter((j) => j.status === s).length;
  return (
    <div className="space-y-4">
      <div className="flex justify-end">{mc?.can("interview.job.create") ? <Button onClick={() => setEditing("new")}>Create New Job</Button> : null}</div>
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
        <StatCard testId="jobs-total" label="Total Jobs" value={all.length} note={`+${all.filter((j) => isThisWeek(j.createdAt)).length} new this week`} />
        <StatCard testId="jobs-open" label="Open" value={count("open")} note="accepting applications" />
        <StatCard label="On Hold" value={count("on_hold")} note="paused hiring" />
        <StatCard label="Closed" value={count("closed")} note="filled or cancelled" />
      </div>
      <div className="grid grid-cols-2 gap-2 lg:grid-cols-6">
        <input
          aria-label="Search jobs"
          className={`${INPUT} col-span-2`}
          placeholder="Search by job title, department, location..."
          value={filters.search}
          onChange={(e) => set("search", e.target.value)}
        />
        <SelectField
          label="Department"
          placeholder="All"
          options={options.departments}
          value={filters.department}
          onChange={(e) => set("department", e.target.value)}
        />
        <SelectField
          label="Location"
          placeholder="All"
          options={options.locations}
          value={filters.location}
          onChange={(e) => set("location", e.target.value)}
        />
        <SelectField
          label="Job Type"
          placeholder="All"
          options={EMPLOYMENT_TYPES.map((t) => [t, t])}
          value={filters.type}
          onChange={(e) => set("type", e.target.value)}
        />
        <SelectField
          label="Status"
          placeholder="All"
          options={Object.entries(JOB_STATUS_LABEL)}
          value={filters.status}
          onChange={(e) => set("status", e.target.value)}
        />
      </div>
      <Button size="sm" variant="ghost" onClick={() => (setFilters(NO_FILTERS), setPage(1))}>
        Clear Filters
      </Button>
      <ListState q={jobs} failure="Couldn't load job openings">
        {() =>
          shown.length === 0 ? (
            <EmptyState title="No jobs match" description="Try a different search or filter." />
          ) : (
            <>
              <table className={`w-full text-sm ${TABLE_GAPS}`} data-testid="jobs-table">
                <thead className="text-left text-xs text-text-muted">
                  <tr>
                    <th className="py-2">Job</th>
                    <th>Department</th>
                    <th>Location</th>
                    <th>Type</th>
                    <th>Applicants</th>
                    <th>Status</th>
                    <th>Posted</th>
                    <th>
                      <span className="sr-only">Actions</span>
                    </th>
                  </tr>
                </thead>
                <tbody>
                  {pageRows.map((j) => (
                    <Fragment key={j.id}>
                      <tr data-testid="job-row" className="border-t border-border align-top">
                        <td className="py-2">
                          <button
                            type="button"
                            aria-expanded={expanded === j.id}
                            className="text-left font-medium"
                            onClick={() => setExpanded((x) => (x === j.id ? null : j.id))}
                          >
                            {j.title}
                          </button>
                          <span className="block text-xs text-text-muted">#{j.id.slice(0, 8)}</span>
                        </td>
                        <td>{j.departmentName ?? "—"}</td>
                        <td>
                          {locationParts(j).join(", ") || "—"}
                          <span className="flex items-center gap-1 text-xs text-text-muted">
                            {j.workplaceType === "Remote" ? <Globe size={12} aria-label="Remote" /> : null}
                            {j.workplaceType}
                          </span>
                        </td>
                        <td className="whitespace-nowrap">{j.employmentType ?? "—"}</td>
                        <td className="whitespace-nowrap">
                          {j.applicantCount ?? 0}
                          <span className="ml-1 text-xs text-text-muted">
                            {(j.applicants ?? [])
                              .slice(0, 3)
                              .map((a) => initials(a.name))
                              .join(" ")}
                            {(j.applicants ?? []).length > 3 ? ` +${(j.applicants ?? []).length - 3}` : ""}
                          </span>
                        </td>
                        <td className="whitespace-nowrap" data-testid="job-status">
                          {JOB_STATUS_LABEL[j.status] ?? j.status}
                        </td>
                        <td className="whitespace-nowrap">
                          {formatDate(j.createdAt)}
                          <span className="block text-xs text-text-muted">{ageText(j.createdAt)}</span>
                        </td>
                        <td>
                          <StatusMenu job={j} onEdit={() => setEditing(j)} />
                        </td>
                      </tr>
                      {expanded === j.id ? (
                        <tr data-testid="job-details">
                          <td colSpan={8} className="pb-3">
                            <div className="grid gap-3 md:grid-cols-2">
                              <JobText html={j.description} label="Job Description" />
                              <JobText html={j.requirements} label="Requirements" />
                            </div>
                          </td>
                        </tr>
                      ) : null}
                    </Fragment>
                  ))}
                </tbody>
              </table>
              <Pager page={page} size={size} total={shown.length} noun="jobs" onPage={setPage} onSize={(s) => (setSize(s), setPage(1))} />
            </>
          )
        }
      </ListState>
      {editing ? (
        <JobFormDialog
          key={editing === "new" ? "new" : editing.id}
          open
          onOpenChange={(o) => !o && setEditing(null)}
          job={editing === "new" ? null : editing}
        />
      ) : null}
    </div>
  );
}

export default function JobsPage() {
  return (
    <PageFrame testId="jobs-page" title="Jobs" subtitle="Create, manage and track all your open positions.">
      <JobsBody />
    </PageFrame>
  );
}
