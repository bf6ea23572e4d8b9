// The campaign page, refreshed every 5 s: its figures, the count per stage, the actions, the email
// template editor and the tabs Overview (discovery runs), Companies, Outreach and Activity.
import { useState } from "react";
import { errorToast, toast } from "@/store/toasts";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { SkeletonRows } from "@/ui/misc";
import { send } from "./api";
import { canSendBatch, initialTemplate, statusAction, templateSaveBody } from "./campaign";
import { approvalLabel, STATUS_TONE, useCampaignActions } from "./CampaignsView";
import { FitBadge, GrowthLink, Label, LoadFailed, ToneBadge } from "./common";
import { TEXTAREA } from "./MessageEditor";
import { useCampaign, useCampaignCompanies, useCampaignMessages, useRefreshAll, type CampaignFull } from "./outreach-api";
import { activityMark, growthDate, relativeTime, stageLabel, stageTone, STAGE_ORDER, words } from "./vocab";

const TABS = ["Overview", "Companies", "Outreach", "Activity"] as const;
type Tab = (typeof TABS)[number];

export function CampaignPage({ id }: { id: string }) {
  const campaign = useCampaign(id);
  const setTab = useMainStore((s) => s.setGrowthTab);
  const [tab, setPageTab] = useState<Tab>("Overview");
  const [editing, setEditing] = useState(false);
  const actions = useCampaignActions();
  if (campaign.isError && !campaign.data) return <LoadFailed error={campaign.error} retry={() => void campaign.refetch()} />;
  if (!campaign.data) return <SkeletonRows rows={8} />;
  const c = campaign.data;
  const next = statusAction(c.status);
  const figures: Array<[string, string | number]> = [
    ["Status", c.status],
    ["Companies", c.stats.companies],
    ["Contacts", c.stats.contacts],
    ["Emails sent", c.stats.sent],
    ["Replies", c.stats.replies],
    ["Approval", approvalLabel(c.approvalMode)],
  ];
  return (
    <section className="flex flex-col gap-4 p-6">
      <button type="button" className="self-start text-xs text-primary hover:underline" onClick={() => setTab("campaigns")}>
        ← Campaigns
      </button>
      <header className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <div className="flex items-center gap-2">
            <h1 className="text-xl font-semibold">{c.name}</h1>
            <ToneBadge tone={STATUS_TONE[c.status] ?? "neutral"}>{c.status}</ToneBadge>
          </div>
          <p className="text-sm text-text-muted">
            {c.icpProfile?.name ?? "No ICP"} · {c.country || "anywhere"} · target {c.targetCount} companies
          </p>
        </div>
        <div className="flex flex-wrap gap-2">
          {c.status !== "COMPLETED" ? (
            <Button size="sm" variant="secondary" onClick={() => void actions.discover(c)}>
              Run discovery
            </Button>
          ) : null}
          <Button size="sm" variant="secondary" onClick={() => setEditing(true)}>
            Email template
          </Button>
          {canSendBatch(c) ? (
            <Button size="sm" variant="secondary" onClick={() => void actions.sendBatch(c, "page")}>
              Send batch
            </Button>
          ) : null}
          <Button size="sm" variant="secondary" onClick={() => void actions.sendApproved(c)}>
            Send approved
          </Button>
          {next ? (
            <Button size="sm" variant="secondary" onClick={() => void actions.status(c, next)}>
              {next.label}
            </Button>
          ) : null}
        </div>
      </header>
      <dl className="grid grid-cols-3 gap-3 lg:grid-cols-6">
        {figures.map(([label, value]) => (
          <div key={label} className="rounded-md border border-border p-3">
            <dt className="text-xs text-text-muted">{label}</dt>
            <dd className="text-lg font-semibold" data-testid={`figure-${label}`}>
              {value}
            </dd>
          </div>
        ))}
      </dl>
      <div aria-label="Pipeline breakdown" className="flex flex-wrap gap-2">
        {STAGE_ORDER.filter((s) => c.stageBreakdown[s]).map((s) => (
          <ToneBadge key={s} tone={stageTone(s)}>
            {stageLabel(s)}: {c.stageBreakdown[s]}
          </ToneBadge>
        ))}
      </div>
      <div role="tablist" className="flex gap-1 border-b border-border">
        {TABS.map((t) => (
          <button
            key={t}
            role="tab"
            type="button"
            aria-selected={tab === t}
            onClick={() => setPageTab(t)}
            className={`px-3 py-2 text-sm ${tab === t ? "border-b-2 border-primary font-medium" : "text-text-muted"}`}
          >
            {t}
          </button>
        ))}
      </div>
      <div role="tabpanel">
        {tab === "Overview" ? <Runs c={c} /> : null}
        {tab === "Companies" ? <Companies id={c.id} /> : null}
        {tab === "Outreach" ? <Messages id={c.id} /> : null}
        {tab === "Activity" ? <Activity c={c} /> : null}
      </div>
      {editing ? <TemplateEditor c={c} onClose={() => setEditing(false)} /> : null}
    </section>
  );
}

function Runs({ c }: { c: CampaignFull }) {
  if (!c.discoveryRuns.length) return <p className="text-sm text-text-muted">No runs yet — click Run discovery.</p>;
  const heads = ["Run", "Status", "Found", "Inserted", "Duplicates", "Filtered", "Qualified", "Started"];
  return (
    <table className="w-full text-sm" aria-label="Discovery runs">
      <thead className="text-left text-xs text-text-muted">
        <tr>
          {heads.map((h) => (
            <th key={h} className="py-1">
              {h}
            </th>
          ))}
        </tr>
      </thead>
      <tbody className="divide-y divide-border">
        {c.discoveryRuns.map((r) => (
          <tr key={r.id}>
            <td className="py-1.5 font-mono text-xs">{r.id.slice(0, 8)}</td>
            <td>{words(r.status)}</td>
            <td>{r.found}</td>
            <td>{r.inserted}</td>
            <td>{r.duplicates}</td>
            <td>{r.filtered}</td>
            <td>{r.qualified}</td>
            <td className="text-text-muted">{relativeTime(r.createdAt)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function Companies({ id }: { id: string }) {
  const list = useCampaignCompanies(id);
  if (list.isError && !list.data) return <LoadFailed error={list.error} retry={() => void list.refetch()} />;
  if (!list.data) return <SkeletonRows rows={6} />;
  if (!list.data.items.length) return <p className="text-sm text-text-muted">No companies match</p>;
  return (
    <ul className="flex flex-col divide-y divide-border text-sm" aria-label="Campaign companies">
      {list.data.items.map((co) => (
        <li key={co.id} className="flex flex-wrap items-center gap-2 py-1.5">
          <GrowthLink href={`/companies/${co.id}`}>{co.name}</GrowthLink>
          <FitBadge score={co.icpScore} />
          <ToneBadge tone={stageTone(co.stage)}>{stageLabel(co.stage)}</ToneBadge>
          <span className="text-text-muted">{[co.industry, co.city].filter(Boolean).join(" · ")}</span>
        </li>
      ))}
    </ul>
  );
}

function Messages({ id }: { id: string }) {
  const list = useCampaignMessages(id);
  if (list.isError && !list.data) return <LoadFailed error={list.error} retry={() => void list.refetch()} />;
  if (!list.data) return <SkeletonRows rows={6} />;
  if (!list.data.items.length) return <p className="text-sm text-text-muted">No messages in this campaign.</p>;
  return (
    <ul className="flex flex-col divide-y divide-border text-sm" aria-label="Campaign messages">
      {list.data.items.map((m) => (
        <li key={m.id} className="flex flex-wrap items-center gap-2 py-1.5">
          <span className="font-medium">{m.subject}</span>
          <span className="text-text-muted">{m.company?.name ?? "—"}</span>
          <span className="text-text-muted">{m.contact?.email ?? "no email"}</span>
          <span className="ml-auto" title={m.error ?? undefined}>
            {words(m.status)}
          </span>
          <span className="text-xs text-text-muted">{growthDate(m.createdAt)}</span>
        </li>
      ))}
    </ul>
  );
}

function Activity({ c }: { c: CampaignFull }) {
  if (!c.recentActivity.length) return <p className="text-sm text-text-muted">No activity yet.</p>;
  return (
    <ul className="flex flex-col gap-1.5 text-sm" aria-label="Campaign activity">
      {c.recentActivity.map((a) => (
        <li key={a.id} className="flex gap-2">
          <span aria-hidden>{activityMark(a.type)}</span>
          <span>{a.message}</span>
          {a.company ? <span className="text-text-muted">{a.company.name}</span> : null}
          <span className="ml-auto text-xs text-text-muted">{relativeTime(a.createdAt)}</span>
        </li>
      ))}
    </ul>
  );
}

function TemplateEditor({ c, onClose }: { c: CampaignFull; onClose: () => void }) {
  const [start] = useState(() => initialTemplate(c, __CORVANTA_PROFILE__.publicWebOrigin));
  const [subjects, setSubjects] = useState(start.subjects);
  const [body, setBody] = useState(start.body);
  const [busy, setBusy] = useState(false);
  const refreshAll = useRefreshAll();
  const save = async () => {
    setBusy(true);
    try {
      await send("PATCH", `/campaigns/${encodeURIComponent(c.id)}`, templateSaveBody(c, subjects, body));
      toast.success("Template saved");
      onClose();
      void refreshAll();
    } catch (e) {
      errorToast(e);
    } finally {
      setBusy(false);
    }
  };
  return (
    <Dialog open onOpenChange={(o) => !o && !busy && onClose()} title="Email template" className="max-h-[90vh] w-[min(92vw,44rem)] overflow-y-auto">
      <div className="flex flex-col gap-3">
        <label className="flex flex-col gap-1">
          <Label>Subject lines — one per line (rotated per company)</Label>
          <textarea aria-label="Subject lines" className={`${TEXTAREA} min-h-28`} value={subjects} onChange={(e) => setSubjects(e.target.value)} />
        </label>
        <label className="flex flex-col gap-1">
          <Label>Body</Label>
          <textarea aria-label="Template body" className={`${TEXTAREA} min-h-64`} value={body} onChange={(e) => setBody(e.target.value)} />
        </label>
        <p className="text-xs text-text-muted">
          Placeholders: {"{{Company}}, {{FirstName}}, {{PersonalizedObservation}}, {{city}}, {{industry}}, {{employeeCount}}"}. Generic mailboxes are greeted
          “Hi there,”.
        </p>
        <div className="flex justify-end gap-2">
          <Button variant="ghost" disabled={busy} onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={busy || !body.trim()} onClick={() => void save()}>
            Save template
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
