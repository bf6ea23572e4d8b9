// Campaigns: grid, list and timeline, the campaign drawer with its progress and performance, and
// "Create Campaign" for those who manage them.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { Plus } from "lucide-react";
import { useMemberContext } from "@/shell/member-context";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { formatDate } from "@/ui/dates";
import { mayAct } from "./access";
import { createCampaign, getCampaignPerformance, updateCampaign, type Campaign } from "./api";
import { ListState, NetworkBadge, cardClass, fieldClass } from "./bits";
import { CAMPAIGN_PLATFORMS, campaignProgress, campaignState, daysLeft, timeline } from "./campaigns";
import { compactCount, network } from "./format";
import { socialKey, useCampaigns, useOrg, useRefresh } from "./queries";

const VIEWS = ["grid", "list", "timeline"] as const;
type View = (typeof VIEWS)[number];
const STATE_TEXT = { active: "Active", upcoming: "Upcoming", paused: "Paused", completed: "Completed" };

function CreateCampaign({ onClose }: { onClose(): void }) {
  const refresh = useRefresh();
  const [f, setF] = useState({ name: "", description: "", targetAudience: "", startDate: "", endDate: "" });
  const [platforms, setPlatforms] = useState<string[]>([]);
  const [busy, setBusy] = useState(false);
  const set = (p: Partial<typeof f>) => setF((x) => ({ ...x, ...p }));
  const iso = (d: string) => (d ? new Date(d).toISOString() : undefined);
  const submit = async () => {
    setBusy(true);
    try {
      await createCampaign({
        name: f.name.trim(),
        description: f.description.trim() || undefined,
        targetAudience: f.targetAudience.trim() || undefined,
        startDate: iso(f.startDate),
        endDate: iso(f.endDate),
        targetPlatforms: platforms,
        status: "active",
      });
      toast.success("Campaign created");
      await refresh();
      onClose();
    } catch (e) {
      errorToast(e);
    } finally {
      setBusy(false);
    }
  };
  const field = (label: string, key: keyof typeof f, type = "text") => (
    <label className="flex flex-col gap-1 text-sm">
      {label}
      <input type={type} className={`${fieldClass} w-full`} value={f[key]} onChange={(e) => set({ [key]: e.target.value })} />
    </label>
  );
  return (
    <Dialog open onOpenChange={(o) => !o && !busy && onClose()} title="Create Campaign">
      <div className="space-y-3">
        {field("Name", "name")}
        {field("Description", "description")}
        {field("Target audience", "targetAudience")}
        <div className="grid grid-cols-2 gap-2">
          {field("Start date", "startDate", "date")}
          {field("End date", "endDate", "date")}
        </div>
        <fieldset className="flex flex-wrap gap-3 text-sm">
          <legend className="mb-1">Platforms</legend>
          {CAMPAIGN_PLATFORMS.map((p) => (
            <label key={p} className="flex items-center gap-1">
              <input
                type="checkbox"
                checked={platforms.includes(p)}
                onChange={(e) => setPlatforms((l) => (e.target.checked ? [...l, p] : l.filter((x) => x !== p)))}
              />
              {network(p).label}
            </label>
          ))}
        </fieldset>
        <div className="flex justify-end gap-2">
          <Button variant="ghost" onClick={onClose} disabled={busy}>
            Cancel
          </Button>
          <Button onClick={() => void submit()} disabled={busy || !f.name.trim()}>
            Create Campaign
          </Button>
        </div>
      </div>
    </Dialog>
  );
}

function Drawer({ c, manage, onClose }: { c: Campaign; manage: boolean; onClose(): void }) {
  const org = useOrg();
  const refresh = useRefresh();
  const perf = useQuery({ queryKey: socialKey(org, "campaign", c.id, "performance"), queryFn: () => getCampaignPerformance(c.id) });
  const state = campaignState(c);
  const left = daysLeft(c.endDate);
  const m = perf.data?.metrics ?? {};
  const end = () =>
    updateCampaign(c.id, { status: "completed" }).then(async () => {
      toast.success("Campaign ended");
      await refresh();
    }, errorToast);
  return (
    <aside aria-label="Campaign details" className={`${cardClass} w-80 shrink-0 space-y-3 self-start`}>
      <div className="flex items-start justify-between gap-2">
        <h3 className="font-medium">{c.name}</h3>
        <Button size="sm" variant="ghost" onClick={onClose}>
          Close
        </Button>
      </div>
      <p className="text-sm" data-testid="campaign-state">
        {STATE_TEXT[state]}
        {state === "active" && left !== null ? ` (${left} days left)` : ""}
      </p>
      {c.description ? <p className="text-sm text-text-secondary">{c.description}</p> : null}
      <p className="text-xs text-text-muted">
        {c.startDate ? formatDate(c.startDate) : "—"} – {c.endDate ? formatDate(c.endDate) : "—"}
      </p>
      <div className="flex flex-wrap gap-1">
        {(c.targetPlatforms ?? []).map((p) => (
          <NetworkBadge key={p} provider={p} />
        ))}
      </div>
      <dl className="grid grid-cols-3 gap-2 text-center text-sm">
        {(
          [
            ["Reach", m.reach],
            ["Engagement", m.engagement],
            ["Clicks", m.clicks],
          ] as const
        ).map(([label, v]) => (
          <div key={label} className="rounded-md bg-surface-elevated p-2">
            <dt className="text-xs text-text-muted">{label}</dt>
            <dd className="font-semibold">{compactCount(v ?? 0)}</dd>
          </div>
        ))}
      </dl>
      {manage && state !== "completed" ? (
        <Button size="sm" variant="secondary" onClick={() => void end()}>
          End Campaign
        </Button>
      ) : null}
    </aside>
  );
}

function Progress({ c }: { c: Campaign }) {
  const pct = campaignProgress(c);
  return (
    <div className="flex items-center gap-2 text-xs">
      <div className="h-1.5 flex-1 rounded-full bg-surface-elevated">
        <div className="h-full rounded-full bg-primary" style={{ width: `${pct}%` }} />
      </div>
      <span>{pct}%</span>
    </div>
  );
}

function Timeline({ list, onOpen, onAdd }: { list: Campaign[]; onOpen(id: string): void; onAdd?: () => void }) {
  const t = timeline(list);
  return (
    <div className={`${cardClass} space-y-2`} aria-label="Campaign timeline" role="region">
      <div className="flex items-center justify-between">
        <div className="relative h-5 flex-1 text-xs text-text-muted">
          {t.columns.map((c) => (
            <span key={c} className="absolute" style={{ left: `${((c - t.start) / (t.end - t.start)) * 100}%` }}>
              {formatDate(new Date(c).toISOString())}
            </span>
          ))}
        </div>
        {onAdd ? (
          <Button size="sm" variant="ghost" onClick={onAdd}>
            <Plus size={14} aria-hidden /> Add
          </Button>
        ) : null}
      </div>
      <ul className="space-y-1">
        {t.bars.map((b) => (
          <li key={b.id} className="relative h-7">
            <button
              type="button"
              title={b.name}
              onClick={() => onOpen(b.id)}
              className="absolute top-0 h-7 truncate rounded-md px-2 text-left text-xs font-medium text-white"
              style={{ left: `${b.left}%`, width: `${b.width}%`, background: b.colour }}
            >
              {b.name}
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}

export default function Campaigns() {
  const member = useMemberContext()?.member;
  const manage = mayAct(member, "social.campaign.manage");
  const campaigns = useCampaigns();
  const [view, setView] = useState<View>("grid");
  const [creating, setCreating] = useState(false);
  const [open, setOpen] = useState<string | null>(null);
  const list = campaigns.data ?? [];
  const current = list.find((c) => c.id === open);
  return (
    <div className="space-y-4">
      <header className="flex flex-wrap items-center justify-between gap-2">
        <h2 className="text-lg font-semibold">Campaigns</h2>
        <div className="flex gap-2">
          <div role="tablist" aria-label="View" className="flex gap-1">
            {VIEWS.map((v) => (
              <button
                key={v}
                type="button"
                role="tab"
                aria-selected={view === v}
                onClick={() => setView(v)}
                className={`rounded-md px-2 py-1 text-xs capitalize ${view === v ? "bg-primary text-on-primary" : "bg-surface-elevated"}`}
              >
                {v}
              </button>
            ))}
          </div>
          {manage ? (
            <Button size="sm" onClick={() => setCreating(true)}>
              Create Campaign
            </Button>
          ) : null}
        </div>
      </header>
      <div className="flex gap-4">
        <div className="min-w-0 flex-1">
          <ListState
            loading={campaigns.isLoading}
            error={campaigns.error}
            isEmpty={list.length === 0}
            empty="No campaigns yet — create your first campaign to group and track posts."
          >
            {view === "timeline" ? (
              <Timeline list={list} onOpen={setOpen} onAdd={manage ? () => setCreating(true) : undefined} />
            ) : (
              <ul aria-label="Campaigns" className={view === "grid" ? "grid gap-3 md:grid-cols-2 xl:grid-cols-3" : "space-y-2"}>
                {list.map((c) => (
                  <li key={c.id}>
                    <button type="button" onClick={() => setOpen(c.id)} className={`${cardClass} block w-full space-y-2 text-left`}>
                      <div className="flex items-center justify-between gap-2">
                        <span className="font-medium">{c.name}</span>
                        <span className="text-xs text-text-muted">{STATE_TEXT[campaignState(c)]}</span>
                      </div>
                      <Progress c={c} />
                      <p className="text-xs text-text-muted">{(c.posts ?? []).length} posts</p>
                    </button>
                  </li>
                ))}
              </ul>
            )}
          </ListState>
        </div>
        {current ? <Drawer key={current.id} c={current} manage={manage} onClose={() => setOpen(null)} /> : null}
      </div>
      {creating ? <CreateCampaign onClose={() => setCreating(false)} /> : null}
    </div>
  );
}
