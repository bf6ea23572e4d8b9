// The dashboard's and analytics' figures, computed from the growth store at read time: a period's key
// figures with their change against the period before, daily series, outreach counts and rates, the
// stage funnel, conversion by segment, and AI and provider usage.
import type { Ctx } from "../context.ts";
import { defaultProfile, type Company, type GrowthOrg } from "./model.ts";
import type { GrowthAccess } from "./settings.ts";
import { STAGES, type Stage } from "./vocab.ts";

const DAY = 86_400_000;
const DAYS: Record<string, number> = { "7d": 7, "30d": 30, "90d": 90 };
const YMD = /^\d{4}-\d{2}-\d{2}$/;

export interface Window {
  startMs: number;
  /** Exclusive. */
  endMs: number;
}

const dayStart = (ms: number) => Math.floor(ms / DAY) * DAY;

/** The period a query names (UTC days), or a message saying what is wrong with it. */
export function readRange(q: URLSearchParams, nowMs: number): Window | string {
  const range = q.get("range") || "30d";
  if (range === "today") return { startMs: dayStart(nowMs), endMs: dayStart(nowMs) + DAY };
  if (DAYS[range]) return { startMs: nowMs - DAYS[range] * DAY, endMs: nowMs + 1 };
  if (range !== "custom") return "range must be today, 7d, 30d, 90d or custom";
  const from = q.get("from") ?? "";
  const to = q.get("to") ?? "";
  if (!YMD.test(from) || !YMD.test(to)) return "from and to must be dates (YYYY-MM-DD)";
  const startMs = Date.parse(`${from}T00:00:00Z`);
  const endMs = Date.parse(`${to}T00:00:00Z`) + DAY;
  if (!Number.isFinite(startMs) || !Number.isFinite(endMs)) return "from and to must be dates (YYYY-MM-DD)";
  if (startMs >= endMs) return "from must not be after to";
  return { startMs, endMs };
}

const inside = (w: Window, at: string | null | undefined) => {
  if (!at) return false;
  const ms = Date.parse(at);
  return ms >= w.startMs && ms < w.endMs;
};

const ORDER = (s: Stage) => STAGES.indexOf(s);
/** At or past a stage on the way to a customer (the lost stages count as not reached). */
const reached = (c: Company, s: Stage) => ORDER(c.stage) >= ORDER(s) && ORDER(c.stage) <= ORDER("CUSTOMER");
export const HIGH_FIT = 90;

export const KPI_KEYS = [
  "companiesDiscovered",
  "icpQualified",
  "highFitProspects",
  "decisionMakers",
  "contactsReady",
  "emailsSent",
  "replies",
  "demos",
  "trials",
  "customers",
] as const;
export type Kpis = Record<(typeof KPI_KEYS)[number], number>;

export function kpis(g: GrowthOrg, w: Window): Kpis {
  const threshold = defaultProfile(g)?.scoreThreshold ?? 60;
  const created = [...g.companies.values()].filter((c) => inside(w, c.createdAt));
  const contacts = [...g.contacts.values()].filter((k) => inside(w, k.createdAt));
  // A company reached a stage in the period when it moved there then, or was found then already past it.
  const moved = new Set(g.pipelineEvents.filter((e) => inside(w, e.createdAt)).map((e) => `${e.companyId}|${e.toStage}`));
  const reachedIn = (s: Stage) => [...g.companies.values()].filter((c) => reached(c, s) && (inside(w, c.createdAt) || moved.has(`${c.id}|${s}`))).length;
  return {
    companiesDiscovered: created.length,
    icpQualified: created.filter((c) => c.icpScore >= threshold).length,
    highFitProspects: created.filter((c) => c.icpScore >= HIGH_FIT).length,
    decisionMakers: contacts.filter((k) => k.isDecisionMaker).length,
    contactsReady: contacts.filter((k) => k.email && !k.isUnsubscribed && !["BOUNCED", "INVALID"].includes(k.emailStatus ?? "")).length,
    emailsSent: [...g.messages.values()].filter((m) => inside(w, m.sentAt)).length,
    replies: g.replies.filter((r) => inside(w, r.receivedAt)).length,
    demos: reachedIn("DEMO"),
    trials: reachedIn("TRIAL"),
    customers: reachedIn("CUSTOMER"),
  };
}

/** Change in percent against the period before; null when there was nothing to compare with. */
export function deltas(now: Kpis, before: Kpis): Record<keyof Kpis, number | null> {
  const out = {} as Record<keyof Kpis, number | null>;
  for (const k of KPI_KEYS) out[k] = before[k] === 0 ? (now[k] === 0 ? 0 : null) : Math.round(((now[k] - before[k]) / before[k]) * 1000) / 10;
  return out;
}

export function series(g: GrowthOrg, w: Window) {
  const threshold = defaultProfile(g)?.scoreThreshold ?? 60;
  const first = dayStart(w.startMs);
  const out: Array<{ date: string; discovered: number; qualified: number; qualificationRate: number; emailsSent: number; replies: number }> = [];
  for (let d = first; d < w.endMs; d += DAY)
    out.push({ date: new Date(d).toISOString().slice(0, 10), discovered: 0, qualified: 0, qualificationRate: 0, emailsSent: 0, replies: 0 });
  // One pass over each list, each record into its day.
  const slot = (at: string | null | undefined) => {
    if (!inside(w, at)) return undefined;
    return out[Math.floor((Date.parse(at!) - first) / DAY)];
  };
  for (const c of g.companies.values()) {
    const p = slot(c.createdAt);
    if (!p) continue;
    p.discovered++;
    if (c.icpScore >= threshold) p.qualified++;
  }
  for (const m of g.messages.values()) {
    const p = slot(m.sentAt);
    if (p) p.emailsSent++;
  }
  for (const r of g.replies) {
    const p = slot(r.receivedAt);
    if (p) p.replies++;
  }
  for (const p of out) p.qualificationRate = p.discovered ? Math.round((p.qualified / p.discovered) * 1000) / 10 : 0;
  return out;
}

const pct = (n: number, of: number) => (of ? Math.round((n / of) * 1000) / 10 : 0);

export function outreach(g: GrowthOrg, w: Window) {
  const msgs = [...g.messages.values()].filter((m) => inside(w, m.createdAt) || inside(w, m.sentAt));
  const count = (...s: string[]) => msgs.filter((m) => s.includes(m.status)).length;
  const sent = msgs.filter((m) => m.sentAt).length;
  const replies = g.replies.filter((r) => inside(w, r.receivedAt));
  const counts = {
    drafted: count("DRAFT"),
    pendingApproval: count("PENDING_APPROVAL"),
    approved: count("APPROVED"),
    queued: count("QUEUED"),
    sent,
    delivered: count("DELIVERED", "REPLIED"),
    replied: replies.length,
    bounced: count("BOUNCED"),
    failed: count("FAILED"),
  };
  const byIntent: Record<string, number> = {};
  for (const r of replies) byIntent[r.intent ?? "UNCLASSIFIED"] = (byIntent[r.intent ?? "UNCLASSIFIED"] ?? 0) + 1;
  return {
    counts,
    rates: { deliveryRate: pct(counts.delivered, sent), replyRate: pct(counts.replied, sent), bounceRate: pct(counts.bounced, sent) },
    replies: { total: replies.length, byIntent },
  };
}

export const funnel = (g: GrowthOrg) => STAGES.map((stage) => ({ stage, count: [...g.companies.values()].filter((c) => c.stage === stage).length }));

const BANDS: Array<[number, string]> = [
  [10, "1-10"],
  [50, "11-50"],
  [200, "51-200"],
  [500, "201-500"],
  [1000, "501-1000"],
];
const employeeBand = (c: Company) => {
  const n = c.employeeCount ?? c.employeeCountMax ?? c.employeeCountMin;
  if (n == null) return "Unknown";
  return BANDS.find(([max]) => n <= max)?.[1] ?? "1000+";
};
const icpBand = (s: number) => (s >= 90 ? "90-100" : s >= 75 ? "75-89" : s >= 60 ? "60-74" : s >= 40 ? "40-59" : "0-39");

export const SEGMENT_KEYS = ["employees", "industry", "location", "signals", "icp_band", "campaign", "source"] as const;

/** Each company's segments under one grouping (a company with several signals falls in several). */
function segmentsOf(g: GrowthOrg, by: string, c: Company): string[] {
  switch (by) {
    case "employees":
      return [employeeBand(c)];
    case "industry":
      return [c.industry || "Unknown"];
    case "location":
      return [[c.city, c.country].filter(Boolean).join(", ") || "Unknown"];
    case "signals":
      return c.signals.length ? [...new Set(c.signals.map((s) => s.type))] : ["No signals"];
    case "icp_band":
      return [icpBand(c.icpScore)];
    case "campaign":
      return [(c.campaignId && g.campaigns.get(c.campaignId)?.name) || "No campaign"];
    default:
      return [c.source || "Unknown"];
  }
}

export function breakdown(g: GrowthOrg, by: string) {
  const groups = new Map<string, Company[]>();
  for (const c of g.companies.values()) for (const s of segmentsOf(g, by, c)) groups.set(s, [...(groups.get(s) ?? []), c]);
  return [...groups.entries()]
    .map(([segment, list]) => {
      const demoPlus = list.filter((c) => reached(c, "DEMO")).length;
      return {
        segment,
        companies: list.length,
        avgIcpScore: Math.round((list.reduce((n, c) => n + c.icpScore, 0) / list.length) * 10) / 10,
        demoPlus,
        customers: list.filter((c) => c.stage === "CUSTOMER").length,
        conversionRatePct: pct(demoPlus, list.length),
      };
    })
    .sort((a, b) => b.companies - a.companies || a.segment.localeCompare(b.segment));
}

export function usage(g: GrowthOrg, nowMs: number) {
  const w = { startMs: nowMs - 30 * DAY, endMs: nowMs + 1 };
  const runs = g.aiRuns.filter((r) => inside(w, r.createdAt));
  const money = (n: number) => Math.round(n * 1e5) / 1e5;
  const byKind = new Map<string, { kind: string; _count: number; _sum: { costUsd: number } }>();
  for (const r of runs) {
    const k = byKind.get(r.kind) ?? { kind: r.kind, _count: 0, _sum: { costUsd: 0 } };
    k._count++;
    k._sum.costUsd = money(k._sum.costUsd + (r.costUsd ?? 0));
    byKind.set(r.kind, k);
  }
  // Provider calls as the double's providers would have logged them: one search per company found,
  // one people lookup per contact found.
  const calls = new Map<string, { provider: string; kind: string; date: string; count: number }>();
  const add = (provider: string, kind: string, at: string) => {
    if (!inside(w, at)) return;
    const date = at.slice(0, 10);
    const key = `${provider}|${kind}|${date}`;
    const row = calls.get(key) ?? { provider, kind, date, count: 0 };
    row.count++;
    calls.set(key, row);
  };
  for (const c of g.companies.values()) if (c.provider !== "manual") add("mock", "company_search", c.createdAt);
  for (const k of g.contacts.values()) if (k.source !== "manual") add("mock", "people_search", k.createdAt);
  return {
    ai: {
      totalRuns: runs.length,
      tokensIn: runs.reduce((n, r) => n + r.tokensIn, 0),
      tokensOut: runs.reduce((n, r) => n + r.tokensOut, 0),
      costUsd: money(runs.reduce((n, r) => n + (r.costUsd ?? 0), 0)),
      byKind: [...byKind.values()],
    },
    providerCalls: [...calls.values()].sort((a, b) => b.date.localeCompare(a.date) || a.kind.localeCompare(b.kind)),
    emailsSent: [...g.messages.values()].filter((m) => inside(w, m.sentAt)).length,
  };
}

export function registerGrowthAnalytics(ctx: Ctx, access: Pick<GrowthAccess, "gate">): void {
  const r = ctx.router;
  const VIEW = ["growth.dashboard.view", "growth.analytics.view"];
  const windowOf = (q: URLSearchParams, reply: (w: Window) => void, fail: (m: string) => void) => {
    const w = readRange(q, Date.now());
    if (typeof w === "string") fail(w);
    else reply(w);
  };
  r.get("/growth/analytics/summary", (req, res) => {
    const a = access.gate(req, res, VIEW);
    if (!a) return;
    windowOf(
      req.query,
      (w) => {
        const now = kpis(a.g, w);
        const before = kpis(a.g, { startMs: 2 * w.startMs - w.endMs, endMs: w.startMs });
        res.json({ kpis: now, deltas: deltas(now, before) });
      },
      (m) => res.error(400, m, "VALIDATION"),
    );
  });
  r.get("/growth/analytics/timeseries", (req, res) => {
    const a = access.gate(req, res, VIEW);
    if (a)
      windowOf(
        req.query,
        (w) => res.json({ series: series(a.g, w) }),
        (m) => res.error(400, m, "VALIDATION"),
      );
  });
  r.get("/growth/analytics/outreach", (req, res) => {
    const a = access.gate(req, res, VIEW);
    if (a)
      windowOf(
        req.query,
        (w) => res.json(outreach(a.g, w)),
        (m) => res.error(400, m, "VALIDATION"),
      );
  });
  r.get("/growth/analytics/funnel", (req, res) => {
    const a = access.gate(req, res, VIEW);
    if (a) res.json({ stages: funnel(a.g) });
  });
  r.get("/growth/analytics/breakdown", (req, res) => {
    const a = access.gate(req, res, "growth.analytics.view");
    if (!a) return;
    const by = req.query.get("by") || "industry";
    if (!(SEGMENT_KEYS as readonly string[]).includes(by)) return res.error(400, `by must be one of ${SEGMENT_KEYS.join(", ")}`, "VALIDATION");
    res.json({ by, rows: breakdown(a.g, by) });
  });
  r.get("/growth/analytics/usage", (req, res) => {
    const a = access.gate(req, res, ["growth.analytics.view", "growth.settings.manage"]);
    if (a) res.json(usage(a.g, Date.now()));
  });
}
