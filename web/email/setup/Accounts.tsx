// "Accounts": the provider catalogue with the OAuth start and the IMAP + SMTP form, the banner of a
// connection waiting for confirmation, the .eml import and the connected accounts.
import { useEffect, useReducer, useRef, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { isNativeHost } from "@/native/ipc";
import { openExternal } from "@/native/opener";
import { uploadFile } from "@/desktop/upload";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import type { Mailbox } from "../types";
import { refresh, serviceText, setup, useConnections, useProviders } from "./api";
import { Chip, Muted, Section, TextField, selectClass } from "./parts";
import { joinDot, pendingStep, pickToken, providerButton } from "./rules";
import type { Provider } from "./types";

export const PENDING_KEY = "corvanta:pendingEmailConnect";

function storedToken(): string | null {
  try {
    return localStorage.getItem(PENDING_KEY);
  } catch {
    return null;
  }
}

function forgetToken() {
  try {
    localStorage.removeItem(PENDING_KEY);
  } catch {
    // nothing kept
  }
  const url = new URL(window.location.href);
  if (url.searchParams.has("connect")) {
    url.searchParams.delete("connect");
    window.history.replaceState(window.history.state, "", url.toString());
  }
}

const readToken = () => pickToken(window.location.search, storedToken());

function PendingBanner() {
  const qc = useQueryClient();
  const [s, dispatch] = useReducer(pendingStep, null, () => ({ token: readToken(), busy: false, error: null }));
  // A link that arrives while the tab is open writes the key and then moves the main store.
  useEffect(() => useMainStore.subscribe(() => dispatch({ type: "found", token: readToken() })), []);
  const token = s.token;
  if (!token) return null;
  const confirm = async () => {
    dispatch({ type: "confirm" });
    try {
      await setup.confirm(token);
      forgetToken();
      dispatch({ type: "confirmed" });
      void refresh(qc, "connections", "mailboxes");
    } catch {
      dispatch({ type: "failed" });
    }
  };
  const cancel = async () => {
    await setup.cancelPending(token).catch(() => {});
    forgetToken();
    dispatch({ type: "cancelled" });
  };
  return (
    <div
      role="status"
      data-testid="pending-connect"
      className="flex flex-wrap items-center gap-3 rounded-lg border border-primary/40 bg-primary/10 p-3 text-sm"
    >
      <span className="font-medium">Confirm connecting this mailbox?</span>
      <Button size="sm" disabled={s.busy} onClick={() => void confirm()}>
        {s.busy ? "Connecting…" : "Confirm"}
      </Button>
      <Button size="sm" variant="secondary" disabled={s.busy} onClick={() => void cancel()}>
        Cancel
      </Button>
      {s.error ? <span className="text-red-600 dark:text-red-400">{s.error}</span> : null}
    </div>
  );
}

function ImapForm({ provider, onClose }: { provider: Provider; onClose: () => void }) {
  const qc = useQueryClient();
  const blank = () => ({
    emailAddress: "",
    imapHost: provider.preset?.imapHost ?? "",
    imapPort: "993",
    smtpHost: provider.preset?.smtpHost ?? "",
    smtpPort: "465",
  });
  const [f, setF] = useState(blank);
  // The password stays in this form only: never in a query key, a stored value or a log.
  const [password, setPassword] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const set = (k: keyof ReturnType<typeof blank>) => (e: React.ChangeEvent<HTMLInputElement>) => setF({ ...f, [k]: e.target.value });
  const submit = async (e: React.FormEvent) => {
    e.preventDefault();
    setBusy(true);
    setError(null);
    try {
      await setup.imapConnect({
        provider: provider.provider,
        emailAddress: f.emailAddress.trim(),
        password,
        imapHost: f.imapHost.trim(),
        imapPort: Number(f.imapPort),
        smtpHost: f.smtpHost.trim(),
        smtpPort: Number(f.smtpPort),
      });
      setF(blank());
      setPassword("");
      void refresh(qc, "connections", "mailboxes");
      onClose();
    } catch (err) {
      setError(serviceText(err));
    } finally {
      setBusy(false);
    }
  };
  return (
    <form aria-label="IMAP sign-in" onSubmit={(e) => void submit(e)} className="mt-3 grid gap-3 rounded-md border border-border p-3 sm:grid-cols-2">
      <h3 className="text-sm font-semibold sm:col-span-2">IMAP + SMTP sign-in — {provider.label}</h3>
      <TextField label="Email address" type="email" required autoComplete="off" value={f.emailAddress} onChange={set("emailAddress")} />
      <div>
        <TextField
          label="Password / app password"
          type="password"
          required
          autoComplete="new-password"
          value={password}
          onChange={(e) => setPassword(e.target.value)}
        />
        {provider.preset?.passwordHint ? <p className="mt-1 text-xs text-text-muted">{provider.preset.passwordHint}</p> : null}
      </div>
      <TextField label="Incoming mail server (IMAP)" placeholder="imap.example.com" required value={f.imapHost} onChange={set("imapHost")} />
      <TextField label="IMAP port" type="number" required value={f.imapPort} onChange={set("imapPort")} />
      <TextField label="Outgoing mail server (SMTP)" placeholder="smtp.example.com" required value={f.smtpHost} onChange={set("smtpHost")} />
      <TextField label="SMTP port" type="number" required value={f.smtpPort} onChange={set("smtpPort")} />
      {error ? (
        <p role="alert" className="text-sm text-red-600 dark:text-red-400 sm:col-span-2">
          {error}
        </p>
      ) : null}
      <div className="flex gap-2 sm:col-span-2">
        <Button type="submit" size="sm" disabled={busy}>
          {busy ? "Verifying…" : "Connect"}
        </Button>
        <Button type="button" size="sm" variant="secondary" onClick={onClose}>
          Close
        </Button>
      </div>
    </form>
  );
}

function Providers() {
  const providers = useProviders();
  const [imap, setImap] = useState<Provider | null>(null);
  const start = async (p: Provider) => {
    try {
      const { url } = await setup.oauthStart(p.provider, isNativeHost());
      await openExternal(url);
    } catch {
      // the button stays; the service's refusal has no text of its own here
    }
  };
  return (
    <Section title="Connect a mailbox">
      {providers.isLoading ? <Muted>Loading…</Muted> : null}
      <ul className="grid gap-2 sm:grid-cols-2 lg:grid-cols-3">
        {(providers.data?.providers ?? []).map((p) => {
          const b = providerButton(p);
          return (
            <li key={p.provider} data-testid={`provider-${p.provider}`} className="flex items-center justify-between gap-2 rounded-md border border-border p-2">
              <div>
                <div className="text-sm font-medium">{p.label}</div>
                <div className="text-xs text-text-muted">{b.kind}</div>
              </div>
              <Button size="sm" disabled={!b.enabled} title={b.title} onClick={() => (p.oauth ? void start(p) : setImap(p))}>
                Connect
              </Button>
            </li>
          );
        })}
      </ul>
      {imap ? <ImapForm key={imap.provider} provider={imap} onClose={() => setImap(null)} /> : null}
    </Section>
  );
}

function ImportExport({ mailboxes }: { mailboxes: Mailbox[] }) {
  const qc = useQueryClient();
  const [picked, setPicked] = useState("");
  const [busy, setBusy] = useState(false);
  const input = useRef<HTMLInputElement>(null);
  const mailboxId = mailboxes.some((m) => m.id === picked) ? picked : (mailboxes[0]?.id ?? "");
  const run = async (file: File) => {
    if (!mailboxId) return;
    setBusy(true);
    try {
      const rec = await uploadFile(file);
      await setup.importEml(mailboxId, rec.id);
      void refresh(qc, "mailboxes", "threads", "unread");
    } catch {
      // an import that fails leaves the mailbox as it was
    } finally {
      setBusy(false);
      if (input.current) input.current.value = "";
    }
  };
  return (
    <Section title="Import & export">
      <div className="flex flex-wrap items-end gap-3">
        <label className="flex flex-col gap-1 text-xs text-text-muted">
          Mailbox
          <select aria-label="Import into mailbox" className={selectClass} value={mailboxId} onChange={(e) => setPicked(e.target.value)}>
            {mailboxes.map((m) => (
              <option key={m.id} value={m.id}>
                {m.emailAddress}
              </option>
            ))}
          </select>
        </label>
        <label className="flex flex-col gap-1 text-xs text-text-muted">
          .eml file
          <input
            ref={input}
            aria-label="Import .eml file"
            type="file"
            accept=".eml,message/rfc822"
            disabled={!mailboxId || busy}
            className="text-sm text-text"
            onChange={(e) => {
              const file = e.target.files?.[0];
              if (file) void run(file);
            }}
          />
        </label>
        {busy ? <Muted>Importing…</Muted> : null}
      </div>
      <p className="mt-2 text-xs text-text-muted">Exports are per-message via “Download .eml” in the reader.</p>
    </Section>
  );
}

function ConnectedAccounts() {
  const qc = useQueryClient();
  const list = useConnections();
  const act = async (fn: () => Promise<unknown>) => {
    await fn().catch(() => {});
    void refresh(qc, "connections", "mailboxes");
  };
  return (
    <Section title="Connected accounts">
      {list.data && list.data.length === 0 ? <Muted>No provider accounts connected yet.</Muted> : null}
      <ul className="divide-y divide-border">
        {(list.data ?? []).map((c) => (
          <li key={c.id} data-testid="connection-row" className="flex flex-wrap items-center justify-between gap-2 py-2">
            <div className="min-w-0">
              <div className="truncate text-sm font-medium">{c.displayName || c.emailAddress}</div>
              <div className="truncate text-xs text-text-muted">{joinDot([c.emailAddress, c.provider, c.kind])}</div>
              {c.statusReason ? <div className="text-xs text-red-600 dark:text-red-400">{c.statusReason}</div> : null}
            </div>
            <div className="flex items-center gap-2">
              <Chip status={c.status} good={["active"]} bad={["error"]} />
              <Button size="sm" variant="secondary" onClick={() => void act(() => setup.testConnection(c.id))}>
                Test connection
              </Button>
              <Button size="sm" variant="secondary" onClick={() => void act(() => setup.disconnect(c.id))}>
                Disconnect
              </Button>
            </div>
          </li>
        ))}
      </ul>
    </Section>
  );
}

export function AccountsTab({ mailboxes }: { mailboxes: Mailbox[] }) {
  return (
    <div className="flex flex-col gap-4">
      <PendingBanner />
      <Providers />
      <ImportExport mailboxes={mailboxes} />
      <ConnectedAccounts />
    </div>
  );
}
