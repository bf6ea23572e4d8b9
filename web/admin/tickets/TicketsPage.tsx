// Support tickets routed to roles: counters, filters, cards or rows, the status selector for the
// owning role, attachments and the export.
import { useMemo, useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Download, LayoutGrid, List, Paperclip, Plus } from "lucide-react";
import { apiRequest } from "@/api/client";
import { friendlyAuthMessage } from "@/api/errors";
import { orgKey } from "@/api/query";
import { downloadStoredFile } from "@/desktop/save-file";
import { saveCsv } from "@/files/csv";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { useMemberContext } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { Card } from "@/ui/misc";
import { PERIODS, type Period } from "../assets/rules";
import { assignedTo, canChangeStatus, filterTickets, TICKET_PRIORITIES, TICKET_STATUSES, ticketCounts, ticketsCsv, type Ticket } from "./rules";

const seg = encodeURIComponent;
const dayMonth = new Intl.DateTimeFormat(undefined, { day: "numeric", month: "short" });
const SELECT = "h-9 rounded-md border border-border bg-background px-2 text-sm";

export default function TicketsPage() {
  const org = useMainStore((s) => s.organisationId);
  const setActiveView = useMainStore((s) => s.setActiveView);
  const me = useMemberContext()?.member ?? null;
  const qc = useQueryClient();
  const key = ["tickets", orgKey(org)];
  const list = useQuery({ queryKey: key, queryFn: () => apiRequest<Ticket[]>(`/organisations/${seg(org ?? "")}/tickets`), enabled: !!org, staleTime: 30_000 });
  const [priority, setPriority] = useState("");
  const [status, setStatus] = useState("");
  const [period, setPeriod] = useState<Period>("all");
  const [layout, setLayout] = useState<"grid" | "list">("grid");
  const all = useMemo(() => list.data ?? [], [list.data]);
  const shown = useMemo(() => filterTickets(all, { priority, status, period }, Date.now()), [all, priority, status, period]);
  const counts = ticketCounts(all);

  const changeStatus = async (t: Ticket, next: string) => {
    try {
      await apiRequest(`/organisations/${seg(org ?? "")}/tickets/${seg(t.id)}`, { method: "PATCH", body: { status: next } });
      await qc.invalidateQueries({ queryKey: key });
    } catch (e) {
      toast.error(friendlyAuthMessage(e, "Failed to update ticket") || "Failed to update ticket");
    }
  };
  const exportCsv = async () => {
    if (!shown.length) return toast.info("No tickets to export yet.");
    const path = await saveCsv(ticketsCsv(shown), "tickets.csv");
    if (path) toast.success(`Saved to ${path}`);
  };

  const statusCell = (t: Ticket) =>
    canChangeStatus(t, me) ? (
      <select aria-label={`Status of ${t.subject}`} className={SELECT} value={t.status} onChange={(e) => void changeStatus(t, e.target.value)}>
        {TICKET_STATUSES.map((s) => (
          <option key={s.id} value={s.id}>
            {s.label}
          </option>
        ))}
      </select>
    ) : (
      <span className="rounded-full bg-surface-elevated px-2 py-0.5 text-xs" data-testid="ticket-status-pill">
        {t.status}
      </span>
    );

  return (
    <div className="flex h-full flex-col gap-4 overflow-auto p-6" data-testid="tickets-page">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <h1 className="text-2xl font-semibold">Tickets</h1>
        <div className="flex gap-2">
          <Button variant="secondary" onClick={() => void exportCsv()}>
            <Download size={14} /> Export
          </Button>
          <Button onClick={() => setActiveView("help", { helpTab: "tickets" })}>
            <Plus size={14} /> Add New Ticket
          </Button>
        </div>
      </div>
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
        {(
          [
            ["New Tickets", counts.new],
            ["Open Tickets", counts.open],
            ["Solved Tickets", counts.solved],
            ["Pending Tickets", counts.pending],
          ] as const
        ).map(([label, n]) => (
          <Card key={label} className="flex flex-col gap-1 p-4">
            <span className="text-sm text-text-muted">{label}</span>
            <span className="text-2xl font-semibold">{n}</span>
          </Card>
        ))}
      </div>
      <div className="flex flex-wrap items-center justify-between gap-2">
        <h2 className="text-lg font-semibold">Ticket Grid</h2>
        <div className="flex flex-wrap items-center gap-2">
          <select aria-label="Priority" className={SELECT} value={priority} onChange={(e) => setPriority(e.target.value)}>
            <option value="">All priorities</option>
            {TICKET_PRIORITIES.map((p) => (
              <option key={p.id} value={p.id}>
                {p.label}
              </option>
            ))}
          </select>
          <select aria-label="Select Status" className={SELECT} value={status} onChange={(e) => setStatus(e.target.value)}>
            <option value="">All statuses</option>
            {TICKET_STATUSES.map((s) => (
              <option key={s.id} value={s.id}>
                {s.label}
              </option>
            ))}
          </select>
          <label className="flex items-center gap-1 text-sm">
            Sort By :
            <select aria-label="Sort By" className={SELECT} value={period} onChange={(e) => setPeriod(e.target.value as Period)}>
              {PERIODS.map((p) => (
                <option key={p.id} value={p.id}>
                  {p.label}
                </option>
              ))}
            </select>
          </label>
          <Button size="sm" variant={layout === "grid" ? "default" : "ghost"} aria-label="Grid view" onClick={() => setLayout("grid")}>
            <LayoutGrid size={14} />
          </Button>
          <Button size="sm" variant={layout === "list" ? "default" : "ghost"} aria-label="List view" onClick={() => setLayout("list")}>
            <List size={14} />
          </Button>
        </div>
      </div>
      {list.isPending ? (
        <p className="text-sm text-text-muted">Loading tickets…</p>
      ) : list.isError ? (
        <p className="text-sm text-red-600 dark:text-red-400">
          {friendlyAuthMessage(list.error, "Couldn't load tickets — please try again.") || "Couldn't load tickets — please try again."}
        </p>
      ) : !all.length ? (
        <div className="py-10 text-center">
          <p className="font-medium">No tickets yet</p>
          <p className="text-sm text-text-muted">Tickets you raise — or tickets assigned to a role you hold — will appear here.</p>
        </div>
      ) : layout === "grid" ? (
        <div className="grid grid-cols-1 gap-3 md:grid-cols-2 xl:grid-cols-3">
          {shown.map((t) => (
            <div key={t.id} className="flex flex-col gap-2 rounded-lg border border-border bg-surface p-4 text-text" data-testid="ticket">
              <div className="flex items-start justify-between gap-2">
                <span className="font-medium">{t.subject}</span>
                <span className="rounded-full bg-surface-elevated px-2 py-0.5 text-xs">{t.priority}</span>
              </div>
              {t.description ? <p className="line-clamp-3 text-sm text-text-muted">{t.description}</p> : null}
              <p className="text-xs text-text-muted">
                {t.category ?? "—"} · {assignedTo(t)}
              </p>
              {(t.attachments ?? []).map((a) => (
                <button
                  key={a.fileId}
                  type="button"
                  className="flex items-center gap-1 self-start text-xs text-primary hover:underline"
                  onClick={() => void downloadStoredFile(a.fileId, a.name, "Couldn't download attachment")}
                >
                  <Paperclip size={12} /> {a.name}
                </button>
              ))}
              <div className="flex items-center justify-between gap-2">
                <span className="text-xs text-text-muted">{dayMonth.format(new Date(t.createdAt))}</span>
                {statusCell(t)}
              </div>
            </div>
          ))}
        </div>
      ) : (
        <div className="flex flex-col divide-y divide-border rounded-md border border-border">
          {shown.map((t) => (
            <div key={t.id} className="flex items-center gap-3 p-3" data-testid="ticket">
              <div className="min-w-0 flex-1">
                <div className="truncate font-medium">{t.subject}</div>
                <div className="text-xs text-text-muted">{[t.category ?? "—", assignedTo(t), dayMonth.format(new Date(t.createdAt))].join(" · ")}</div>
              </div>
              <span className="rounded-full bg-surface-elevated px-2 py-0.5 text-xs">{t.priority}</span>
              {statusCell(t)}
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
