// The setup side's seed: the public DNS of a domain already on another mail provider, what
// migration discovery finds at each source provider, and one delivery that failed for good.
import { IDS } from "../seed.ts";
import type { SetupState } from "./setup-model.ts";

export const SEEDED_DOMAIN = "vorlumex.example";

export function seedSetup(s: SetupState, nowIso: string): void {
  s.zones.set(SEEDED_DOMAIN, {
    dnsProvider: "Cloudflare",
    registrarGuess: "Namecheap",
    records: [
      { type: "MX", name: "@", value: "aspmx.l.google.com", priority: 1 },
      { type: "MX", name: "@", value: "alt1.aspmx.l.google.com", priority: 5 },
      { type: "TXT", name: "@", value: "v=spf1 include:_spf.google.com ~all" },
      { type: "TXT", name: "_dmarc", value: "v=DMARC1; p=none; rua=mailto:postmaster@vorlumex.example" },
      { type: "TXT", name: "google._domainkey", value: "v=DKIM1; k=rsa; p=MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEA" },
      { type: "TXT", name: "_mta-sts", value: "v=STSv1; id=20240101" },
      { type: "TXT", name: "_smtp._tls", value: "v=TLSRPTv1; rua=mailto:tls@vorlumex.example" },
    ],
  });
  const found: Record<string, Array<{ address: string; total: number }>> = {
    gmail: [],
    microsoft: [],
    zoho: [{ address: "ada@zoho-legacy.example", total: 60 }],
    cpanel: [
      { address: "info@old-host.example", total: 150 },
      { address: "billing@old-host.example", total: 40 },
    ],
    hostinger: [{ address: "hello@hostinger-site.example", total: 30 }],
    imap: [
      { address: "ada@legacy-mail.example", total: 240 },
      { address: "sales@legacy-mail.example", total: 85 },
    ],
  };
  for (const [provider, list] of Object.entries(found)) s.sources.set(provider, list);
  s.deliveries.push({
    id: "e4a90000-0000-4000-8000-000000000001",
    organisationId: IDS.orgMain,
    status: "failed",
    kind: "send",
    scheduledFor: null,
    attempts: 3,
    lastError: "550 5.1.1 The email account that you tried to reach does not exist",
    createdAt: nowIso,
  });
}
