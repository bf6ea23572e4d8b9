// Dashboard, analytics and settings rules kept apart from the views.
import { toCsv } from "@/files/csv";

export type Range = "today" | "7d" | "30d" | "90d" | "custom";
export const RANGES: Array<[Range, string]> = [
  ["today", "Today"],
  ["7d", "7 Days"],
  ["30d", "30 Days"],
  ["90d", "90 Days"],
  ["custom", "Custom"],
];

const day = (d: Date) => d.toISOString().slice(0, 10);

/** The custom range opens on the last 30 days, ending today. */
export function customDefault(now: Date): { from: string; to: string } {
  return { from: day(new Date(now.getTime() - 30 * 86_400_000)), to: day(now) };
}

/** The query of a range; null while a custom range starts after it ends (nothing is asked then). */
export function rangeQuery(range: Range, from?: string, to?: string): Record<string, string> | null {
  if (range !== "custom") return { range };
  if (!from || !to || from > to) return null;
  return { range, from, to };
}

const HIDDEN_IN_FUNNEL = new Set(["NOT_NOW", "NOT_INTERESTED", "DISQUALIFIED"]);

export interface FunnelBar {
  stage: string;
  count: number;
  /** Share of the largest stage, 0–1. */
  width: number;
}

export function funnelBars(stages: ReadonlyArray<{ stage: string; count: number }>): FunnelBar[] {
  const shown = stages.filter((s) => !HIDDEN_IN_FUNNEL.has(s.stage));
  const largest = Math.max(0, ...shown.map((s) => s.count));
  return shown.map((s) => ({ stage: s.stage, count: s.count, width: largest > 0 ? s.count / largest : 0 }));
}

/** Bounce rate in percent; only above 5 % is flagged. */
export const bounceAlarming = (ratePct: number | null | undefined) => (ratePct ?? 0) > 5;

export const SEGMENTS: Array<[string, string]> = [
  ["employees", "Employee count"],
  ["industry", "Industry"],
  ["location", "Location"],
  ["signals", "Signals"],
  ["icp_band", "ICP score band"],
  ["campaign", "Campaign"],
  ["source", "Source"],
];

export interface SegmentRow {
  segment: string;
  companies: number;
  avgIcpScore: number;
  demoPlus: number;
  customers: number;
  conversionRatePct: number;
}

export const CSV_HEADER = ["segment", "companies", "avg_icp_score", "demo_plus", "customers", "conversion_rate_pct"];

export const csvName = (segment: string, now: Date) => `growth-analytics-${segment}-${day(now)}.csv`;

/** Segment names come from scraped provider data, so the core writer's formula guard applies. */
export function segmentCsv(rows: readonly SegmentRow[]): string | null {
  if (!rows.length) return null;
  const cells = rows.map((r) => [r.segment, r.companies, r.avgIcpScore, r.demoPlus, r.customers, r.conversionRatePct]);
  return toCsv(CSV_HEADER, cells, { quoting: "always" }) + "\n";
}

/** "CSV exported" only once the file is really saved; a cancelled dialog says nothing. */
export async function exportSegment(
  rows: readonly SegmentRow[],
  segment: string,
  now: Date,
  save: (text: string, name: string) => Promise<string | null>,
): Promise<string | null> {
  const text = segmentCsv(rows);
  if (text === null) return "Nothing to export";
  return (await save(text, csvName(segment, now))) ? "CSV exported" : null;
}

export const AI_KEY_MIN = 20;
export const aiKeyReady = (typed: string) => typed.trim().length >= AI_KEY_MIN;
export const aiKeyLine = (s: { keyHint?: string | null; configured?: boolean }) => (s.keyHint ? `configured ••••${s.keyHint}` : "not set");

export interface SmtpForm {
  host: string;
  port: string;
  user: string;
  /** Empty unless typed: the saved password is never shown. */
  pass: string;
  from: string;
  secure: boolean;
  enabled: boolean;
}

export const SMTP_BLANK: SmtpForm = { host: "", port: "587", user: "", pass: "", from: "", secure: false, enabled: true };

export const smtpSavable = (f: SmtpForm) => Boolean(f.host.trim()) && Boolean(f.from.trim()) && /^\d+$/.test(f.port.trim());

export function smtpBody(f: SmtpForm) {
  const body: Record<string, unknown> = {
    host: f.host.trim(),
    port: Number(f.port.trim()),
    secure: f.secure,
    user: f.user.trim(),
    from: f.from.trim(),
    enabled: f.enabled,
  };
  if (f.pass) body.pass = f.pass;
  return body;
}

export interface ProviderState {
  configured?: boolean;
  host?: string | null;
  port?: number | null;
  secure?: boolean;
  enabled?: boolean;
}

export function providerLine(p: ProviderState | null | undefined): string {
  if (!p?.configured || !p.host) return "not configured";
  return `${p.host}:${p.port ?? ""}${p.secure ? " (TLS)" : ""}${p.enabled === false ? " (disabled)" : ""}`;
}

export const auditFooter = (total: number, page: number, pages: number) => `${total} events · page ${page} of ${Math.max(1, pages)}`;

/** "Entity" column: the entity or "—", then the start of its id. */
export const auditEntity = (entity: string | null | undefined, id: string | null | undefined) => `${entity || "—"}${id ? ` (${id.slice(0, 8)})` : ""}`;

export const syncTone = (status: string) => (status === "synced" ? "green" : status === "failed" ? "red" : "amber");

/** A KPI's change against the period before: "+12.5%", "-3%", "0%", or "—" with nothing to compare. */
export function changeText(delta: number | null | undefined): string {
  if (delta === null || delta === undefined || !Number.isFinite(delta)) return "—";
  const n = Math.round(delta * 10) / 10;
  return `${n > 0 ? "+" : ""}${n}%`;
}
