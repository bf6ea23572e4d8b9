// Pipeline: one column per stage in order, optionally for one campaign. Cards are dragged with the
// platform's own drag and drop (it reaches the page inside the host) carrying the company id as
// "text/company-id"; a drop on another column moves the company, shown at once and kept on failure
// only until the board is read again.
import { memo, useCallback, useRef, useState, type DragEvent } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { orgKey } from "@/api/query";
import { errorToast } from "@/store/toasts";
import { useMainStore } from "@/store/main";
import { send, useCampaigns, usePipeline, type CompanyRow } from "./api";
import { FitBadge, Label, SELECT, Read } from "./common";
import { STAGE_ORDER, stageLabel } from "./vocab";

export const DRAG_TYPE = "text/company-id";

export function PipelineView() {
  const [campaignId, setCampaignId] = useState("");
  const board = usePipeline(campaignId);
  const campaigns = useCampaigns();
  const qc = useQueryClient();
  const org = useMainStore((s) => s.organisationId);
  const [over, setOver] = useState<string | null>(null);
  const key = ["pipeline", orgKey(org), campaignId];

  const move = async (id: string, to: string) => {
    const cols = board.data?.columns;
    if (!cols) return;
    const from = STAGE_ORDER.find((s) => cols[s]?.some((c) => c.id === id));
    if (!from || from === to) return;
    const card = cols[from]!.find((c) => c.id === id)!;
    qc.setQueryData(key, { columns: { ...cols, [from]: cols[from]!.filter((c) => c.id !== id), [to]: [{ ...card, stage: to }, ...(cols[to] ?? [])] } });
    try {
      await send("POST", `/pipeline/companies/${encodeURIComponent(id)}/move`, { toStage: to });
      void qc.invalidateQueries({ queryKey: ["companies"] });
      void qc.invalidateQueries({ queryKey: ["company"] });
    } catch (e) {
      errorToast(e);
      void qc.invalidateQueries({ queryKey: ["pipeline"] });
    }
  };

  // Columns keep the same handlers between renders, so a move repaints only the two it touches.
  const latest = useRef(move);
  latest.current = move;
  const onDrop = useCallback((id: string, stage: string) => {
    setOver(null);
    void latest.current(id, stage);
  }, []);

  return (
    <section className="flex h-full min-h-0 flex-col gap-3 p-6">
      <header className="flex items-end justify-between gap-3">
        <div>
          <h1 className="text-xl font-semibold">Pipeline</h1>
          <p className="text-sm text-text-muted">Drag cards between stages — every move is logged.</p>
        </div>
        <label className="flex flex-col gap-1">
          <Label>Campaign</Label>
          <select aria-label="Campaign" className={SELECT} value={campaignId} onChange={(e) => setCampaignId(e.target.value)}>
            <option value="">All campaigns</option>
            {(campaigns.data ?? []).map((c) => (
              <option key={c.id} value={c.id}>
                {c.name}
              </option>
            ))}
          </select>
        </label>
      </header>
      <Read query={board} rows={6}>
        {(data) => (
          <div className="flex min-h-0 flex-1 gap-3 overflow-x-auto pb-2">
            {STAGE_ORDER.map((stage) => (
              <Column key={stage} stage={stage} cards={data.columns[stage] ?? []} over={over === stage} onOver={setOver} onDrop={onDrop} />
            ))}
          </div>
        )}
      </Read>
    </section>
  );
}

const Column = memo(function Column({
  stage,
  cards,
  over,
  onOver,
  onDrop,
}: {
  stage: string;
  cards: CompanyRow[];
  over: boolean;
  onOver: (s: string | null) => void;
  onDrop: (id: string, stage: string) => void;
}) {
  const accept = (e: DragEvent) => {
    if (!e.dataTransfer.types.includes(DRAG_TYPE)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = "move";
    if (!over) onOver(stage);
  };
  return (
    <div
      role="list"
      aria-label={stageLabel(stage)}
      data-stage={stage}
      onDragOver={accept}
      onDragEnter={accept}
      onDragLeave={(e) => {
        if (!e.currentTarget.contains(e.relatedTarget as Node | null)) onOver(null);
      }}
      onDrop={(e) => {
        const id = e.dataTransfer.getData(DRAG_TYPE);
        if (!id) return;
        e.preventDefault();
        onDrop(id, stage);
      }}
      // Each column lays out on its own and cards out of view skip rendering: a move into one column
      // of a 2,000-card board lays out that column alone.
      className={`flex w-60 shrink-0 flex-col rounded-md border [contain:layout_paint] ${over ? "border-primary bg-surface-elevated" : "border-border bg-surface"}`}
    >
      <h2 className="flex justify-between px-3 py-2 text-sm font-semibold">
        <span>{stageLabel(stage)}</span>
        <span className="text-text-muted">{cards.length}</span>
      </h2>
      <div className="flex min-h-16 flex-col gap-2 overflow-y-auto px-2 pb-2">
        {cards.map((c) => (
          <Card key={c.id} c={c} />
        ))}
      </div>
    </div>
  );
});

const Card = memo(function Card({ c }: { c: CompanyRow }) {
  const setTab = useMainStore((s) => s.setGrowthTab);
  return (
    <div
      role="listitem"
      draggable
      data-company-id={c.id}
      onDragStart={(e) => {
        e.dataTransfer.setData(DRAG_TYPE, c.id);
        e.dataTransfer.effectAllowed = "move";
      }}
      className="cursor-grab rounded-md border border-border bg-background p-2 text-sm [content-visibility:auto] [contain-intrinsic-size:auto_62px]"
    >
      <button type="button" className="block w-full truncate text-left font-medium hover:underline" onClick={() => setTab(`company:${c.id}`)}>
        {c.name}
      </button>
      <div className="mt-1 flex items-center justify-between gap-1 text-xs text-text-muted">
        <span className="truncate">{[c.industry, c.city].filter(Boolean).join(" · ")}</span>
        <FitBadge score={c.icpScore} withScore />
      </div>
    </div>
  );
});
