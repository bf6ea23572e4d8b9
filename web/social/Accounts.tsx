// Social accounts: the connected accounts with their health, the platform catalogue that starts a
// connection in the browser, and the choice of accounts when the browser hands a connection back.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { isNativeHost } from "@/native/ipc";
import { openExternal } from "@/native/opener";
import { useMainStore } from "@/store/main";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { useMemberContext } from "@/shell/member-context";
import { mayAct } from "./access";
import { abandonConnect, confirmConnect, disconnectAccount, getCandidates, startConnect, type Account } from "./api";
import { Avatar, ListState, NetworkBadge, Section, cardClass, fieldClass } from "./bits";
import { CATALOGUE, CONNECT_NOTICE, connectOffer } from "./catalogue";
import { accountHealth, accountTypeText, network, plural, relativeTime } from "./format";
import { socialKey, useAccounts, useOrg, useProviders, useRefresh } from "./queries";

/** Starts (or renews) a connection: the service's consent address, in the system browser inside the host. */
export async function beginConnect(provider: string): Promise<void> {
  const inHost = isNativeHost();
  const { url } = await startConnect(provider, inHost);
  if (inHost) {
    await openExternal(url);
    toast.info(CONNECT_NOTICE);
  } else window.location.assign(url);
}

function Catalogue() {
  const providers = useProviders();
  const [busy, setBusy] = useState<string | null>(null);
  const connect = (provider: string) => {
    setBusy(provider);
    beginConnect(provider)
      .catch(errorToast)
      .finally(() => setBusy(null));
  };
  return (
    <section aria-label="Link a New Platform" className={cardClass}>
      <h3 className="mb-3 font-medium">Link a New Platform</h3>
      <div className="grid gap-3 md:grid-cols-2 xl:grid-cols-4">
        {CATALOGUE.map((e) => {
          const offer = connectOffer(e, providers.data ?? []);
          return (
            <article key={e.provider} data-provider={e.provider} className="flex flex-col gap-2 rounded-md border border-border p-3">
              <div className="flex items-center gap-2">
                <span aria-hidden className="inline-block h-3 w-3 rounded-full ring-1 ring-border" style={{ background: network(e.provider).colour }} />
                <span className="font-medium">{e.name}</span>
                <span className="text-xs text-text-muted">{e.kind}</span>
              </div>
              <p className="text-sm text-text-secondary">{e.description}</p>
              <ul className="list-disc pl-5 text-xs text-text-secondary">
                {e.capabilities.map((c) => (
                  <li key={c}>{c}</li>
                ))}
              </ul>
              <p className="text-xs text-text-muted">Permissions: {e.permissions.join(", ")}</p>
              <div className="mt-auto">
                {offer.connect ? (
                  <Button size="sm" disabled={busy !== null} onClick={() => connect(e.provider)}>
                    {offer.text}
                  </Button>
                ) : (
                  <p className="text-xs text-text-muted">{offer.text}</p>
                )}
              </div>
            </article>
          );
        })}
      </div>
    </section>
  );
}

/** The accounts a connection handed back: all chosen to begin with. */
function ChooseAccounts({ token }: { token: string }) {
  const org = useOrg();
  const setToken = useMainStore((s) => s.setPendingSocialConnectToken);
  const refresh = useRefresh();
  const candidates = useQuery({
    queryKey: socialKey(org, "connect", token),
    queryFn: () => getCandidates(token),
    retry: false,
    meta: { suppressErrorToast: true },
  });
  const [unticked, setUnticked] = useState<string[]>([]);
  const [busy, setBusy] = useState(false);
  const list = candidates.data?.accounts ?? [];
  const chosen = list.filter((c) => !unticked.includes(c.providerAccountId)).map((c) => c.providerAccountId);
  const close = () => {
    setToken(null);
    // The pending connection is of no further use; a failure here changes nothing for the member.
    abandonConnect(token).catch(() => {});
  };
  const confirm = async () => {
    setBusy(true);
    try {
      const linked = await confirmConnect(token, chosen);
      toast.success(linked.length ? `${plural(linked.length, "account")} connected.` : "No accounts connected.");
      setToken(null);
      await refresh();
    } catch (e) {
      errorToast(e);
    } finally {
      setBusy(false);
    }
  };
  return (
    <Dialog open onOpenChange={(o) => !o && !busy && close()} title="Choose accounts to connect">
      {candidates.isLoading ? <p className="text-sm text-text-muted">Loading discovered accounts…</p> : null}
      {candidates.error ? (
        <div className="space-y-3">
          <p role="alert" className="text-sm text-red-600">
            {candidates.error instanceof Error ? candidates.error.message : "Something went wrong"}
          </p>
          <div className="flex justify-end">
            <Button variant="secondary" onClick={close}>
              Close
            </Button>
          </div>
        </div>
      ) : null}
      {candidates.data ? (
        <div className="space-y-3">
          <p className="text-sm">
            {network(candidates.data.provider).label} returned {plural(list.length, "account")} — select which to link to Corvanta.
          </p>
          <ul className="space-y-1">
            {list.map((c) => (
              <li key={c.providerAccountId}>
                <label className="flex items-center gap-2 rounded-md px-2 py-1 text-sm hover:bg-surface-elevated">
                  <input
                    type="checkbox"
                    checked={!unticked.includes(c.providerAccountId)}
                    onChange={(e) => setUnticked((u) => (e.target.checked ? u.filter((x) => x !== c.providerAccountId) : [...u, c.providerAccountId]))}
                  />
                  <Avatar name={c.displayName} size={24} />
                  <span className="flex-1">{c.displayName}</span>
                  <span className="text-xs text-text-muted">
                    {c.handle} · {accountTypeText(c.accountType)}
                  </span>
                </label>
              </li>
            ))}
          </ul>
          <div className="flex justify-end gap-2">
            <Button variant="ghost" onClick={close} disabled={busy}>
              Cancel
            </Button>
            <Button onClick={() => void confirm()} disabled={busy || chosen.length === 0}>
              Connect {plural(chosen.length, "account")}
            </Button>
          </div>
        </div>
      ) : null}
    </Dialog>
  );
}

const HEALTH_TONE: Record<string, string> = {
  Connected: "bg-green-500",
  "Re-auth Needed": "bg-amber-500",
  "Connection Error": "bg-red-500",
};

function AccountRow({ a, manage }: { a: Account; manage: boolean }) {
  const refresh = useRefresh();
  const health = accountHealth(a);
  return (
    <li className="flex flex-wrap items-center gap-3 py-2" data-account={a.id}>
      <Avatar name={a.displayName} />
      <div className="min-w-0 flex-1">
        <p className="truncate text-sm font-medium">{a.displayName}</p>
        <p className="truncate text-xs text-text-muted">
          {a.handle} · {accountTypeText(a.accountType)}
          {a.lastSyncAt ? ` · synced ${relativeTime(a.lastSyncAt)}` : ""}
        </p>
      </div>
      <NetworkBadge provider={a.provider} />
      <span className="inline-flex items-center gap-1 text-xs" data-testid="account-health">
        <span aria-hidden className={`h-2 w-2 rounded-full ${HEALTH_TONE[health]}`} />
        {health}
      </span>
      {manage && health === "Re-auth Needed" ? (
        <Button size="sm" variant="secondary" onClick={() => beginConnect(a.provider).catch(errorToast)}>
          Re-authenticate
        </Button>
      ) : null}
      {manage ? (
        <Button
          size="sm"
          variant="ghost"
          onClick={() =>
            disconnectAccount(a.id).then(async () => {
              toast.success("Account disconnected");
              await refresh();
            }, errorToast)
          }
        >
          Disconnect
        </Button>
      ) : null}
    </li>
  );
}

export default function Accounts() {
  const member = useMemberContext()?.member;
  const manage = mayAct(member, "social.account.manage");
  const token = useMainStore((s) => s.pendingSocialConnectToken);
  const accounts = useAccounts();
  const [net, setNet] = useState("");
  const [status, setStatus] = useState("");
  const [search, setSearch] = useState("");
  const all = accounts.data ?? [];
  const q = search.trim().toLowerCase();
  const shown = all.filter(
    (a) =>
      (!net || a.provider === net) &&
      (!status || (status === "connected") === (a.status === "active")) &&
      (!q || a.displayName.toLowerCase().includes(q) || (a.handle ?? "").toLowerCase().includes(q)),
  );
  return (
    <Section
      title="Social Accounts"
      actions={
        <Button variant="secondary" size="sm" onClick={() => void accounts.refetch()}>
          Refresh status
        </Button>
      }
    >
      {manage ? <Catalogue /> : null}
      <div className={cardClass}>
        <div className="mb-2 flex flex-wrap gap-2">
          <select aria-label="Network" className={`${fieldClass} w-44`} value={net} onChange={(e) => setNet(e.target.value)}>
            <option value="">All networks</option>
            {[...new Set(all.map((a) => a.provider))].map((p) => (
              <option key={p} value={p}>
                {network(p).label}
              </option>
            ))}
          </select>
          <select aria-label="Status" className={`${fieldClass} w-44`} value={status} onChange={(e) => setStatus(e.target.value)}>
            <option value="">All statuses</option>
            <option value="connected">Connected</option>
            <option value="attention">Needs Attention</option>
          </select>
          <input
            aria-label="Search accounts"
            placeholder="Search accounts"
            className={`${fieldClass} w-56`}
            value={search}
            onChange={(e) => setSearch(e.target.value)}
          />
        </div>
        <ListState loading={accounts.isLoading} error={accounts.error} isEmpty={shown.length === 0} empty="No accounts connected yet — pick a platform above.">
          <ul aria-label="Connected accounts" className="divide-y divide-border">
            {shown.map((a) => (
              <AccountRow key={a.id} a={a} manage={manage} />
            ))}
          </ul>
        </ListState>
      </div>
      {token && manage ? <ChooseAccounts key={token} token={token} /> : null}
    </Section>
  );
}
