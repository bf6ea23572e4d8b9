// The growth area's records and rules: companies with their contacts, signals, scores, research,
// notes, review items, activities and pipeline events; ICP profiles and scoring from their weights;
// campaigns and discovery runs that advance with time; the AI description parse; the audit log.
// Delayed work (research, rescoring) is kept as jobs with a due time and applied when the state is
// next read, so nothing here runs on a timer.
import { randomUUID } from "node:crypto";
import { senderStep } from "./outreach.ts";
import { normaliseName, PROVIDER_RECORDS, type ProviderRecord } from "./provider.ts";
import {
  CITIES,
  COUNTRIES,
  DEFAULT_WEIGHTS,
  INDUSTRIES,
  PERSONAS,
  STAGES,
  WEIGHT_KEYS,
  type ReviewCategory,
  type SignalType,
  type Stage,
  type Weights,
} from "./vocab.ts";

export interface Person {
  id: string;
  name: string;
}

export interface Signal {
  id: string;
  type: SignalType;
  value: string;
  confidence: number;
  source: string;
  sourceUrl: string | null;
  detectedAt: string;
  expiresAt: string;
}

export interface Contact {
  id: string;
  companyId: string;
  name: string;
  title: string | null;
  department: string | null;
  email: string | null;
  emailStatus: string | null;
  phone: string | null;
  linkedinUrl: string | null;
  category: string | null;
  isDecisionMaker: boolean;
  isPrimary: boolean;
  isUnsubscribed: boolean;
  confidence: number;
  source: string;
  createdAt: string;
}

export interface Score {
  total: number;
  components: Record<string, { score: number; max: number }>;
  createdAt: string;
}

export interface Research {
  id: string;
  companyId: string;
  kind: "company_research" | "sales_angle";
  output: Record<string, unknown>;
  model: string;
  promptVersion: string;
  confidence: number;
  createdAt: string;
}

export interface AiRun {
  id: string;
  kind: string;
  model: string | null;
  promptVersion: string;
  tokensIn: number;
  tokensOut: number;
  costUsd: number | null;
  createdAt: string;
}

export interface Activity {
  id: string;
  type: string;
  message: string;
  companyId: string | null;
  campaignId: string | null;
  user: Person | null;
  createdAt: string;
}

export interface PipelineEvent {
  id: string;
  companyId: string;
  fromStage: Stage;
  toStage: Stage;
  source: string;
  note: string | null;
  createdAt: string;
}

export interface ReviewItem {
  id: string;
  companyId: string;
  category: ReviewCategory;
  status: "OPEN" | "RESOLVED" | "SKIPPED";
  resolution: string | null;
  createdAt: string;
}

export interface Note {
  id: string;
  companyId: string;
  body: string;
  user: Person;
  createdAt: string;
}

export interface Message {
  id: string;
  companyId: string;
  contactId: string | null;
  campaignId: string | null;
  subject: string;
  body: string;
  status: string;
  error: string | null;
  sentAt: string | null;
  bouncedAt: string | null;
  createdAt: string;
}

export interface Company {
  id: string;
  providerKey: string;
  name: string;
  normalizedName: string;
  domain: string | null;
  website: string | null;
  industry: string;
  employeeCount: number | null;
  employeeCountMin: number | null;
  employeeCountMax: number | null;
  employeeCountConfidence: string;
  employeeCountSource: string | null;
  address: string;
  city: string;
  country: string;
  phone: string | null;
  rating: number | null;
  source: string;
  sourceUrl: string;
  provider: string;
  providerData: Record<string, unknown>;
  stage: Stage;
  icpScore: number;
  growthScore: number;
  reviewRequired: boolean;
  reviewReasons: string[];
  campaignId: string | null;
  ownerId: string | null;
  icpProfileId: string | null;
  signals: Signal[];
  scores: Score[];
  corvantaSync: { status: string; lastEvent: string | null; lastSyncAt: string | null } | null;
  researchNote?: string;
  lastActivityAt: string;
  nextFollowUpAt: string | null;
  createdAt: string;
}

export interface IcpProfile {
  id: string;
  name: string;
  description: string;
  employeeMin: number | null;
  employeeMax: number | null;
  countries: string[];
  industries: string[];
  personas: string[];
  requiredSignals: string[];
  excludedIndustries: string[];
  scoreThreshold: number;
  weights: Weights;
  isDefault: boolean;
  createdAt: string;
}

export interface Campaign {
  id: string;
  name: string;
  status: "DRAFT" | "ACTIVE" | "PAUSED" | "COMPLETED";
  icpProfileId: string | null;
  country: string | null;
  cities: string[];
  industries: string[];
  employeeMin: number | null;
  employeeMax: number | null;
  keywords: string[];
  requiredSignals: string[];
  excludedIndustries: string[];
  targetCount: number;
  maxDomainAgeYears: number | null;
  sources: string[];
  approvalMode: string;
  dailySendLimit: number;
  objective: string | null;
  subjectTemplate: string | null;
  subjectTemplates: string[];
  bodyTemplate: string | null;
  sequenceSteps: unknown[];
  createdAt: string;
}

export interface DiscoveryRun {
  id: string;
  campaignId: string;
  status: "RUNNING" | "COMPLETED" | "FAILED";
  target: number;
  found: number;
  inserted: number;
  duplicates: number;
  filtered: number;
  qualified: number;
  error: string | null;
  createdAt: string;
  /** Provider records this run works through, one per pace step. */
  candidates: ProviderRecord[];
  startedMs: number;
  paceMs: number;
  failAfter: number | null;
  failWith: string | null;
}

export interface GrowthUser {
  id: string;
  name: string;
  email: string;
  role: string;
  isActive: boolean;
  lastLoginAt: string | null;
}

export interface AuditEntry {
  id: string;
  createdAt: string;
  user: Person | null;
  action: string;
  entity: string;
  entityId: string | null;
  ip: string;
}

interface Job {
  dueMs: number;
  apply: () => void;
}

export interface GrowthOrg {
  companies: Map<string, Company>;
  contacts: Map<string, Contact>;
  icp: Map<string, IcpProfile>;
  campaigns: Map<string, Campaign>;
  runs: Map<string, DiscoveryRun>;
  research: Research[];
  aiRuns: AiRun[];
  activities: Activity[];
  pipelineEvents: PipelineEvent[];
  review: Map<string, ReviewItem>;
  notes: Note[];
  messages: Map<string, Message>;
  audit: AuditEntry[];
  users: GrowthUser[];
  jobs: Job[];
  /** Discovery pace and a scripted failure for the next runs (control). */
  discovery: { paceMs: number; failAfter: number | null; failWith: string | null };
  delays: { researchMs: number; rescoreMs: number };
  suppression: Suppressed[];
  replies: ReplyRecord[];
  webhooks: WebhookEntry[];
  /** The organisation's own AI key: kept here only, answered as its source and last four characters. */
  aiKey: string | null;
  /** One message moves a step per `paceMs`; `lastMs` is when the sender last moved. */
  sender: { paceMs: number; lastMs: number };
  /** The growth SMTP sender; its password never leaves the double. */
  smtp: GrowthSmtp | null;
}

export interface GrowthSmtp {
  host: string;
  port: number;
  secure: boolean;
  user: string;
  pass: string;
  from: string;
  enabled: boolean;
}

export interface WebhookEntry {
  id: string;
  event: string;
  source: string;
  status: "PROCESSED" | "FAILED" | "IGNORED";
  error: string | null;
  companyId: string | null;
  receivedAt: string;
}

export interface Suppressed {
  id: string;
  email: string;
  reason: string;
  source: string;
  createdAt: string;
}

export interface ReplyRecord {
  id: string;
  messageId: string;
  companyId: string;
  contactId: string | null;
  body: string;
  intent: string | null;
  intentConfidence: number | null;
  suggestedNextAction: string | null;
  receivedAt: string;
}

export const iso = (ms: number) => new Date(ms).toISOString();
const DAY = 86_400_000;

export function emptyOrg(): GrowthOrg {
  return {
    companies: new Map(),
    contacts: new Map(),
    icp: new Map(),
    campaigns: new Map(),
    runs: new Map(),
    research: [],
    aiRuns: [],
    activities: [],
    pipelineEvents: [],
    review: new Map(),
    notes: [],
    messages: new Map(),
    audit: [],
    users: [],
    jobs: [],
    discovery: { paceMs: 120, failAfter: null, failWith: null },
    delays: { researchMs: 800, rescoreMs: 400 },
    suppression: [],
    replies: [],
    webhooks: [],
    aiKey: null,
    sender: { paceMs: 15_000, lastMs: Date.now() },
    smtp: null,
  };
}

// ---- ICP profiles and scoring ----

export function defaultProfile(g: GrowthOrg): IcpProfile | undefined {
  return [...g.icp.values()].find((p) => p.isDefault);
}

export function newProfile(over: Partial<IcpProfile> = {}): IcpProfile {
  return {
    id: randomUUID(),
    name: "New profile",
    description: "",
    employeeMin: 10,
    employeeMax: 50,
    countries: ["India"],
    industries: ["SaaS", "Software", "IT Services", "AI", "Digital Agency", "Technology", "Consulting", "Professional Services"],
    personas: ["Founder", "CEO", "COO", "HR Head", "People Operations", "CTO"],
    requiredSignals: [],
    excludedIndustries: ["Manufacturing", "Retail", "Hospitality"],
    scoreThreshold: 70,
    weights: { ...DEFAULT_WEIGHTS },
    isDefault: false,
    createdAt: new Date().toISOString(),
    ...over,
  };
}

/** The weights of a request body: the eight keys, each a number from 0 to 100. */
export function readWeights(v: unknown, fallback: Weights): Weights | string {
  if (v === undefined) return fallback;
  if (!v || typeof v !== "object") return "weights must be an object";
  const out = { ...fallback };
  for (const k of WEIGHT_KEYS) {
    const n = (v as Record<string, unknown>)[k];
    if (n === undefined) continue;
    if (typeof n !== "number" || !Number.isFinite(n) || n < 0 || n > 100) return `weights.${k} must be a number from 0 to 100`;
    out[k] = n;
  }
  return out;
}

const has = (c: Company, ...types: SignalType[]) => c.signals.some((s) => types.includes(s.type));

/**
 * Each weight is the most its component can give; a component gives all of it, half of it or none.
 * The total is the share of the weights given, 0–100.
 */
export function scoreCompany(c: Company, contacts: Contact[], p: IcpProfile | undefined, at = new Date().toISOString()): Score {
  const w = p?.weights ?? DEFAULT_WEIGHTS;
  const min = p?.employeeMin ?? 10;
  const max = p?.employeeMax ?? 50;
  const size = c.employeeCount ?? (c.employeeCountMin !== null && c.employeeCountMax !== null ? (c.employeeCountMin + c.employeeCountMax) / 2 : null);
  const frac: Record<(typeof WEIGHT_KEYS)[number], number> = {
    employeeFit: size === null ? 0 : size >= min && size <= max ? 1 : size >= min / 2 && size <= max * 2 ? 0.5 : 0,
    industryFit: !p || p.industries.includes(c.industry) ? 1 : 0,
    hiring: has(c, "HIRING") ? 1 : 0,
    remoteOrHybrid: has(c, "REMOTE_WORK", "HYBRID_WORK") ? 1 : 0,
    multipleDepartments: has(c, "MULTIPLE_DEPARTMENTS") ? 1 : new Set(contacts.map((x) => x.department)).size > 1 ? 0.5 : 0,
    growth: has(c, "EMPLOYEE_GROWTH", "FUNDING", "EXPANSION") ? 1 : 0,
    decisionMaker: contacts.some((x) => x.isDecisionMaker) ? 1 : 0,
    toolFragmentation: has(c, "TOOL_FRAGMENTATION") ? 1 : 0,
  };
  const components: Score["components"] = {};
  let got = 0;
  let all = 0;
  for (const k of WEIGHT_KEYS) {
    const score = Math.round(w[k] * frac[k] * 10) / 10;
    components[k] = { score, max: w[k] };
    got += score;
    all += w[k];
  }
  return { total: all > 0 ? Math.round((100 * got) / all) : 0, components, createdAt: at };
}

export function contactsOf(g: GrowthOrg, companyId: string): Contact[] {
  return [...g.contacts.values()].filter((c) => c.companyId === companyId);
}

export function rescore(g: GrowthOrg, c: Company): void {
  const p = (c.icpProfileId && g.icp.get(c.icpProfileId)) || defaultProfile(g);
  const s = scoreCompany(c, contactsOf(g, c.id), p);
  c.scores.unshift(s);
  c.icpScore = s.total;
}

// ---- activities, events, audit ----

export function activity(g: GrowthOrg, type: string, message: string, companyId: string | null, user: Person | null, campaignId: string | null = null): void {
  const at = new Date().toISOString();
  g.activities.unshift({ id: randomUUID(), type, message, companyId, campaignId, user, createdAt: at });
  if (companyId) {
    const c = g.companies.get(companyId);
    if (c) c.lastActivityAt = at;
  }
}

export function moveStage(g: GrowthOrg, c: Company, to: Stage, source: string, user: Person | null, note: string | null = null): boolean {
  if (c.stage === to) return false;
  const from = c.stage;
  c.stage = to;
  g.pipelineEvents.unshift({ id: randomUUID(), companyId: c.id, fromStage: from, toStage: to, source, note, createdAt: new Date().toISOString() });
  activity(g, "STAGE_CHANGED", `Moved from ${from} to ${to}`, c.id, user);
  return true;
}

export function audit(g: GrowthOrg, user: Person | null, action: string, entity: string, entityId: string | null): void {
  g.audit.unshift({ id: randomUUID(), createdAt: new Date().toISOString(), user, action, entity, entityId, ip: "127.0.0.1" });
}

// ---- delayed work ----

export function later(g: GrowthOrg, delayMs: number, apply: () => void): void {
  g.jobs.push({ dueMs: Date.now() + delayMs, apply });
}

/** Applies the jobs that are due and moves every running discovery run on to the present. */
export function settle(g: GrowthOrg, nowMs = Date.now()): void {
  const due = g.jobs.filter((j) => j.dueMs <= nowMs);
  g.jobs = g.jobs.filter((j) => j.dueMs > nowMs);
  for (const j of due) j.apply();
  for (const run of g.runs.values()) advanceRun(g, run, nowMs);
  tickSender(g, nowMs);
}

export const isSuppressed = (g: GrowthOrg, email: string) => g.suppression.some((s) => s.email === email.toLowerCase());

/**
 * How a sent message leaves the double: set by the routes to hand it to the organisation's growth
 * sender when one is configured and enabled; answers a failure text or null when accepted.
 */
export type Mailer = (g: GrowthOrg, mail: { to: string; subject: string; text: string }) => Promise<string | null> | null;
let mailer: Mailer = () => null;
export const setMailer = (m: Mailer) => void (mailer = m);

/** A refusal or connection error after the step turns the message FAILED: a lost mail is never reported as sent. */
function deliver(g: GrowthOrg, m: Message, to: string): void {
  const pending = mailer(g, { to, subject: m.subject, text: m.body });
  if (!pending) return;
  void pending.then((error) => {
    if (!error || !g.messages.has(m.id)) return;
    Object.assign(m, { status: "FAILED", error: `Delivery failed: ${error}` });
  });
}

/** Moves the outbox on by one message per pace step that has passed since the sender last moved. */
export function tickSender(g: GrowthOrg, nowMs: number): void {
  const busy = () => [...g.messages.values()].some((m) => m.status === "QUEUED" || m.status === "SENT");
  if (!busy()) {
    g.sender.lastMs = nowMs;
    return;
  }
  while (nowMs - g.sender.lastMs >= g.sender.paceMs && busy()) {
    g.sender.lastMs += g.sender.paceMs;
    const box = [...g.messages.values()]
      .filter((m) => m.status === "QUEUED" || m.status === "SENT")
      .map((m) => ({ ...m, to: (m.contactId && g.contacts.get(m.contactId)?.email) || null }));
    const moved = senderStep(box, (e) => isSuppressed(g, e), iso(g.sender.lastMs));
    if (!moved) break;
    const m = g.messages.get(moved.id)!;
    const wasQueued = m.status === "QUEUED";
    Object.assign(m, { status: moved.status, error: moved.error, sentAt: moved.sentAt });
    const c = g.companies.get(m.companyId);
    if (wasQueued && m.status === "SENT" && moved.to) deliver(g, m, moved.to);
    if (wasQueued && m.status === "SENT" && c) {
      activity(g, "EMAIL_SENT", `Email sent to ${moved.to}`, c.id, null, m.campaignId);
      if (STAGES.indexOf(c.stage) < STAGES.indexOf("CONTACTED")) moveStage(g, c, "CONTACTED", "outreach", null);
    }
  }
  if (!busy()) g.sender.lastMs = nowMs;
}

// ---- research ----

export function researchCompany(g: GrowthOrg, c: Company, user: Person | null): void {
  const at = new Date().toISOString();
  const contacts = contactsOf(g, c.id);
  const signalNames = c.signals.map((s) => s.value);
  const summary =
    c.researchNote ?? `${c.name} is a ${c.industry} company in ${c.city}, ${c.country}${c.employeeCount ? ` with about ${c.employeeCount} people` : ""}.`;
  const output = {
    companySummary: summary,
    teamCharacteristics: [`${c.industry} team`, contacts.length > 1 ? "Several departments" : "Small core team"],
    growthIndicators: signalNames.length ? signalNames.slice(0, 3) : ["No public growth signal"],
    likelyChallenges: ["Keeping projects and people in one place", "Onboarding new hires quickly"],
    possibleWorkplaceProblems: ["Scattered chat and documents"],
    corvantaUseCases: ["Channels per client project", "Meetings with recordings", "HR records in one place"],
    recommendedPersona: contacts.find((x) => x.isDecisionMaker)?.title ?? "Founder",
    recommendedSalesAngle: has(c, "HIRING") ? "Onboarding a growing team" : "One workspace instead of five tools",
    recommendedOutreachApproach: "Short note naming one observed signal",
    confidence: 0.72,
  };
  g.research.unshift({
    id: randomUUID(),
    companyId: c.id,
    kind: "company_research",
    output,
    model: "mock-growth-1",
    promptVersion: "v3",
    confidence: 0.72,
    createdAt: at,
  });
  const facts = [`${c.industry} company in ${c.city}`, ...c.signals.slice(0, 2).map((s) => s.value)];
  g.research.unshift({
    id: randomUUID(),
    companyId: c.id,
    kind: "sales_angle",
    output: {
      verifiedFacts: facts,
      aiInterpretation: output.recommendedSalesAngle,
      recommendedPitch: `Show ${c.name} how one workspace keeps its team connected.`,
    },
    model: "mock-growth-1",
    promptVersion: "v3",
    confidence: 0.68,
    createdAt: at,
  });
  // Every other research reports no cost, as a local model would.
  const known = g.research.filter((x) => x.kind === "company_research").length % 2 === 1;
  for (const kind of ["company_research", "sales_angle"]) {
    g.aiRuns.unshift({
      id: randomUUID(),
      kind,
      model: known ? "mock-growth-1" : null,
      promptVersion: "v3",
      tokensIn: 1200 + c.name.length,
      tokensOut: 430,
      costUsd: known ? 0.00231 : null,
      createdAt: at,
    });
  }
  activity(g, "AI_RESEARCH_COMPLETED", `AI research completed for ${c.name}`, c.id, user);
}

// ---- companies from provider records ----

export function companyFrom(g: GrowthOrg, rec: ProviderRecord, stage: Stage, campaignId: string | null, createdMs: number, source = "google_places"): Company {
  const created = iso(createdMs);
  const c: Company = {
    id: randomUUID(),
    providerKey: rec.key,
    name: rec.name,
    normalizedName: normaliseName(rec.name),
    domain: rec.domain,
    website: rec.website,
    industry: rec.industry,
    employeeCount: rec.employeeCount,
    employeeCountMin: rec.employeeCountMin,
    employeeCountMax: rec.employeeCountMax,
    employeeCountConfidence: rec.employeeCountConfidence,
    employeeCountSource: rec.employeeCountSource,
    address: rec.address,
    city: rec.city,
    country: rec.country,
    phone: rec.phone,
    rating: rec.rating,
    source,
    sourceUrl: rec.sourceUrl,
    provider: source,
    providerData: {
      place_id: rec.key,
      displayName: { text: rec.name },
      formattedAddress: rec.address,
      websiteUri: rec.website,
      internationalPhoneNumber: rec.phone,
      rating: rec.rating,
      types: [rec.industry.toLowerCase()],
    },
    stage,
    icpScore: 0,
    growthScore: Math.round((rec.signals.length * 17 + (rec.rating ?? 3) * 5) % 100),
    reviewRequired: false,
    reviewReasons: [],
    campaignId,
    ownerId: null,
    icpProfileId: null,
    signals: rec.signals.map((s) => ({
      id: randomUUID(),
      type: s.type,
      value: s.value,
      confidence: s.confidence,
      source: s.source,
      sourceUrl: s.sourceUrl,
      detectedAt: iso(createdMs - s.ageDays * DAY),
      expiresAt: iso(createdMs + s.lifeDays * DAY),
    })),
    scores: [],
    corvantaSync: null,
    researchNote: rec.researchNote,
    lastActivityAt: created,
    nextFollowUpAt: null,
    createdAt: created,
  };
  g.companies.set(c.id, c);
  rec.contacts.forEach((p, i) => {
    const id = randomUUID();
    g.contacts.set(id, {
      id,
      companyId: c.id,
      name: p.name,
      title: p.title,
      department: p.department,
      email: p.email,
      emailStatus: p.emailStatus,
      phone: p.phone,
      linkedinUrl: p.linkedinUrl,
      category: p.isDecisionMaker ? "decision_maker" : "staff",
      isDecisionMaker: p.isDecisionMaker,
      isPrimary: i === 0,
      isUnsubscribed: false,
      confidence: p.confidence,
      source: source,
      createdAt: created,
    });
  });
  rescore(g, c);
  openReviewItems(g, c, createdMs);
  return c;
}

/** The review items the data of a new company calls for. */
function openReviewItems(g: GrowthOrg, c: Company, atMs: number): void {
  const contacts = contactsOf(g, c.id);
  const want: ReviewCategory[] = [];
  if (contacts.length > 0 && !contacts.some((x) => x.email)) want.push("NO_EMAIL");
  if (c.employeeCountConfidence === "UNKNOWN") want.push("UNVERIFIED_EMPLOYEE_COUNT");
  if (contacts.length > 0 && !contacts.some((x) => x.isDecisionMaker)) want.push("UNCLEAR_DECISION_MAKER");
  if (contacts.length === 0) want.push("PERSON_NOT_FOUND");
  if ([...g.companies.values()].some((o) => o.id !== c.id && (o.normalizedName === c.normalizedName || (!!c.domain && o.domain === c.domain))))
    want.push("DUPLICATE_POSSIBLE");
  for (const category of want) {
    const id = randomUUID();
    g.review.set(id, { id, companyId: c.id, category, status: "OPEN", resolution: null, createdAt: iso(atMs) });
  }
  c.reviewRequired = want.length > 0;
  c.reviewReasons = want;
}

export function closeReview(g: GrowthOrg, c: Company): void {
  const open = [...g.review.values()].filter((r) => r.companyId === c.id && r.status === "OPEN");
  c.reviewRequired = open.length > 0;
  c.reviewReasons = open.map((r) => r.category);
}

// ---- discovery ----

export const isDuplicate = (g: GrowthOrg, rec: ProviderRecord) => {
  const n = normaliseName(rec.name);
  return [...g.companies.values()].some((c) => c.normalizedName === n || (!!rec.domain && c.domain === rec.domain));
};

/** The provider records a campaign's criteria reach, in the provider's order, up to its target. */
export function candidatesFor(camp: Campaign): ProviderRecord[] {
  const lo = camp.employeeMin ?? 0;
  const hi = camp.employeeMax ?? Number.POSITIVE_INFINITY;
  const within = (r: ProviderRecord) => {
    const a = r.employeeCount ?? r.employeeCountMin;
    const b = r.employeeCount ?? r.employeeCountMax;
    // An unknown head count does not rule a company out; enrichment may find it.
    return a === null || b === null || (b >= lo && a <= hi * 2);
  };
  return PROVIDER_RECORDS.filter(
    (r) => (!camp.country || r.country === camp.country) && (camp.cities.length === 0 || camp.cities.includes(r.city)) && within(r),
  ).slice(0, Math.max(0, camp.targetCount));
}

export function startRun(g: GrowthOrg, camp: Campaign): DiscoveryRun {
  const run: DiscoveryRun = {
    id: randomUUID(),
    campaignId: camp.id,
    status: "RUNNING",
    target: camp.targetCount,
    found: 0,
    inserted: 0,
    duplicates: 0,
    filtered: 0,
    qualified: 0,
    error: null,
    createdAt: new Date().toISOString(),
    candidates: candidatesFor(camp),
    startedMs: Date.now(),
    paceMs: g.discovery.paceMs,
    failAfter: g.discovery.failAfter,
    failWith: g.discovery.failWith,
  };
  g.runs.set(run.id, run);
  advanceRun(g, run, run.startedMs);
  return run;
}

/** Works through the candidates the elapsed time allows: each is filtered, a duplicate, or inserted. */
export function advanceRun(g: GrowthOrg, run: DiscoveryRun, nowMs: number): void {
  if (run.status !== "RUNNING") return;
  const camp = g.campaigns.get(run.campaignId);
  const due = run.paceMs <= 0 ? run.candidates.length : Math.min(run.candidates.length, Math.floor((nowMs - run.startedMs) / run.paceMs));
  const profile = (camp?.icpProfileId && g.icp.get(camp.icpProfileId)) || defaultProfile(g);
  const excluded = new Set((camp?.excludedIndustries ?? []).map((x) => x.toLowerCase()));
  const wanted = new Set((camp?.industries ?? []).map((x) => x.toLowerCase()));
  while (run.found < due) {
    if (run.failAfter !== null && run.found >= run.failAfter) {
      run.status = "FAILED";
      run.error = run.failWith ?? "Provider error";
      return;
    }
    const rec = run.candidates[run.found]!;
    run.found++;
    const ind = rec.industry.toLowerCase();
    if (excluded.has(ind) || (wanted.size > 0 && !wanted.has(ind))) run.filtered++;
    else if (isDuplicate(g, rec)) run.duplicates++;
    else {
      const c = companyFrom(g, rec, "DISCOVERED", run.campaignId, nowMs);
      if (profile) c.icpProfileId = camp?.icpProfileId ?? null;
      run.inserted++;
      activity(g, "COMPANY_DISCOVERED", `Discovered ${c.name}`, c.id, null, run.campaignId);
      if (c.icpScore >= (profile?.scoreThreshold ?? 70)) {
        run.qualified++;
        moveStage(g, c, "QUALIFIED", "discovery", null);
      }
    }
  }
  if (run.failAfter !== null && run.found >= run.failAfter && run.found < run.candidates.length) {
    run.status = "FAILED";
    run.error = run.failWith ?? "Provider error";
    return;
  }
  if (run.found >= run.candidates.length) {
    run.status = "COMPLETED";
    activity(g, "DISCOVERY_COMPLETED", `Discovery found ${run.found} companies, inserted ${run.inserted}`, null, null, run.campaignId);
  }
}

export function runView(g: GrowthOrg, run: DiscoveryRun) {
  const camp = g.campaigns.get(run.campaignId);
  const researched = new Set(g.research.map((r) => r.companyId));
  const mine = [...g.companies.values()].filter((c) => c.campaignId === run.campaignId);
  return {
    id: run.id,
    status: run.status,
    campaign: camp ? { id: camp.id, name: camp.name } : null,
    campaignId: run.campaignId,
    target: run.target,
    found: run.found,
    inserted: run.inserted,
    duplicates: run.duplicates,
    filtered: run.filtered,
    qualified: run.qualified,
    pending: {
      enrichment: run.status === "RUNNING" ? run.candidates.length - run.found : 0,
      research: mine.filter((c) => c.stage === "QUALIFIED" && !researched.has(c.id)).length,
    },
    error: run.error,
    createdAt: run.createdAt,
  };
}

// ---- the AI description parse ----

const ALIASES: Record<string, string> = {
  india: "India",
  uae: "United Arab Emirates",
  "united arab emirates": "United Arab Emirates",
  singapore: "Singapore",
  usa: "United States",
  "united states": "United States",
  us: "United States",
  uk: "United Kingdom",
  "united kingdom": "United Kingdom",
  britain: "United Kingdom",
};
const SIGNAL_WORDS: Array<[RegExp, string]> = [
  [/\bhiring\b/i, "HIRING"],
  [/\bfund(ed|ing)\b/i, "FUNDING"],
  [/\bremote\b/i, "REMOTE_WORK"],
  [/\bhybrid\b/i, "HYBRID_WORK"],
];
const escape = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
const found = (text: string, word: string) => new RegExp(`(^|[^A-Za-z])${escape(word)}([^A-Za-z]|$)`, "i").exec(text)?.index ?? -1;
const inOrder = (text: string, words: string[]) =>
  words
    .map((w) => [w, found(text, w)] as const)
    .filter(([, i]) => i >= 0)
    .sort((a, b) => a[1] - b[1])
    .map(([w]) => w);

export interface Parsed {
  countries: string[];
  cities: string[];
  industries: string[];
  employeeMin: number | null;
  employeeMax: number | null;
  keywords: string[];
  requiredSignals: string[];
  excludedIndustries: string[];
  targetCount: number | null;
  name: string | null;
  summary: string;
  personas: string[];
}

/**
 * Reads a discovery description: countries and cities named, industries named (those after
 * "excluding" or "except" are excluded instead), a head-count range "10-50", a target "200
 * companies", signal words, personas, and keywords given in quotes or as #tags.
 */
export function parseDescription(query: string): Parsed {
  const cut = /\b(excluding|except|not in|but not)\b/i.exec(query);
  const head = cut ? query.slice(0, cut.index) : query;
  const tail = cut ? query.slice(cut.index) : "";
  const countries = [...new Set(inOrder(head, Object.keys(ALIASES)).map((a) => ALIASES[a]!))];
  const allCities = COUNTRIES.flatMap((c) => CITIES[c]!);
  const cities = inOrder(
    head,
    allCities.filter((c) => c !== "Singapore" || !countries.includes("Singapore")),
  );
  const industries = inOrder(head, INDUSTRIES);
  const excludedIndustries = inOrder(tail, INDUSTRIES);
  const range = /(\d+)\s*(?:-|–|to)\s*(\d+)\s*(?:employees|people|staff)?/i.exec(query.replace(/\d+\s+companies/i, ""));
  const target = /(\d+)\s+companies/i.exec(query);
  const keywords = [...query.matchAll(/"([^"]+)"|#([\w-]+)/g)].map((m) => (m[1] ?? m[2])!.trim()).filter(Boolean);
  const requiredSignals = SIGNAL_WORDS.filter(([re]) => re.test(head)).map(([, s]) => s);
  const personas = inOrder(query, PERSONAS);
  const employeeMin = range ? Number(range[1]) : null;
  const employeeMax = range ? Number(range[2]) : null;
  const targetCount = target ? Number(target[1]) : null;
  const place = countries[0] ?? null;
  const name = place && industries.length ? `${place} ${industries[0]}${employeeMin !== null ? ` — ${employeeMin}–${employeeMax} Employees` : ""}` : null;
  const parts = [
    industries.length ? industries.join(", ") : "any industry",
    place ? `in ${place}${cities.length ? ` (${cities.join(", ")})` : ""}` : cities.length ? `in ${cities.join(", ")}` : "anywhere",
    employeeMin !== null ? `${employeeMin}–${employeeMax} employees` : null,
    targetCount !== null ? `target ${targetCount}` : null,
  ].filter(Boolean);
  return {
    countries,
    cities,
    industries,
    employeeMin,
    employeeMax,
    keywords,
    requiredSignals,
    excludedIndustries,
    targetCount,
    name,
    summary: parts.join(" · "),
    personas,
  };
}
