// "Domains & DNS": business domains, their ownership proof, what their public DNS holds today and
// the mail records to apply at the DNS provider.
import { useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { copyText } from "@/native/clipboard";
import { Button } from "@/ui/button";
import { refresh, setup, useDomains } from "./api";
import { Chip, Muted, Section, TextField } from "./parts";
import { detectionLines, mxLine } from "./rules";
import type { Detection, Domain } from "./types";

function DomainDetail({ d }: { d: Domain }) {
  const qc = useQueryClient();
  const [found, setFound] = useState<Detection | null>(null);
  const [busy, setBusy] = useState(false);
  const run = async (fn: () => Promise<unknown>) => {
    setBusy(true);
    await fn().catch(() => {});
    setBusy(false);
    void refresh(qc, "domains");
  };
  const verified = d.status === "verified";
  return (
    <Section title={`${d.name} — verification & DNS`} aside={<Chip status={d.status} good={["verified"]} bad={["failed"]} />}>
      <div className="flex flex-col gap-3 text-sm">
        {!verified ? (
          <div className="flex flex-col gap-2">
            <p>Verify ownership — add this TXT record at your DNS provider, then verify:</p>
            <div className="flex flex-wrap items-center gap-2">
              <code data-testid="verification-token" className="break-all rounded bg-surface-elevated px-2 py-1 text-xs">
                {d.verificationToken}
              </code>
              <Button size="sm" variant="secondary" onClick={() => void copyText(d.verificationToken).catch(() => {})}>
                Copy
              </Button>
              <Button size="sm" disabled={busy} onClick={() => void run(() => setup.domainStep(d.id, "verify"))}>
                Verify now
              </Button>
            </div>
          </div>
        ) : null}
        <div className="flex flex-wrap gap-2">
          <Button size="sm" variant="secondary" disabled={busy} onClick={() => void run(async () => setFound(await setup.detect(d.id)))}>
            Detect DNS
          </Button>
          {verified ? (
            <>
              <Button size="sm" variant="secondary" disabled={busy} onClick={() => void run(() => setup.domainStep(d.id, "propose"))}>
                Generate mail records (MX, SPF, DKIM, DMARC)
              </Button>
              <Button size="sm" variant="secondary" disabled={busy} onClick={() => void run(() => setup.domainStep(d.id, "reconcile"))}>
                Re-check applied records
              </Button>
            </>
          ) : null}
        </div>
        {found ? (
          <div aria-label="Detected configuration" className="rounded-md border border-border p-3">
            <h3 className="mb-2 text-sm font-semibold">Detected configuration</h3>
            <dl className="grid grid-cols-[max-content_1fr] gap-x-4 gap-y-1 text-xs">
              {detectionLines(found).map(([k, v]) => (
                <div key={k} className="contents">
                  <dt className="text-text-muted">{k}</dt>
                  <dd>{v}</dd>
                </div>
              ))}
            </dl>
            <p className="mt-2 text-xs">{mxLine(found)}</p>
          </div>
        ) : null}
        {d.records.length ? (
          <div>
            <p className="mb-2 text-xs text-text-muted">
              DNS records — apply them at your DNS provider, then confirm here. Existing MX/SPF/DKIM are never replaced automatically.
            </p>
            <ul className="divide-y divide-border">
              {d.records.map((r) => (
                <li key={r.id} data-testid="dns-record" className="flex flex-wrap items-center gap-2 py-1.5 text-xs">
                  <span className="w-14 font-semibold">{r.type}</span>
                  <span className="w-40 truncate">{r.name}</span>
                  <span className="w-8">{r.priority ?? ""}</span>
                  <code className="min-w-0 flex-1 break-all">{r.value}</code>
                  <Chip status={r.status} good={["verified"]} bad={["conflicting"]} />
                  {r.status === "proposed" ? (
                    <Button size="sm" variant="secondary" disabled={busy} onClick={() => void run(() => setup.apply(d.id, r.id))}>
                      Mark applied
                    </Button>
                  ) : null}
                </li>
              ))}
            </ul>
          </div>
        ) : null}
      </div>
    </Section>
  );
}

export function DomainsTab() {
  const qc = useQueryClient();
  const domains = useDomains();
  const [name, setName] = useState("");
  const [open, setOpen] = useState<string | null>(null);
  const list = domains.data ?? [];
  const current = list.find((d) => d.id === open) ?? null;
  const add = async (e: React.FormEvent) => {
    e.preventDefault();
    const n = name.trim();
    if (!n) return;
    try {
      const d = await setup.addDomain(n);
      setName("");
      setOpen(d.id);
    } catch {
      // the field keeps the name to correct
    }
    void refresh(qc, "domains");
  };
  return (
    <div className="flex flex-col gap-4">
      <Section title="Email domains">
        <form className="mb-3 flex items-end gap-2" onSubmit={(e) => void add(e)}>
          <TextField label="Domain" placeholder="yourcompany.com" value={name} onChange={(e) => setName(e.target.value)} />
          <Button type="submit" size="sm">
            Add domain
          </Button>
        </form>
        {domains.data && !list.length ? <Muted>No domains yet.</Muted> : null}
        <ul className="divide-y divide-border">
          {list.map((d) => (
            <li key={d.id}>
              <button
                type="button"
                aria-current={d.id === open ? "true" : undefined}
                className={`flex w-full items-center justify-between rounded px-2 py-1.5 text-left text-sm hover:bg-surface-elevated ${d.id === open ? "bg-primary/10" : ""}`}
                onClick={() => setOpen(d.id)}
              >
                {d.name}
                <Chip status={d.status} good={["verified"]} bad={["failed"]} />
              </button>
            </li>
          ))}
        </ul>
      </Section>
      {current ? <DomainDetail key={current.id} d={current} /> : null}
    </div>
  );
}
