// "Migration": jobs that move mailboxes over from other mail systems. The service moves the
// states; this tab sends the actions a status allows and follows the job every 15 s.
import { useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { Check } from "lucide-react";
import { Button } from "@/ui/button";
import { formatDateTime } from "@/ui/dates";
import type { Mailbox } from "../types";
import { refresh, setup, useConnections, useMigrations } from "./api";
import { Chip, Muted, Section, TextField, selectClass } from "./parts";
import { ACTION_LABEL, ACTION_PATH, STEPS, actionsFor, sourceProgress, stepOf } from "./rules";
import type { MigrationJob } from "./types";

const SOURCES = ["gmail", "microsoft", "zoho", "cpanel", "hostinger", "imap"] as const;
const VIA_CONNECTION = new Set(["gmail", "microsoft"]);
const NOTE =
  "Source mailboxes are preserved — closing them is a manual step after you verify the migration report. DNS cutover happens under Domains & DNS, never automatically.";

function Stepper({ status }: { status: string }) {
  const at = stepOf(status);
  return (
    <ol aria-label="Migration steps" className="flex flex-wrap gap-1">
      {STEPS.map((s, i) => (
        <li
          key={s}
          aria-current={i === at ? "step" : undefined}
          className={`flex items-center gap-1 rounded-full px-2 py-0.5 text-xs ${
            i === at ? "bg-primary text-on-primary" : i < at ? "bg-green-600/15 text-green-700 dark:text-green-400" : "bg-surface-elevated text-text-secondary"
          }`}
        >
          {i < at ? <Check size={11} aria-label="done" /> : null}
          {s}
        </li>
      ))}
    </ol>
  );
}

function JobView({ job, mailboxes }: { job: MigrationJob; mailboxes: Mailbox[] }) {
  const qc = useQueryClient();
  const [busy, setBusy] = useState(false);
  const [address, setAddress] = useState("");
  const [password, setPassword] = useState("");
  const run = async (fn: () => Promise<unknown>) => {
    setBusy(true);
    await fn().catch(() => {});
    setBusy(false);
    void refresh(qc, "migrations");
  };
  return (
    <Section title={`Migration from ${job.provider}`} aside={<Chip status={job.status} good={["completed"]} bad={["failed"]} />}>
      <div className="flex flex-col gap-3">
        <Stepper status={job.status} />
        <div role="group" aria-label="Migration actions" className="flex flex-wrap gap-2">
          {actionsFor(job.status).map((a) => (
            <Button
              key={a}
              size="sm"
              variant={a === "cancel" ? "secondary" : "default"}
              disabled={busy}
              onClick={() => void run(() => setup.jobAction(job.id, ACTION_PATH[a]))}
            >
              {ACTION_LABEL[a]}
            </Button>
          ))}
        </div>
        <form
          className="flex flex-wrap items-end gap-2"
          onSubmit={(e) => {
            e.preventDefault();
            const a = address.trim();
            if (!a) return;
            void run(async () => {
              await setup.addSource(job.id, a, password);
              setAddress("");
              setPassword("");
            });
          }}
        >
          <TextField label="Source address" type="email" required value={address} onChange={(e) => setAddress(e.target.value)} />
          <TextField label="App password (IMAP)" type="password" autoComplete="new-password" value={password} onChange={(e) => setPassword(e.target.value)} />
          <Button type="submit" size="sm" variant="secondary" disabled={busy}>
            Add source
          </Button>
        </form>
        <ul className="divide-y divide-border">
          {job.mailboxes.map((m) => (
            <li key={m.id} data-testid="migration-source" className="flex flex-wrap items-center gap-2 py-1.5 text-sm">
              <span className="min-w-0 flex-1 truncate">{m.sourceAddress}</span>
              <select
                aria-label={`Target of ${m.sourceAddress}`}
                className={selectClass}
                value={m.targetMailboxId ?? ""}
                onChange={(e) => e.target.value && void run(() => setup.mapSource(job.id, m.id, e.target.value))}
              >
                <option value="">— map to mailbox —</option>
                {mailboxes.map((b) => (
                  <option key={b.id} value={b.id}>
                    {b.emailAddress}
                  </option>
                ))}
              </select>
              <span className="text-xs text-text-muted">{sourceProgress(m)}</span>
              <Chip status={m.status} good={["done"]} bad={["failed"]} />
            </li>
          ))}
        </ul>
        {job.errors.length ? (
          <ul aria-label="Migration errors" className="text-xs text-red-600 dark:text-red-400">
            {job.errors.slice(0, 10).map((e) => (
              <li key={e.id}>
                {e.context}: {e.error}
              </li>
            ))}
          </ul>
        ) : null}
      </div>
    </Section>
  );
}

export function MigrationTab({ mailboxes }: { mailboxes: Mailbox[] }) {
  const qc = useQueryClient();
  const jobs = useMigrations();
  const connections = useConnections();
  const [provider, setProvider] = useState<string>("imap");
  const [connectionId, setConnectionId] = useState("");
  const [open, setOpen] = useState<string | null>(null);
  const list = jobs.data ?? [];
  // The job picked, else the newest.
  const current = list.find((j) => j.id === open) ?? list[0] ?? null;
  const create = async () => {
    try {
      const j = await setup.createMigration(provider, VIA_CONNECTION.has(provider) ? connectionId || undefined : undefined);
      setOpen(j.id);
    } catch {
      // nothing created
    }
    void refresh(qc, "migrations");
  };
  return (
    <div className="flex flex-col gap-4">
      <Section title="New migration">
        <div className="flex flex-wrap items-end gap-2">
          <label className="flex flex-col gap-1 text-xs text-text-muted">
            Source provider
            <select aria-label="Source provider" className={selectClass} value={provider} onChange={(e) => setProvider(e.target.value)}>
              {SOURCES.map((s) => (
                <option key={s} value={s}>
                  {s}
                </option>
              ))}
            </select>
          </label>
          {VIA_CONNECTION.has(provider) ? (
            <label className="flex flex-col gap-1 text-xs text-text-muted">
              Via connection
              <select aria-label="Via connection" className={selectClass} value={connectionId} onChange={(e) => setConnectionId(e.target.value)}>
                <option value="">— pick —</option>
                {(connections.data ?? []).map((c) => (
                  <option key={c.id} value={c.id}>
                    {c.emailAddress}
                  </option>
                ))}
              </select>
            </label>
          ) : null}
          <Button size="sm" onClick={() => void create()}>
            Create migration
          </Button>
        </div>
        <ul className="mt-3 divide-y divide-border">
          {list.map((j) => (
            <li key={j.id}>
              <button
                type="button"
                aria-current={j.id === current?.id ? "true" : undefined}
                className={`flex w-full items-center justify-between rounded px-2 py-1.5 text-left text-sm hover:bg-surface-elevated ${j.id === current?.id ? "bg-primary/10" : ""}`}
                onClick={() => setOpen(j.id)}
              >
                <span>
                  {j.provider} <span className="text-xs text-text-muted">{formatDateTime(j.createdAt)}</span>
                </span>
                <Chip status={j.status} good={["completed"]} bad={["failed"]} />
              </button>
            </li>
          ))}
        </ul>
      </Section>
      {current ? <JobView key={current.id} job={current} mailboxes={mailboxes} /> : null}
      <Muted>{NOTE}</Muted>
    </div>
  );
}
