// Integrations: the product link's state, a simulated lifecycle webhook through the service's real
// verification path, the inbound e-mail relay, the synced prospects and the webhook log (read every
// 5 s while this page is open).
import { useState, type ReactNode } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { SkeletonRows } from "@/ui/misc";
import { TABLE_GAPS } from "@/ui/table";
import { send } from "./api";
import { GrowthLink, Label, LoadFailed, SELECT, ToneBadge, Read } from "./common";
import { syncTone } from "./figures";
import { useBestCompanies, useIntegrationStatus, useSync, useWebhookLog } from "./numbers-api";
import { relativeTime, stageLabel } from "./vocab";

export const LIFECYCLE_EVENTS = ["TRIAL_STARTED", "WORKSPACE_CREATED", "USER_ACTIVATED", "SUBSCRIPTION_STARTED", "CUSTOMER_CREATED"];

export const Card = ({ title, children, description }: { title: string; children: ReactNode; description?: string }) => (
  <section className="rounded-lg border border-border bg-surface p-4" aria-label={title}>
    <h2 className="text-sm font-semibold">{title}</h2>
    {description ? <p className="mt-0.5 text-sm text-text-muted">{description}</p> : null}
    <div className="mt-3">{children}</div>
  </section>
);

export const Facts = ({ rows }: { rows: Array<[string, ReactNode]> }) => (
  <dl className="grid grid-cols-[max-content_1fr] gap-x-4 gap-y-1 text-sm">
    {rows.map(([k, v]) => (
      <div key={k} className="contents">
        <dt className="text-text-muted">{k}</dt>
        <dd className="min-w-0 break-words">{v}</dd>
      </div>
    ))}
  </dl>
);

export function IntegrationsView() {
  const status = useIntegrationStatus();
  const s = status.data;
  return (
    <div className="flex flex-col gap-4 p-6">
      <header>
        <h1 className="text-xl font-semibold">Integrations</h1>
        <p className="text-sm text-text-muted">The ONLY channel to Corvanta — signed REST calls + verified webhooks.</p>
      </header>
      {status.isError && !s ? (
        <LoadFailed error={status.error} retry={() => void status.refetch()} />
      ) : !s ? (
        <SkeletonRows rows={4} />
      ) : (
        <div className="grid grid-cols-1 gap-4 xl:grid-cols-2">
          <Card title="Corvanta product link">
            <Facts
              rows={[
                ["Status", <ToneBadge tone={s.corvanta.enabled ? "green" : "neutral"}>{s.corvanta.enabled ? "enabled" : "disabled"}</ToneBadge>],
                ["Mode", s.corvanta.mode],
                ["API URL", s.corvanta.apiUrl || "—"],
                ["API key", s.corvanta.apiKeyConfigured ? "configured" : "not set"],
                ["Webhook secret", s.corvanta.webhookSecretConfigured ? "rotated" : "dev default"],
              ]}
            />
            <p className="mt-3 rounded-md border border-border p-2 text-xs text-text-muted">
              Outbound: CORVANTA_API_URL + CORVANTA_API_KEY (+ HMAC signature). Inbound: POST /api/webhooks/corvanta verified via x-corvanta-signature. Set
              CORVANTA_INTEGRATION_ENABLED=true to send real requests — disabled mode logs locally without network calls.
            </p>
          </Card>
          <Card
            title="Inbound email events"
            description="Replies, bounces, complaints and delivery signals from your inbound-parse relay (SES inbound, Mailgun Routes, SendGrid Inbound Parse, ImprovMX forwarder)."
          >
            <Facts
              rows={[
                [
                  "Status",
                  <ToneBadge tone={s.email.inboundWebhook.configured ? "green" : "amber"}>
                    {s.email.inboundWebhook.configured ? "configured" : "not configured"}
                  </ToneBadge>,
                ],
                ["Endpoint", <code className="text-xs">{s.email.inboundWebhook.path || "/growth/webhooks/email/inbound"}</code>],
              ]}
            />
            <p className="mt-3 text-xs text-text-muted">
              The relay signs every request with HMAC-SHA256 in the headers x-growth-signature and x-growth-timestamp, over the timestamp, &quot;.&quot; and the
              body, with the secret GROWTH_EMAIL_WEBHOOK_SECRET. Without that secret the endpoint is disabled.
            </p>
          </Card>
        </div>
      )}
      <Simulate />
      <SyncedProspects />
      <WebhookLog />
    </div>
  );
}

function Simulate() {
  const qc = useQueryClient();
  const best = useBestCompanies(100);
  const [companyId, setCompanyId] = useState("");
  const [event, setEvent] = useState(LIFECYCLE_EVENTS[0]!);
  const [busy, setBusy] = useState(false);
  const chosen = companyId || best.data?.items[0]?.id || "";
  const fire = async () => {
    setBusy(true);
    try {
      await send("POST", "/webhooks/simulate", { event, data: { companyId: chosen, workspaceId: `ws-${Date.now()}` } });
      toast.success("Webhook simulated — watch the pipeline move");
      for (const k of ["growth-integrations", "pipeline", "companies", "company", "growth-analytics"]) void qc.invalidateQueries({ queryKey: [k] });
    } catch (e) {
      errorToast(e);
    } finally {
      setBusy(false);
    }
  };
  return (
    <Card title="Simulate inbound webhook (dev)">
      <div className="flex flex-wrap items-end gap-3">
        <label className="flex flex-col gap-1">
          <Label>Company</Label>
          <select aria-label="Company" className={`${SELECT} w-72`} value={chosen} onChange={(e) => setCompanyId(e.target.value)}>
            {(best.data?.items ?? []).map((c) => (
              <option key={c.id} value={c.id}>
                {c.name} ({c.icpScore})
              </option>
            ))}
          </select>
        </label>
        <label className="flex flex-col gap-1">
          <Label>Event</Label>
          <select aria-label="Event" className={SELECT} value={event} onChange={(e) => setEvent(e.target.value)}>
            {LIFECYCLE_EVENTS.map((ev) => (
              <option key={ev} value={ev}>
                {ev}
              </option>
            ))}
          </select>
        </label>
        <Button disabled={busy || !chosen} onClick={() => void fire()}>
          Fire {event}
        </Button>
      </div>
    </Card>
  );
}

function SyncedProspects() {
  const sync = useSync();
  return (
    <Card title="Synced prospects">
      <Read query={sync} rows={3}>
        {(data) =>
          data.length === 0 ? (
            <p className="text-sm text-text-muted">Nothing synced yet.</p>
          ) : (
            <table className={`w-full text-left text-sm ${TABLE_GAPS}`} aria-label="Synced prospects">
              <thead className="text-xs text-text-muted">
                <tr>
                  <th className="py-1">Company</th>
                  <th>Stage</th>
                  <th>Last event</th>
                  <th>Status</th>
                  <th>Synced</th>
                </tr>
              </thead>
              <tbody className="divide-y divide-border">
                {data.map((r) => (
                  <tr key={r.companyId}>
                    <td className="py-1">
                      <GrowthLink href={`/companies/${r.companyId}`}>{r.company?.name ?? r.companyId}</GrowthLink>
                    </td>
                    <td>{stageLabel(r.company?.stage ?? r.stage ?? "")}</td>
                    <td>{r.lastEvent || "—"}</td>
                    <td>
                      <ToneBadge tone={syncTone(r.status)}>{r.status}</ToneBadge>
                    </td>
                    <td className="whitespace-nowrap text-text-muted">{r.lastSyncAt ? relativeTime(r.lastSyncAt) : "—"}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          )
        }
      </Read>
    </Card>
  );
}

const WEBHOOK_TONES: Record<string, "green" | "red" | "neutral"> = { PROCESSED: "green", FAILED: "red", IGNORED: "neutral" };

function WebhookLog() {
  const log = useWebhookLog();
  return (
    <Card title="Webhook log">
      <Read query={log} rows={3}>
        {(data) =>
          data.length === 0 ? (
            <p className="text-sm text-text-muted">No webhooks received.</p>
          ) : (
            <table className={`w-full text-left text-sm ${TABLE_GAPS}`} aria-label="Webhook log">
              <thead className="text-xs text-text-muted">
                <tr>
                  <th className="py-1">Event</th>
                  <th>Source</th>
                  <th>Status</th>
                  <th>Received</th>
                </tr>
              </thead>
              <tbody className="divide-y divide-border">
                {data.map((w) => (
                  <tr key={w.id}>
                    <td className="py-1">{w.event}</td>
                    <td>{w.source}</td>
                    <td>
                      <ToneBadge tone={WEBHOOK_TONES[w.status] ?? "amber"} title={w.error ?? undefined}>
                        {w.status}
                      </ToneBadge>
                    </td>
                    <td className="whitespace-nowrap text-text-muted">{relativeTime(w.receivedAt)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          )
        }
      </Read>
    </Card>
  );
}
