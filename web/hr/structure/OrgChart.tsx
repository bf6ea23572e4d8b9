// The reporting-line org chart: each top-level person as a card, the people reporting to them
// indented below, however deep the lines go.
import { useQuery } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";
import { useMainStore } from "@/store/main";
import { Spinner } from "@/ui/misc";
import { HrError, HrPageFrame } from "../kit/ui";

export interface ChartNode {
  id: string;
  name: string;
  designation: string | null;
  department: string | null;
  children: ChartNode[];
}

export const roleLine = (n: Pick<ChartNode, "designation" | "department">) => [n.designation, n.department].filter(Boolean).join(" · ") || "—";

// Few elements per person: a chart of thousands is drawn in one go, and each element costs its layout.
// People out of sight are laid out only when scrolled to (each keeps its last size meanwhile).
export function ChartTree({ nodes, nested = false }: { nodes: readonly ChartNode[]; nested?: boolean }) {
  return (
    <ul className={`flex flex-col gap-2 ${nested ? "ml-6 mt-2 border-l border-border pl-4" : ""}`}>
      {nodes.map((n) => (
        <li key={n.id} data-testid="org-node" data-name={n.name} className="[contain-intrinsic-size:auto_3.5rem] [content-visibility:auto]">
          <div className="grid grid-cols-[2rem_minmax(0,1fr)] items-center gap-x-3 rounded-lg border border-border bg-surface px-3 py-2">
            <span aria-hidden className="row-span-2 flex h-8 w-8 items-center justify-center rounded-full bg-surface-elevated text-sm font-semibold">
              {n.name.slice(0, 1).toUpperCase()}
            </span>
            <span className="truncate font-medium">{n.name}</span>
            <span className="truncate text-xs text-text-muted">{roleLine(n)}</span>
          </div>
          {n.children.length > 0 && <ChartTree nodes={n.children} nested />}
        </li>
      ))}
    </ul>
  );
}

function Chart() {
  const org = useMainStore((s) => s.organisationId);
  const chart = useQuery({ queryKey: ["hrms", "org-chart", orgKey(org)], queryFn: () => apiRequest<ChartNode[]>("/hrms/org-chart"), staleTime: 60_000 });
  if (chart.isPending) return <Spinner />;
  if (chart.isError) return <HrError error={chart.error} onRetry={() => void chart.refetch()} />;
  if (!chart.data.length)
    return (
      <div className="py-10 text-center">
        <p className="font-medium">No org chart yet</p>
        <p className="text-sm text-text-muted">Reporting lines appear here once employees have managers assigned.</p>
      </div>
    );
  return (
    <div data-testid="org-chart">
      <ChartTree nodes={chart.data} />
    </div>
  );
}

/** The hub's `org-chart` tab. */
export default function OrgChartTab() {
  return <Chart />;
}

export function OrgChartPage() {
  return (
    <HrPageFrame view="org-chart" title="Org Chart">
      <Chart />
    </HrPageFrame>
  );
}
