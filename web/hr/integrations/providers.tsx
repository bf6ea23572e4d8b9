// The provider cards with their connection, test, sync and disconnect, and the connect and sync dialogs.
// Credentials live only in the connect dialog's inputs and go straight into the call that sends them.
import { useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { openExternal } from "@/native/opener";
import { usePermission } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { askConfirm } from "@/ui/confirm";
import { formatDate, formatDateTime } from "@/ui/dates";
import { ActionError, useDialogAction } from "@/ui/dialog-action";
import { Dialog } from "@/ui/dialog";
import { Input } from "@/ui/input";
import { StatusBadge } from "../kit/ui";
import { useOrg } from "../kit/time-api";
import {
  hrmsBeginOAuth,
  hrmsConnectIntegration,
  hrmsDisconnectIntegration,
  hrmsSyncConfigurations,
  hrmsTestIntegration,
  hrmsUpsertSyncConfiguration,
  intKeys,
  refreshIntegrations,
  type CatalogueEntry,
  type Integration,
} from "./api";
import { moduleChip, syncLine, testOutcome } from "./jobs";

/** The provider's eight regional sign-in hosts; the first is preselected. */
export const ZOHO_DATA_CENTRES: ReadonlyArray<readonly [string, string]> = [
  ["accounts.zoho.com", "United States"],
  ["accounts.zoho.eu", "Europe"],
  ["accounts.zoho.in", "India"],
  ["accounts.zoho.com.au", "Australia"],
  ["accounts.zoho.jp", "Japan"],
  ["accounts.zoho.com.cn", "China"],
  ["accounts.zohocloud.ca", "Canada"],
  ["accounts.zoho.sa", "Saudi Arabia"],
];
const METHOD_LABEL: Record<string, string> = { oauth2: "OAuth", client_credentials: "Client credentials", api_key: "API key", file: "CSV file" };
const TONE = { connected: "green", error: "red" } as const;
const BADGE = { connected: ["active", "Connected"], error: ["failed", "Failed"] } as const;

const when = (v: string | null | undefined, none: string) => (v ? formatDateTime(v) : none);

export function ProviderCard({ entry, integration }: { entry: CatalogueEntry; integration: Integration | undefined }) {
  const qc = useQueryClient();
  const org = useOrg();
  const manage = usePermission("hrms.integration.manage");
  const credentials = usePermission("hrms.integration.credentials");
  const sync = usePermission("hrms.sync.manage");
  const [connecting, setConnecting] = useState(false);
  const [syncing, setSyncing] = useState(false);
  const [outcome, setOutcome] = useState("");
  const test = useDialogAction(true, "unknown error");
  const x = integration && integration.status !== "disconnected" ? integration : undefined;
  const status = (x?.status ?? "pending") as keyof typeof TONE;
  const runTest = () =>
    test.run(async () => {
      setOutcome("");
      try {
        setOutcome(testOutcome(await hrmsTestIntegration(x!.id)));
      } finally {
        await refreshIntegrations(qc, org);
      }
    });
  const disconnect = async () => {
    if (
      !(await askConfirm({
        title: "Disconnect",
        text: `Disconnect ${entry.label}? Credentials are deleted and sync is disabled.`,
        confirmLabel: "Disconnect",
        destructive: true,
      }))
    )
      return;
    await test.run(async () => {
      await hrmsDisconnectIntegration(x!.id);
      setOutcome("");
      await refreshIntegrations(qc, org);
    });
  };
  return (
    <div className="flex flex-col gap-2 rounded-lg border border-border bg-surface p-4 text-sm" data-testid="provider-card" data-provider={entry.provider}>
      <div className="flex items-start justify-between gap-2">
        <div>
          <h3 className="font-semibold">{entry.label}</h3>
          <p className="text-text-secondary">{x?.accountLabel ? `Account: ${x.accountLabel}` : entry.capabilities.authMethods.join(" / ")}</p>
        </div>
        <StatusBadge status={BADGE[status]?.[0] ?? "pending"} label={BADGE[status]?.[1] ?? "Pending"} tone={TONE[status] ?? "amber"} />
      </div>
      {x?.status === "connected" ? (
        <div className="flex flex-col gap-0.5 text-xs text-text-secondary">
          <span>Last test: {when(x.lastTestedAt, "never")}</span>
          {x.scopes?.length ? <span>Scopes: {x.scopes.join(", ")}</span> : null}
          <span>Last migration: {when(x.lastMigrationAt, "—")}</span>
          <span>Last sync: {when(x.lastSyncAt, "—")}</span>
        </div>
      ) : null}
      {x?.lastTestError ? <p className="text-xs text-error-text">{x.lastTestError}</p> : null}
      <div className="flex flex-wrap gap-1">
        {Object.entries(entry.capabilities.modules).map(([name, cap]) => (
          <span key={name} title={cap.notes} className="rounded-full bg-surface-elevated px-2 py-0.5 text-xs text-text-secondary">
            {moduleChip(name, cap)}
          </span>
        ))}
      </div>
      {outcome ? (
        <p role="status" data-testid="test-outcome" className={outcome.startsWith("Test failed") ? "text-error-text" : "text-text-secondary"}>
          {outcome}
        </p>
      ) : null}
      <ActionError text={test.error} />
      <div className="flex flex-wrap gap-2">
        {!x ? (
          manage || credentials ? (
            <Button size="sm" onClick={() => setConnecting(true)}>
              Connect
            </Button>
          ) : null
        ) : (
          <>
            {manage ? (
              <Button size="sm" variant="secondary" disabled={test.busy} onClick={() => void runTest()}>
                {test.busy ? "Testing…" : "Test"}
              </Button>
            ) : null}
            {sync ? (
              <Button size="sm" variant="secondary" onClick={() => setSyncing(true)}>
                Sync
              </Button>
            ) : null}
            {manage ? (
              <Button size="sm" variant="ghost" disabled={test.busy} onClick={() => void disconnect()}>
                Disconnect
              </Button>
            ) : null}
          </>
        )}
      </div>
      {connecting ? <ConnectDialog entry={entry} onClose={() => setConnecting(false)} /> : null}
      {syncing && x ? <SyncDialog integration={x} onClose={() => setSyncing(false)} /> : null}
    </div>
  );
}

function ConnectDialog({ entry, onClose }: { entry: CatalogueEntry; onClose(): void }) {
  const qc = useQueryClient();
  const org = useOrg();
  const methods = entry.capabilities.authMethods;
  const [method, setMethod] = useState(methods[0] ?? "file");
  const [domain, setDomain] = useState(ZOHO_DATA_CENTRES[0]![0]);
  // The typed values stay here: unmounting the dialog forgets them.
  const [baseUrl, setBaseUrl] = useState("");
  const [apiKey, setApiKey] = useState("");
  const [clientId, setClientId] = useState("");
  const [clientSecret, setClientSecret] = useState("");
  const action = useDialogAction(true, "Couldn't connect");
  const connect = () =>
    action.run(async () => {
      const body =
        method === "api_key"
          ? { provider: entry.provider, authMethod: method, baseUrl: baseUrl.trim(), apiKey, accountLabel: baseUrl.trim() }
          : { provider: entry.provider, authMethod: method, baseUrl: baseUrl.trim(), clientId: clientId.trim(), clientSecret, accountLabel: baseUrl.trim() };
      await hrmsConnectIntegration(body);
      setApiKey("");
      setClientSecret("");
      await refreshIntegrations(qc, org);
      onClose();
    });
  const consent = () =>
    action.run(async () => {
      const { url } = await hrmsBeginOAuth(entry.provider, domain);
      await openExternal(url);
      onClose();
    });
  const ready = method === "api_key" ? !!(baseUrl.trim() && apiKey) : !!(baseUrl.trim() && clientId.trim() && clientSecret);
  return (
    <Dialog
      open
      blocking={action.busy}
      onOpenChange={(o) => !o && onClose()}
      title={`Connect ${entry.label}`}
      description="Credentials are stored encrypted and never shown again. The connection only activates after a successful connectivity test."
    >
      <div className="flex flex-col gap-3 text-sm">
        {methods.length > 1 ? (
          <div role="radiogroup" aria-label="Connection method" className="flex gap-2">
            {methods.map((m) => (
              <Button key={m} size="sm" variant={m === method ? "default" : "secondary"} aria-pressed={m === method} onClick={() => setMethod(m)}>
                {METHOD_LABEL[m] ?? m}
              </Button>
            ))}
          </div>
        ) : null}
        {method === "oauth2" ? (
          <label className="flex flex-col gap-1">
            <span className="font-medium">Zoho data centre</span>
            <select
              aria-label="Zoho data centre"
              className="h-9 rounded-md border border-border bg-background px-2"
              value={domain}
              onChange={(e) => setDomain(e.target.value)}
            >
              {ZOHO_DATA_CENTRES.map(([host, region]) => (
                <option key={host} value={host}>
                  {region} ({host})
                </option>
              ))}
            </select>
          </label>
        ) : null}
        {method === "api_key" || method === "client_credentials" ? (
          <>
            <label className="flex flex-col gap-1">
              <span className="font-medium">Company domain / base URL</span>
              <Input
                aria-label="Company domain / base URL"
                placeholder={entry.provider === "keka" ? "https://yourcompany.keka.com" : "https://hr.example.com"}
                value={baseUrl}
                onChange={(e) => setBaseUrl(e.target.value)}
              />
            </label>
            {method === "api_key" ? (
              <label className="flex flex-col gap-1">
                <span className="font-medium">API key</span>
                <Input aria-label="API key" type="password" autoComplete="off" value={apiKey} onChange={(e) => setApiKey(e.target.value)} />
              </label>
            ) : (
              <>
                <label className="flex flex-col gap-1">
                  <span className="font-medium">Client ID</span>
                  <Input aria-label="Client ID" type="password" autoComplete="off" value={clientId} onChange={(e) => setClientId(e.target.value)} />
                </label>
                <label className="flex flex-col gap-1">
                  <span className="font-medium">Client secret</span>
                  <Input aria-label="Client secret" type="password" autoComplete="off" value={clientSecret} onChange={(e) => setClientSecret(e.target.value)} />
                </label>
              </>
            )}
          </>
        ) : null}
        {method === "file" ? (
          <p className="text-text-secondary">{`No API connection — migrations run through CSV exports from ${entry.label}. Use "New migration" and upload the exported file.`}</p>
        ) : null}
        <ActionError text={action.error} />
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={onClose} disabled={action.busy}>
            Cancel
          </Button>
          {method === "oauth2" ? (
            <Button onClick={() => void consent()} disabled={action.busy}>
              Open provider consent
            </Button>
          ) : method === "file" ? null : (
            <Button onClick={() => void connect()} disabled={action.busy || !ready}>
              Connect
            </Button>
          )}
        </div>
      </div>
    </Dialog>
  );
}

const SYNC_NOTE =
  "Sensitive fields (date of birth, gender, address, bank/statutory data) are never synced unless a sensitive-fields policy is explicitly enabled through the API with an auditable grant.";

function SyncDialog({ integration, onClose }: { integration: Integration; onClose(): void }) {
  const qc = useQueryClient();
  const org = useOrg();
  const manage = usePermission("hrms.sync.manage");
  const configs = useQuery({ queryKey: intKeys.sync(org, integration.id), queryFn: () => hrmsSyncConfigurations(integration.id) });
  const cfg = configs.data?.find((c) => c.module === "employees");
  const action = useDialogAction(true, "Couldn't change the sync");
  const toggle = () =>
    action.run(async () => {
      await hrmsUpsertSyncConfiguration(integration.id, {
        module: "employees",
        direction: "inbound",
        enabled: !cfg?.enabled,
        pollIntervalMinutes: cfg?.pollIntervalMinutes ?? 60,
        fieldPolicies: cfg?.fieldPolicies ?? {},
      });
      await refreshIntegrations(qc, org);
    });
  const connected = integration.status === "connected";
  return (
    <Dialog
      open
      blocking={action.busy}
      onOpenChange={(o) => !o && onClose()}
      title={`Sync — ${integration.label}`}
      description="Opt-in synchronisation. Inbound reads provider records and applies them under your field policies; outbound requires a verified provider write path. Deletions never propagate automatically."
    >
      <div className="flex flex-col gap-3 text-sm" data-testid="sync-dialog">
        <p data-testid="sync-line">{configs.isPending ? "…" : syncLine(cfg)}</p>
        {cfg?.lastRunAt ? (
          <p className="text-text-secondary">
            Last run: {formatDate(cfg.lastRunAt)} · scanned {cfg.health?.scanned ?? 0} · applied {cfg.health?.applied ?? 0} · conflicts{" "}
            {cfg.health?.conflicts ?? 0}
          </p>
        ) : null}
        {!connected ? <p className="text-text-secondary">Connect and pass a connectivity test before enabling sync.</p> : null}
        <p className="text-xs text-text-muted">{SYNC_NOTE}</p>
        <ActionError text={action.error} />
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={onClose} disabled={action.busy}>
            Close
          </Button>
          {manage && connected ? (
            <Button onClick={() => void toggle()} disabled={action.busy || configs.isPending}>
              {cfg?.enabled ? "Disable" : "Enable inbound"}
            </Button>
          ) : null}
        </div>
      </div>
    </Dialog>
  );
}
