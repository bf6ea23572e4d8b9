// Integrations: the organisation's own mail server. Notifications: how the organisation is told
// things, with links to the mail server and the member's own settings.
import { useEffect, useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { queryKeys } from "@/api/query";
import { useMainStore } from "@/store/main";
import { useMemberContext } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { Field } from "@/ui/input";
import { Badge } from "@/ui/misc";
import { adminApi, type MailServer } from "./api";
import { useAction } from "./hooks";
import { mailServerBody, splitFrom, type MailServerForm } from "./rules";
import { AdminCard, FormError, FormNote, LinkCard, PlaceholderCard } from "./ui";

const useMailServer = (org: string) => useQuery({ queryKey: queryKeys.emailProvider(org), queryFn: () => adminApi.mailServer(org), staleTime: 60_000 });

export function IntegrationsSection() {
  const allowed = useMemberContext()?.can("admin.organization.settings") ?? false;
  return (
    <AdminCard title="Integrations" description="Connected services and outbound delivery for this organisation.">
      {allowed ? (
        <div className="flex flex-col gap-4">
          <p className="text-sm text-text-muted">
            Configure an organisation-specific SMTP server. When set, all emails from this organisation (notifications, AI summaries, invitations) are sent
            through it. Leave it unset to use the platform default gateway.
          </p>
          <MailServerCard />
        </div>
      ) : null}
    </AdminCard>
  );
}

const EMPTY: MailServerForm = { host: "", port: "", user: "", pass: "", fromName: "", fromAddress: "", secure: false, enabled: true };

function formOf(s: MailServer | null): MailServerForm {
  if (!s) return EMPTY;
  const { name, address } = splitFrom(s.from);
  return {
    host: s.host ?? "",
    port: s.port ? String(s.port) : "",
    user: s.user ?? "",
    pass: "",
    fromName: name,
    fromAddress: address,
    secure: !!s.secure,
    enabled: s.enabled !== false,
  };
}

function MailServerCard() {
  const org = useMainStore((s) => s.organisationId) ?? "";
  const qc = useQueryClient();
  const stored = useMailServer(org);
  const [form, setForm] = useState<MailServerForm>(EMPTY);
  const [saved, setSaved] = useState<string | null>(null);
  const [to, setTo] = useState("");
  const [tested, setTested] = useState<string | null>(null);
  useEffect(() => {
    if (stored.data !== undefined) setForm(formOf(stored.data));
  }, [stored.data]);
  const save = useAction((body: Record<string, unknown>) => adminApi.saveMailServer(org, body), "Couldn't save the email settings — please try again.");
  const test = useAction((addr: string) => adminApi.testMail(org, addr), "The test email could not be delivered.");
  const set = (patch: Partial<MailServerForm>) => setForm((f) => ({ ...f, ...patch }));
  const body = mailServerBody(form);
  const server = stored.data;

  const submit = async () => {
    if (!body) return;
    setSaved(null);
    if (await save.run(body)) {
      // The password is never shown again once stored.
      set({ pass: "" });
      setSaved("Email settings saved");
      await qc.invalidateQueries({ queryKey: queryKeys.emailProvider(org) });
    }
  };
  const sendTest = async () => {
    setTested(null);
    const addr = to.trim();
    if (await test.run(addr)) setTested(`Test email sent to ${addr} — check the inbox (and spam folder)`);
  };

  return (
    <AdminCard
      title="Email provider"
      testId="mail-server"
      badge={server ? <Badge variant={server.enabled ? "success" : "secondary"}>{server.enabled ? "Enabled" : "Disabled"}</Badge> : undefined}
    >
      <form
        className="grid gap-3 md:grid-cols-2"
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
      >
        <Field label="SMTP host" value={form.host} onChange={(e) => set({ host: e.target.value })} placeholder="smtp.example.com" />
        <Field label="Port" inputMode="numeric" value={form.port} onChange={(e) => set({ port: e.target.value })} placeholder="587" />
        <Field label="Username" value={form.user} onChange={(e) => set({ user: e.target.value })} autoComplete="off" />
        <Field
          label="Password"
          secret
          value={form.pass}
          onChange={(e) => set({ pass: e.target.value })}
          autoComplete="new-password"
          placeholder={server ? "Leave blank to keep existing" : ""}
        />
        <Field label="From name" value={form.fromName} onChange={(e) => set({ fromName: e.target.value })} placeholder="Corvanta" />
        <Field
          label="From address"
          type="email"
          value={form.fromAddress}
          onChange={(e) => set({ fromAddress: e.target.value })}
          placeholder="noreply@example.com"
        />
        <label className="flex flex-col gap-1 text-sm font-medium">
          Secure
          <select
            className="h-9 rounded-md border border-border bg-background px-2 font-normal"
            value={String(form.secure)}
            onChange={(e) => set({ secure: e.target.value === "true" })}
          >
            <option value="true">True</option>
            <option value="false">False</option>
          </select>
        </label>
        <label className="flex flex-col gap-1 text-sm font-medium">
          Status
          <select
            className="h-9 rounded-md border border-border bg-background px-2 font-normal"
            value={String(form.enabled)}
            onChange={(e) => set({ enabled: e.target.value === "true" })}
          >
            <option value="true">Enabled</option>
            <option value="false">Disabled</option>
          </select>
        </label>
        <div className="flex flex-col gap-2 md:col-span-2">
          <FormError text={save.error} />
          <FormNote text={saved} />
          <div>
            <Button type="submit" disabled={!body || save.busy}>
              Save
            </Button>
          </div>
        </div>
      </form>
      <form
        className="mt-4 flex flex-wrap items-end gap-2 border-t border-border pt-4"
        onSubmit={(e) => {
          e.preventDefault();
          void sendTest();
        }}
      >
        <div className="min-w-64 flex-1">
          <Field label="Send test email to" type="email" value={to} onChange={(e) => setTo(e.target.value)} />
        </div>
        <Button type="submit" variant="secondary" disabled={!to.trim() || test.busy}>
          Send test email
        </Button>
      </form>
      <div className="mt-2">
        <FormError text={test.error} />
        <FormNote text={tested} />
      </div>
    </AdminCard>
  );
}

export function NotificationsSection() {
  const org = useMainStore((s) => s.organisationId) ?? "";
  const go = useMainStore((s) => s.setActiveView);
  const setSection = useMainStore((s) => s.setAdminSection);
  const server = useMailServer(org);
  const delivery = server.isPending ? "Checking…" : server.data ? (server.data.enabled ? "Custom SMTP" : "Disabled") : "Platform default";
  return (
    <>
      <AdminCard title="Notifications" description="Notification channels and delivery policy.">
        <dl className="grid grid-cols-[12rem_1fr] gap-y-2 text-sm">
          <dt className="text-text-muted">In-app notifications</dt>
          <dd>Active</dd>
          <dt className="text-text-muted">Email delivery</dt>
          <dd data-testid="email-delivery">{delivery}</dd>
        </dl>
      </AdminCard>
      <div className="grid gap-3 md:grid-cols-2">
        <LinkCard title="Mail server settings" description="The organisation's outgoing SMTP server." onOpen={() => setSection("integrations")} />
        <LinkCard
          title="Your notification settings"
          description="What you are notified about, and how."
          onOpen={() => go("settings", { settingsSection: "notifications" })}
        />
      </div>
      <PlaceholderCard title="Organisation notification policies" />
    </>
  );
}
