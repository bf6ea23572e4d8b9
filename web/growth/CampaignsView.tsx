// Campaigns: a card per campaign with the actions its status allows, "New campaign", and deletion
// after a confirmation that names what goes with it.
import { useState, type ReactNode } from "react";
import { askConfirm } from "@/ui/confirm";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { Input } from "@/ui/input";
import { SkeletonRows } from "@/ui/misc";
import { send, useCampaigns, useIcpProfiles } from "./api";
import { batchNotices, canSendBatch, deleteQuestion, statusAction, type BatchResult } from "./campaign";
import { GrowthLink, Label, LoadFailed, SELECT, ToneBadge } from "./common";
import { DISCOVERY_COUNTRIES } from "./discover";
import { TEXTAREA } from "./MessageEditor";
import { useRefreshAll, type CampaignFull } from "./outreach-api";
import type { Tone } from "./vocab";

export const STATUS_TONE: Record<string, Tone> = { DRAFT: "neutral", ACTIVE: "green", PAUSED: "amber", COMPLETED: "blue" };
export const APPROVAL_MODES: Array<[string, string]> = [
  ["MANUAL", "Manual approval"],
  ["SEMI_AUTO", "Semi-automated"],
  ["AUTO", "Automated"],
];
export const approvalLabel = (m: string) => APPROVAL_MODES.find(([k]) => k === m)?.[1] ?? m;
const path = (id: string) => `/campaigns/${encodeURIComponent(id)}`;

/** The actions a campaign's card and page share; every answer refreshes the campaign reads. */
export function useCampaignActions() {
  const refreshAll = useRefreshAll();
  const run = async <R,>(work: () => Promise<R>, done: (r: R) => string[]) => {
    try {
      const r = await work();
      for (const line of done(r)) toast.success(line);
    } catch (e) {
      errorToast(e);
    } finally {
      void refreshAll();
    }
  };
  return {
    discover: (c: CampaignFull) =>
      run(
        () => send("POST", `${path(c.id)}/discover`),
        () => ["Discovery started — watch progress on Discover"],
      ),
    sendBatch: (c: CampaignFull, where: "page" | "list") =>
      run(
        () => send<BatchResult>("POST", `${path(c.id)}/send-template`),
        (r) => batchNotices(r, where),
      ),
    sendApproved: (c: CampaignFull) =>
      run(
        () => send<{ queued: number }>("POST", "/outreach/send-approved", { campaignId: c.id }),
        (r) => [`${r.queued} message(s) queued`],
      ),
    status: (c: CampaignFull, next: { label: string; call: "pause" | "resume" }) =>
      run(
        () => send("POST", `${path(c.id)}/${next.call}`),
        () => [next.label === "Activate" ? "Campaign activated" : next.call === "pause" ? "Campaign paused" : "Campaign resumed"],
      ),
  };
}

export function CampaignsView() {
  const list = useCampaigns();
  const [creating, setCreating] = useState(false);
  const actions = useCampaignActions();
  const refreshAll = useRefreshAll();
  const remove = async (c: CampaignFull) => {
    const ok = await askConfirm({
      title: "Delete campaign",
      text: deleteQuestion({ name: c.name, companies: c.stats.companies, contacts: c.stats.contacts, messages: c.stats.messages }),
      confirmLabel: "Delete",
      destructive: true,
    });
    if (!ok) return;
    try {
      const r = await send<{ companiesDeleted: number }>("DELETE", path(c.id));
      toast.success(`Campaign deleted — ${r.companiesDeleted} companies removed`);
    } catch (e) {
      errorToast(e);
    } finally {
      void refreshAll();
    }
  };
  const campaigns = list.data as CampaignFull[] | undefined;
  return (
    <section className="flex flex-col gap-4 p-6">
      <header className="flex flex-wrap items-center justify-between gap-2">
        <h1 className="text-xl font-semibold">Campaigns</h1>
        <Button onClick={() => setCreating(true)}>New campaign</Button>
      </header>
      {list.isError && !list.data ? (
        <LoadFailed error={list.error} retry={() => void list.refetch()} />
      ) : !campaigns ? (
        <SkeletonRows rows={4} />
      ) : !campaigns.length ? (
        <p className="text-sm text-text-muted">No campaigns yet — create one or start discovery.</p>
      ) : (
        <ul className="grid grid-cols-1 gap-3 xl:grid-cols-2" aria-label="Campaigns">
          {campaigns.map((c) => {
            const next = statusAction(c.status);
            return (
              <li key={c.id} className="flex flex-col gap-2 rounded-md border border-border bg-surface p-4" data-testid="campaign-card">
                <div className="flex flex-wrap items-center gap-2">
                  <GrowthLink href={`/campaigns/${c.id}`} className="font-semibold">
                    {c.name}
                  </GrowthLink>
                  <ToneBadge tone={STATUS_TONE[c.status] ?? "neutral"}>{c.status}</ToneBadge>
                </div>
                <p className="text-sm text-text-muted">
                  {c.stats.companies} companies · {c.stats.contacts} contacts · {c.stats.sent} sent · {c.stats.replies} replies ·{" "}
                  {approvalLabel(c.approvalMode)}
                </p>
                <div className="flex flex-wrap gap-2">
                  <Button size="sm" variant="secondary" onClick={() => void actions.discover(c)}>
                    Discover
                  </Button>
                  {canSendBatch(c) ? (
                    <Button size="sm" variant="secondary" onClick={() => void actions.sendBatch(c, "list")}>
                      Send batch
                    </Button>
                  ) : null}
                  {next ? (
                    <Button size="sm" variant="secondary" onClick={() => void actions.status(c, next)}>
                      {next.label}
                    </Button>
                  ) : null}
                  <Button size="sm" variant="ghost" className="text-red-600" onClick={() => void remove(c)}>
                    Delete
                  </Button>
                </div>
              </li>
            );
          })}
        </ul>
      )}
      {creating ? <NewCampaign onClose={() => setCreating(false)} /> : null}
    </section>
  );
}

const PLACEHOLDERS =
  "{{companyName}}, {{firstName}}, {{contactName}}, {{contactTitle}}, {{industry}}, {{city}}, {{country}}, {{employeeCount}}, {{domain}}, {{website}}";

function NewCampaign({ onClose }: { onClose: () => void }) {
  const profiles = useIcpProfiles();
  const refreshAll = useRefreshAll();
  const [f, setF] = useState({
    name: "",
    icpProfileId: "",
    country: "India",
    targetCount: "100",
    approvalMode: "MANUAL",
    dailySendLimit: "25",
    objective: "",
    subjectTemplate: "",
    bodyTemplate: "",
  });
  const [busy, setBusy] = useState(false);
  const set = (k: keyof typeof f) => (e: { target: { value: string } }) => setF({ ...f, [k]: e.target.value });
  const create = async () => {
    setBusy(true);
    try {
      await send("POST", "/campaigns", {
        name: f.name.trim(),
        icpProfileId: f.icpProfileId || null,
        country: f.country,
        targetCount: Number(f.targetCount),
        approvalMode: f.approvalMode,
        dailySendLimit: Number(f.dailySendLimit),
        objective: f.objective.trim() || null,
        subjectTemplate: f.subjectTemplate.trim() || null,
        bodyTemplate: f.bodyTemplate.trim() ? f.bodyTemplate : null,
        status: "DRAFT",
        sources: ["google_places"],
      });
      toast.success("Campaign created");
      onClose();
      void refreshAll();
    } catch (e) {
      errorToast(e);
    } finally {
      setBusy(false);
    }
  };
  const field = (label: string, el: ReactNode) => (
    <label className="flex flex-col gap-1">
      <Label>{label}</Label>
      {el}
    </label>
  );
  return (
    <Dialog open onOpenChange={(o) => !o && !busy && onClose()} title="New campaign" className="max-h-[90vh] w-[min(92vw,40rem)] overflow-y-auto">
      <form
        className="grid grid-cols-2 gap-3"
        onSubmit={(e) => {
          e.preventDefault();
          if (f.name.trim()) void create();
        }}
      >
        <div className="col-span-2">{field("Name", <Input aria-label="Name" required value={f.name} onChange={set("name")} />)}</div>
        {field(
          "ICP profile",
          <select aria-label="ICP profile" className={SELECT} value={f.icpProfileId} onChange={set("icpProfileId")}>
            <option value="">— default —</option>
            {(profiles.data ?? []).map((p) => (
              <option key={p.id} value={p.id}>
                {p.name}
              </option>
            ))}
          </select>,
        )}
        {field(
          "Country",
          <select aria-label="Country" className={SELECT} value={f.country} onChange={set("country")}>
            {DISCOVERY_COUNTRIES.map((c) => (
              <option key={c}>{c}</option>
            ))}
          </select>,
        )}
        {field("Target companies", <Input aria-label="Target companies" type="number" min={0} value={f.targetCount} onChange={set("targetCount")} />)}
        {field(
          "Approval mode",
          <select aria-label="Approval mode" className={SELECT} value={f.approvalMode} onChange={set("approvalMode")}>
            {APPROVAL_MODES.map(([k, label]) => (
              <option key={k} value={k}>
                {label}
              </option>
            ))}
          </select>,
        )}
        {field("Daily send limit", <Input aria-label="Daily send limit" type="number" min={0} value={f.dailySendLimit} onChange={set("dailySendLimit")} />)}
        {field("Objective", <Input aria-label="Objective" value={f.objective} onChange={set("objective")} />)}
        <div className="col-span-2">
          {field("Subject template", <Input aria-label="Subject template" value={f.subjectTemplate} onChange={set("subjectTemplate")} />)}
        </div>
        <div className="col-span-2 flex flex-col gap-1">
          {field("Body template", <textarea aria-label="Body template" className={TEXTAREA} value={f.bodyTemplate} onChange={set("bodyTemplate")} />)}
          <p className="text-xs text-text-muted">Placeholders: {PLACEHOLDERS}</p>
          <p className="text-xs text-text-muted">Leave empty for AI-generated outreach.</p>
        </div>
        <div className="col-span-2 flex justify-end gap-2">
          <Button type="button" variant="ghost" disabled={busy} onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" disabled={busy || !f.name.trim()}>
            Create campaign
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
