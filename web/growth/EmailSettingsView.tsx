// Email: the provider in effect and the order it is chosen in, the safety rails, volume, the growth
// SMTP sender (its saved password never shown and sent only when typed again) with a test mail, and
// the recent bounces.
import { useEffect, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { useMainStore } from "@/store/main";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Field, Input } from "@/ui/input";
import { SkeletonRows } from "@/ui/misc";
import { send } from "./api";
import { GrowthLink, LoadFailed, Read } from "./common";
import { providerLine, SMTP_BLANK, smtpBody, smtpSavable, type SmtpForm } from "./figures";
import { Card, Facts } from "./IntegrationsView";
import { useBounces, useIntegrationStatus, useOutreachFigures, useSmtpSettings, type SmtpSettings } from "./numbers-api";
import { relativeTime } from "./vocab";

const RAILS = [
  "Suppression list enforced at send time",
  "Unsubscribe via replies auto-suppresses",
  "Bounces suppress + flag for review",
  "Per-campaign daily send limits",
  "Invalid emails never sent",
  "Duplicate protection via deterministic job IDs",
];
const PROVIDER_NAMES: Record<string, string> = { "growth-smtp": "Growth SMTP", "org-smtp": "Organisation SMTP", platform: "Platform EMAIL_PROVIDER" };

const formOf = (s: SmtpSettings | undefined): SmtpForm =>
  s?.configured
    ? { host: s.host ?? "", port: String(s.port ?? 587), user: s.user ?? "", pass: "", from: s.from ?? "", secure: s.secure, enabled: s.enabled }
    : SMTP_BLANK;

export function EmailSettingsView() {
  const status = useIntegrationStatus();
  const volume = useOutreachFigures("30d");
  const setView = useMainStore((s) => s.setActiveView);
  const s = status.data;
  return (
    <div className="flex flex-col gap-4 p-6">
      <header>
        <h1 className="text-xl font-semibold">Email</h1>
        <p className="text-sm text-text-muted">Sending provider, safety rails and suppression.</p>
      </header>
      {status.isError && !s ? (
        <LoadFailed error={status.error} retry={() => void status.refetch()} />
      ) : !s ? (
        <SkeletonRows rows={4} />
      ) : (
        <div className="grid grid-cols-1 gap-4 xl:grid-cols-2">
          <Card title="Sending provider">
            <Facts
              rows={[
                ["Effective provider", PROVIDER_NAMES[s.email.effective] ?? s.email.effective],
                ["Growth SMTP", <span data-testid="growth-smtp-line">{providerLine(s.email.growth)}</span>],
                ["Organisation SMTP", <span data-testid="org-smtp-line">{providerLine(s.email.org)}</span>],
                ["From address", s.email.from || "—"],
              ]}
            />
            <p className="mt-3 text-xs text-text-muted">
              Priority: Growth SMTP → organisation SMTP (Admin → Integrations → Email) → platform EMAIL_PROVIDER. All sends are logged and audited.
            </p>
            <Button className="mt-3" size="sm" variant="secondary" onClick={() => setView("admin", { adminSection: "integrations" })}>
              Open organisation email settings
            </Button>
          </Card>
          <Card title="Safety rails">
            <ul className="flex flex-col gap-1 text-sm">
              {RAILS.map((r) => (
                <li key={r} className="flex gap-2">
                  <span aria-hidden className="text-green-700 dark:text-green-400">
                    ✓
                  </span>
                  {r}
                </li>
              ))}
            </ul>
          </Card>
        </div>
      )}
      <Card title="Volume (last 30 days)">
        {volume.data ? (
          <Facts
            rows={[
              ["Sent", String(volume.data.counts.sent ?? 0)],
              ["Delivered", String(volume.data.counts.delivered ?? 0)],
              ["Bounced", String(volume.data.counts.bounced ?? 0)],
              ["Queued", String(volume.data.counts.queued ?? 0)],
            ]}
          />
        ) : (
          <SkeletonRows rows={2} />
        )}
      </Card>
      <SmtpCard />
      <Bounces />
    </div>
  );
}

function SmtpCard() {
  const qc = useQueryClient();
  const saved = useSmtpSettings();
  const [form, setForm] = useState<SmtpForm>(SMTP_BLANK);
  const [to, setTo] = useState("");
  const [busy, setBusy] = useState<"save" | "test" | null>(null);
  // The form follows what is saved each time it is read; the password field always starts empty.
  useEffect(() => setForm(formOf(saved.data)), [saved.data]);
  const set = (p: Partial<SmtpForm>) => setForm((f) => ({ ...f, ...p }));
  const save = async () => {
    setBusy("save");
    try {
      await send("PUT", "/integrations/email-provider", smtpBody(form));
      setForm((f) => ({ ...f, pass: "" }));
      toast.success("SMTP settings saved");
      await Promise.all(["growth-integrations"].map((k) => qc.invalidateQueries({ queryKey: [k] })));
    } catch (e) {
      errorToast(e);
    } finally {
      setBusy(null);
    }
  };
  const test = async () => {
    setBusy("test");
    try {
      await send("POST", "/integrations/email-provider/test", { to: to.trim() });
      toast.success("Test email accepted by the SMTP server.");
    } catch (e) {
      errorToast(e);
    } finally {
      setBusy(null);
    }
  };
  return (
    <Card title="Growth SMTP sender">
      {saved.isError && !saved.data ? (
        <LoadFailed error={saved.error} retry={() => void saved.refetch()} />
      ) : (
        <div className="flex flex-col gap-3">
          <form
            className="grid grid-cols-1 gap-3 md:grid-cols-2"
            aria-label="Growth SMTP"
            onSubmit={(e) => {
              e.preventDefault();
              if (smtpSavable(form)) void save();
            }}
          >
            <Field label="Host" value={form.host} onChange={(e) => set({ host: e.target.value })} placeholder="smtp.example.com" />
            <Field label="Port" value={form.port} inputMode="numeric" onChange={(e) => set({ port: e.target.value })} />
            <Field label="User" value={form.user} autoComplete="off" onChange={(e) => set({ user: e.target.value })} />
            <Field
              label="Password"
              secret
              autoComplete="new-password"
              value={form.pass}
              placeholder={saved.data?.configured ? "Leave empty to keep the saved password" : ""}
              onChange={(e) => set({ pass: e.target.value })}
            />
            <Field label="From address" value={form.from} onChange={(e) => set({ from: e.target.value })} placeholder="sales@yourcompany.com" />
            <div className="flex flex-col justify-end gap-2 text-sm">
              <label className="flex items-center gap-2">
                <input type="checkbox" checked={form.secure} onChange={(e) => set({ secure: e.target.checked })} />
                Implicit TLS (port 465)
              </label>
              <label className="flex items-center gap-2">
                <input type="checkbox" checked={form.enabled} onChange={(e) => set({ enabled: e.target.checked })} />
                Enabled
              </label>
            </div>
            <div>
              <Button type="submit" disabled={busy !== null || !smtpSavable(form)}>
                {busy === "save" ? "Saving…" : "Save SMTP settings"}
              </Button>
            </div>
          </form>
          <form
            className="flex flex-wrap items-center gap-2 border-t border-border pt-3"
            onSubmit={(e) => {
              e.preventDefault();
              if (to.includes("@")) void test();
            }}
          >
            <div className="w-72">
              <Input aria-label="Test recipient" placeholder="you@yourcompany.com" value={to} onChange={(e) => setTo(e.target.value)} />
            </div>
            <Button type="submit" variant="secondary" disabled={busy !== null || !to.includes("@") || !saved.data?.configured}>
              {busy === "test" ? "Sending…" : "Send test"}
            </Button>
          </form>
        </div>
      )}
    </Card>
  );
}

function Bounces() {
  const bounces = useBounces();
  return (
    <Card title="Recent bounces">
      <Read query={bounces} rows={2}>
        {(data) =>
          data.length === 0 ? (
            <p className="text-sm text-text-muted">No bounces.</p>
          ) : (
            <ul className="flex flex-col divide-y divide-border text-sm" aria-label="Recent bounces">
              {data.map((b) => (
                <li key={b.id} className="flex justify-between gap-3 py-1.5">
                  <span className="min-w-0">
                    {b.contact?.email ?? "—"}
                    {b.company ? (
                      <>
                        {" · "}
                        <GrowthLink href={`/companies/${b.company.id}`}>{b.company.name}</GrowthLink>
                      </>
                    ) : null}
                    <span className="ml-2 text-xs text-text-muted">{b.subject}</span>
                  </span>
                  <span className="whitespace-nowrap text-xs text-text-muted">{relativeTime(b.bouncedAt ?? b.createdAt)}</span>
                </li>
              ))}
            </ul>
          )
        }
      </Read>
    </Card>
  );
}
