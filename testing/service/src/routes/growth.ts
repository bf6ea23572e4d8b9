// The growth area: companies with filters, sorts, facets, bulk moves, notes and stage history;
// contacts; ICP profiles; campaigns and discovery runs that advance with time; the AI description
// parse; research and its runs; rescoring; the pipeline board; the manual-review queue; the lead push
// (answered as disabled); the growth team and the audit log. Each section checks its permission with
// the area's looser rule; every change is written to the audit log.
import { randomUUID } from "node:crypto";
import type { Ctx, Reply, Request } from "../context.ts";
import { IDS } from "../seed.ts";
import { membershipOf, type Role } from "../store.ts";
import {
  activity,
  audit,
  closeReview,
  companyFrom,
  contactsOf,
  defaultProfile,
  later,
  moveStage,
  newProfile,
  parseDescription,
  readWeights,
  rescore,
  researchCompany,
  runView,
  isSuppressed,
  setMailer,
  settle,
  tickSender,
  startRun,
  type Company,
  type Contact,
  type GrowthOrg,
  type IcpProfile,
  type Message,
  type Research,
  type ReviewItem,
  type Person,
} from "../growth/model.ts";
import { classifyReply, fillTemplate, LIFECYCLE_STAGES, sign, subjectFor, verifyInbound, verifyProductSignature } from "../growth/outreach.ts";
import { campaign as newCampaign, seedGrowth, type SeedPeople } from "../growth/seed.ts";
import { registerGrowthAnalytics } from "../growth/analytics.ts";
import { activeSmtp, registerGrowthSettings, sendThroughGrowthSmtp } from "../growth/settings.ts";
import { REVIEW_CATEGORIES, STAGES, isStage, type Stage } from "../growth/vocab.ts";

/** Permission sets of the growth roles a test can hand a member (POST /__control/growth/role). */
export const GROWTH_ROLES: Record<string, string[]> = {
  manager: ["growth.*"],
  sales: [
    "growth.access",
    "growth.dashboard.view",
    "growth.discovery.*",
    "growth.company.*",
    "growth.contact.*",
    "growth.campaign.view",
    "growth.outreach.view",
    "growth.pipeline.*",
    "growth.review.*",
    "growth.research.*",
    "growth.icp.view",
  ],
  viewer: [
    "growth.access",
    "growth.dashboard.view",
    "growth.discovery.view",
    "growth.company.view",
    "growth.contact.view",
    "growth.campaign.view",
    "growth.outreach.view",
    "growth.pipeline.view",
    "growth.review.view",
    "growth.research.view",
    "growth.icp.view",
  ],
};

/** "*", the exact string, or a grant ending in ".*" whose text before the "*" begins the wanted one. */
export function grantsArea(granted: readonly string[], wanted: string): boolean {
  return granted.some((g) => g === "*" || g === wanted || (g.endsWith(".*") && wanted.startsWith(g.slice(0, -1))));
}

const orgs = new Map<string, GrowthOrg>();

export function register(ctx: Ctx): void {
  const r = ctx.router;
  ctx.onReset(() => orgs.clear());

  const nameOf = (id: string) => {
    const u = ctx.store.users.get(id);
    return u ? `${u.firstName} ${u.lastName}` : "Unknown";
  };
  const people = (): SeedPeople => {
    const p = (id: string) => ({ id, name: nameOf(id), email: ctx.store.users.get(id)?.email ?? "" });
    return { manager: p(IDS.users.admin), sales: p(IDS.users.member), viewer: p(IDS.users.recruiter) };
  };
  const orgState = (orgId: string): GrowthOrg => {
    let g = orgs.get(orgId);
    if (!g) {
      g = orgId === IDS.orgMain ? seedGrowth(people()) : seedEmpty();
      orgs.set(orgId, g);
    }
    return g;
  };
  const seedEmpty = () => {
    const g = seedGrowth(people(), 0);
    g.campaigns.clear();
    g.runs.clear();
    g.messages.clear();
    return g;
  };

  interface Caller {
    g: GrowthOrg;
    who: Person;
    orgId: string;
  }
  /** The caller when they hold `growth.access` and the wanted permission (or one of them), else answers itself. */
  const gate = (req: Request, res: Reply, wanted: string | string[]): Caller | undefined => {
    const user = ctx.auth.require(req, res);
    if (!user) return undefined;
    const orgId = ctx.auth.org(req, user);
    const m = orgId ? membershipOf(ctx.store, orgId, user.id) : undefined;
    if (!orgId || !m) {
      res.error(403, "Select an organisation you belong to", "FORBIDDEN");
      return undefined;
    }
    const role = ctx.store.roles.get(m.roleId);
    const perms = role?.isSuperAdmin ? ["*"] : (role?.permissions ?? []);
    const any = typeof wanted === "string" ? [wanted] : wanted;
    if (!grantsArea(perms, "growth.access") || !any.some((w) => grantsArea(perms, w))) {
      res.error(403, `Missing permission: ${any.join(" or ")}`, "FORBIDDEN");
      return undefined;
    }
    const g = orgState(orgId);
    settle(g);
    return { g, who: { id: user.id, name: `${user.firstName} ${user.lastName}` }, orgId };
  };

  // ---- views ----
  const userRef = (g: GrowthOrg, id: string | null) => {
    if (!id) return null;
    const u = g.users.find((x) => x.id === id);
    return { id, name: u?.name ?? nameOf(id) };
  };
  const campaignRef = (g: GrowthOrg, id: string | null) => {
    const c = id ? g.campaigns.get(id) : undefined;
    return c ? { id: c.id, name: c.name, status: c.status } : null;
  };
  const contactView = (g: GrowthOrg, c: Contact) => {
    const co = g.companies.get(c.companyId);
    return { ...c, company: co ? { id: co.id, name: co.name } : null };
  };
  const listView = (g: GrowthOrg, c: Company) => {
    const { researchNote: _n, providerData: _p, scores: _s, ownerId, campaignId, ...rest } = c;
    return {
      ...rest,
      campaignId,
      campaign: campaignRef(g, campaignId),
      owner: userRef(g, ownerId),
      _count: { signals: c.signals.length, contacts: contactsOf(g, c.id).length },
    };
  };
  const detailView = (g: GrowthOrg, c: Company) => {
    const prof = (c.icpProfileId && g.icp.get(c.icpProfileId)) || defaultProfile(g);
    return {
      ...listView(g, c),
      providerData: c.providerData,
      scores: c.scores,
      icpProfile: prof ? { id: prof.id, name: prof.name } : null,
      contacts: contactsOf(g, c.id),
      research: g.research.filter((x) => x.companyId === c.id),
      messages: [...g.messages.values()].filter((m) => m.companyId === c.id).map((m) => messageView(g, m)),
      notes: g.notes.filter((n) => n.companyId === c.id),
      reviewItems: [...g.review.values()].filter((x) => x.companyId === c.id),
      activities: g.activities.filter((a) => a.companyId === c.id).slice(0, 100),
      pipelineEvents: g.pipelineEvents.filter((e) => e.companyId === c.id),
    };
  };
  const messageView = (g: GrowthOrg, m: Message) => {
    const co = g.companies.get(m.companyId);
    const contact = m.contactId ? g.contacts.get(m.contactId) : undefined;
    return {
      ...m,
      company: co ? { id: co.id, name: co.name } : null,
      contact: contact ? { id: contact.id, name: contact.name, email: contact.email } : null,
      campaign: campaignRef(g, m.campaignId),
    };
  };
  const paged = <T>(req: Request, list: T[], fallback: number) => {
    const pageSize = Math.min(200, Math.max(1, Number(req.query.get("pageSize")) || fallback));
    const totalPages = Math.max(1, Math.ceil(list.length / pageSize));
    const page = Math.max(1, Number(req.query.get("page")) || 1);
    return { items: list.slice((page - 1) * pageSize, page * pageSize), total: list.length, page, totalPages };
  };
  const company = (g: GrowthOrg, req: Request, res: Reply): Company | undefined => {
    const c = g.companies.get(req.params.id!);
    if (!c) res.error(404, "Company not found", "NOT_FOUND");
    return c;
  };
  const text = (v: unknown) => (typeof v === "string" ? v.trim() : "");

  // ---- companies ----
  const SORTS: Record<string, (c: Company) => number | string> = {
    icpScore: (c) => c.icpScore,
    growthScore: (c) => c.growthScore,
    createdAt: (c) => c.createdAt,
    lastActivityAt: (c) => c.lastActivityAt,
    name: (c) => c.name.toLowerCase(),
    employeeCount: (c) => c.employeeCount ?? c.employeeCountMax ?? -1,
  };
  r.get("/growth/companies", (req, res) => {
    const a = gate(req, res, "growth.company.view");
    if (!a) return;
    const q = req.query;
    const num = (k: string) => (q.get(k) ? Number(q.get(k)) : null);
    const term = (q.get("q") ?? "").trim().toLowerCase();
    const icpMin = num("icpMin");
    const eMin = num("employeeMin");
    const eMax = num("employeeMax");
    const threshold = defaultProfile(a.g)?.scoreThreshold ?? 70;
    let list = [...a.g.companies.values()].filter((c) => {
      if (term && !c.name.toLowerCase().includes(term) && !(c.domain ?? "").toLowerCase().includes(term)) return false;
      if (q.get("industry") && c.industry !== q.get("industry")) return false;
      if (q.get("country") && c.country !== q.get("country")) return false;
      if (q.get("stage") && c.stage !== q.get("stage")) return false;
      if (q.get("signal") && !c.signals.some((s) => s.type === q.get("signal"))) return false;
      if (q.get("campaignId") && c.campaignId !== q.get("campaignId")) return false;
      if (icpMin !== null && c.icpScore < icpMin) return false;
      const lo = c.employeeCount ?? c.employeeCountMin;
      const hi = c.employeeCount ?? c.employeeCountMax;
      if (eMin !== null && (hi === null || hi < eMin)) return false;
      if (eMax !== null && (lo === null || lo > eMax)) return false;
      if (q.get("qualified") === "true" && c.icpScore < threshold) return false;
      if (q.get("qualified") === "false" && c.icpScore >= threshold) return false;
      if (q.get("reviewRequired") === "true" && !c.reviewRequired) return false;
      if (q.get("reviewRequired") === "false" && c.reviewRequired) return false;
      return true;
    });
    const key = SORTS[q.get("sort") ?? "icpScore"] ?? SORTS.icpScore!;
    const dir = (q.get("order") ?? (q.get("sort") === "name" ? "asc" : "desc")) === "asc" ? 1 : -1;
    list = list.sort((x, y) => {
      const a1 = key(x);
      const b1 = key(y);
      return (a1 < b1 ? -1 : a1 > b1 ? 1 : x.name.localeCompare(y.name) * dir) * dir;
    });
    const page = paged(req, list, 25);
    res.json({ ...page, items: page.items.map((c) => listView(a.g, c)) });
  });
  r.get("/growth/companies/facets", (req, res) => {
    const a = gate(req, res, "growth.company.view");
    if (!a) return;
    const all = [...a.g.companies.values()];
    res.json({ industries: [...new Set(all.map((c) => c.industry))].sort(), countries: [...new Set(all.map((c) => c.country))].sort() });
  });
  r.get("/growth/companies/:id", (req, res) => {
    const a = gate(req, res, "growth.company.view");
    const c = a && company(a.g, req, res);
    if (a && c) res.json(detailView(a.g, c));
  });
  r.post("/growth/companies", (req, res) => {
    const a = gate(req, res, "growth.company.edit");
    if (!a) return;
    const b = req.body ?? {};
    const name = text(b.name);
    if (!name) return res.error(400, "name is required", "VALIDATION");
    const website = text(b.website) || null;
    const now = Date.now();
    const rec = {
      key: `manual-${randomUUID().slice(0, 8)}`,
      name,
      domain: website
        ? website
            .replace(/^[a-z]+:\/\//i, "")
            .replace(/^www\./, "")
            .split("/")[0]!
        : null,
      website,
      industry: text(b.industry) || "Technology",
      country: text(b.country) || "India",
      city: "",
      address: "",
      phone: null,
      rating: null,
      employeeCount: null,
      employeeCountMin: null,
      employeeCountMax: null,
      employeeCountConfidence: "UNKNOWN" as const,
      employeeCountSource: null,
      signals: [],
      contacts: [],
      sourceUrl: "",
    };
    const c = companyFrom(a.g, rec, "DISCOVERED", null, now, "manual");
    c.providerData = {};
    activity(a.g, "COMPANY_CREATED", `${name} added by hand`, c.id, a.who);
    audit(a.g, a.who, "company.create", "company", c.id);
    res.json(detailView(a.g, c), 201);
  });
  r.patch("/growth/companies/:id", (req, res) => {
    const a = gate(req, res, "growth.company.edit");
    const c = a && company(a.g, req, res);
    if (!a || !c) return;
    const b = req.body ?? {};
    if ("ownerId" in b) {
      if (b.ownerId !== null && !a.g.users.some((u) => u.id === b.ownerId && u.isActive))
        return res.error(400, "Owner must be an active growth user", "VALIDATION");
      c.ownerId = b.ownerId;
      audit(a.g, a.who, "company.owner", "company", c.id);
    }
    if ("campaignId" in b) {
      if (b.campaignId !== null && !a.g.campaigns.has(b.campaignId)) return res.error(400, "Campaign not found", "VALIDATION");
      c.campaignId = b.campaignId;
      audit(a.g, a.who, "company.campaign", "company", c.id);
    }
    res.json(detailView(a.g, c));
  });
  r.post("/growth/companies/bulk", (req, res) => {
    const a = gate(req, res, "growth.company.edit");
    if (!a) return;
    const b = req.body ?? {};
    const ids: unknown[] = Array.isArray(b.ids) ? b.ids : [];
    if (b.action !== "stage" && b.action !== "disqualify") return res.error(400, "action must be stage or disqualify", "VALIDATION");
    const to: Stage | null = b.action === "disqualify" ? "DISQUALIFIED" : isStage(b.stage) ? b.stage : null;
    if (!to) return res.error(400, "stage is not a pipeline stage", "VALIDATION");
    let updated = 0;
    for (const id of ids) {
      const c = typeof id === "string" ? a.g.companies.get(id) : undefined;
      if (c && moveStage(a.g, c, to, "bulk", a.who)) updated++;
    }
    audit(a.g, a.who, "company.bulk", "company", null);
    res.json({ updated });
  });
  r.post("/growth/companies/:id/stage", (req, res) => {
    const a = gate(req, res, "growth.company.edit");
    const c = a && company(a.g, req, res);
    if (!a || !c) return;
    const to = req.body?.toStage;
    if (!isStage(to)) return res.error(400, "toStage is not a pipeline stage", "VALIDATION");
    moveStage(a.g, c, to, "manual", a.who, text(req.body?.note) || null);
    audit(a.g, a.who, "company.stage", "company", c.id);
    res.json(detailView(a.g, c));
  });
  r.post("/growth/companies/:id/notes", (req, res) => {
    const a = gate(req, res, "growth.company.edit");
    const c = a && company(a.g, req, res);
    if (!a || !c) return;
    const body = text(req.body?.body);
    if (!body) return res.error(400, "body is required", "VALIDATION");
    const note = { id: randomUUID(), companyId: c.id, body, user: a.who, createdAt: new Date().toISOString() };
    a.g.notes.unshift(note);
    activity(a.g, "NOTE_ADDED", "Note added", c.id, a.who);
    audit(a.g, a.who, "company.note", "company", c.id);
    res.json(note, 201);
  });

  // ---- contacts ----
  r.get("/growth/contacts", (req, res) => {
    const a = gate(req, res, "growth.contact.view");
    if (!a) return;
    const term = (req.query.get("q") ?? "").trim().toLowerCase();
    const list = [...a.g.contacts.values()]
      .filter((c) => {
        const co = a.g.companies.get(c.companyId);
        if (term && ![c.name, c.email ?? "", c.title ?? "", co?.name ?? ""].some((s) => s.toLowerCase().includes(term))) return false;
        if (req.query.get("decisionMaker") === "true" && !c.isDecisionMaker) return false;
        if (req.query.get("hasEmail") === "true" && !c.email) return false;
        if (req.query.get("hasEmail") === "false" && c.email) return false;
        return true;
      })
      .sort((x, y) => y.createdAt.localeCompare(x.createdAt) || x.name.localeCompare(y.name));
    const page = paged(req, list, 25);
    res.json({ ...page, items: page.items.map((c) => contactView(a.g, c)) });
  });
  r.get("/growth/contacts/:id", (req, res) => {
    const a = gate(req, res, "growth.contact.view");
    if (!a) return;
    const c = a.g.contacts.get(req.params.id!);
    if (!c) return res.error(404, "Contact not found", "NOT_FOUND");
    res.json({ ...contactView(a.g, c), messages: [...a.g.messages.values()].filter((m) => m.contactId === c.id), replies: [] });
  });
  r.post("/growth/contacts", (req, res) => {
    const a = gate(req, res, "growth.contact.edit");
    if (!a) return;
    const b = req.body ?? {};
    const co = a.g.companies.get(b.companyId);
    if (!co) return res.error(400, "companyId names no company", "VALIDATION");
    const name = text(b.name);
    if (!name) return res.error(400, "name is required", "VALIDATION");
    const email = text(b.email) || null;
    if (email && !email.includes("@")) return res.error(400, "email must contain an @", "VALIDATION");
    if (b.isPrimary === true) for (const x of contactsOf(a.g, co.id)) x.isPrimary = false;
    const id = randomUUID();
    const c: Contact = {
      id,
      companyId: co.id,
      name,
      title: text(b.title) || null,
      department: null,
      email,
      emailStatus: email ? "UNKNOWN" : null,
      phone: null,
      linkedinUrl: null,
      category: b.isDecisionMaker === true ? "decision_maker" : "staff",
      isDecisionMaker: b.isDecisionMaker === true,
      isPrimary: b.isPrimary === true,
      isUnsubscribed: false,
      confidence: 1,
      source: "manual",
      createdAt: new Date().toISOString(),
    };
    a.g.contacts.set(id, c);
    activity(a.g, "CONTACT_ADDED", `${name} added`, co.id, a.who);
    audit(a.g, a.who, "contact.create", "contact", id);
    res.json(contactView(a.g, c), 201);
  });

  // ---- ICP profiles ----
  const profileBody = (b: Record<string, unknown>, base: IcpProfile): IcpProfile | string => {
    const list = (v: unknown, fallback: string[]) => (Array.isArray(v) ? v.map((x) => String(x).trim()).filter(Boolean) : fallback);
    const int = (v: unknown, fallback: number | null) => (v === undefined ? fallback : v === null ? null : Number.isFinite(Number(v)) ? Number(v) : fallback);
    const weights = readWeights(b.weights, base.weights);
    if (typeof weights === "string") return weights;
    const name = b.name === undefined ? base.name : text(b.name);
    if (!name) return "name is required";
    return {
      ...base,
      name,
      description: b.description === undefined ? base.description : String(b.description ?? ""),
      employeeMin: int(b.employeeMin, base.employeeMin),
      employeeMax: int(b.employeeMax, base.employeeMax),
      countries: list(b.countries, base.countries),
      industries: list(b.industries, base.industries),
      personas: list(b.personas, base.personas),
      requiredSignals: list(b.requiredSignals, base.requiredSignals),
      excludedIndustries: list(b.excludedIndustries, base.excludedIndustries),
      scoreThreshold: int(b.scoreThreshold, base.scoreThreshold) ?? 70,
      weights,
      isDefault: b.isDefault === undefined ? base.isDefault : b.isDefault === true,
    };
  };
  const keepOneDefault = (g: GrowthOrg, p: IcpProfile) => {
    if (p.isDefault) for (const o of g.icp.values()) if (o.id !== p.id) o.isDefault = false;
  };
  r.get("/growth/icp", (req, res) => {
    const a = gate(req, res, "growth.icp.view");
    if (a) res.json([...a.g.icp.values()].sort((x, y) => Number(y.isDefault) - Number(x.isDefault) || x.createdAt.localeCompare(y.createdAt)));
  });
  r.post("/growth/icp", (req, res) => {
    const a = gate(req, res, "growth.icp.manage");
    if (!a) return;
    const p = profileBody(req.body ?? {}, newProfile({ name: "" }));
    if (typeof p === "string") return res.error(400, p, "VALIDATION");
    a.g.icp.set(p.id, p);
    keepOneDefault(a.g, p);
    audit(a.g, a.who, "icp.create", "icp_profile", p.id);
    res.json(p, 201);
  });
  r.patch("/growth/icp/:id", (req, res) => {
    const a = gate(req, res, "growth.icp.manage");
    if (!a) return;
    const old = a.g.icp.get(req.params.id!);
    if (!old) return res.error(404, "ICP profile not found", "NOT_FOUND");
    const p = profileBody(req.body ?? {}, old);
    if (typeof p === "string") return res.error(400, p, "VALIDATION");
    // The only default cannot be unset by itself; another profile becomes default instead.
    if (old.isDefault && !p.isDefault) p.isDefault = true;
    a.g.icp.set(p.id, p);
    keepOneDefault(a.g, p);
    audit(a.g, a.who, "icp.update", "icp_profile", p.id);
    res.json(p);
  });
  r.delete("/growth/icp/:id", (req, res) => {
    const a = gate(req, res, "growth.icp.manage");
    if (!a) return;
    const p = a.g.icp.get(req.params.id!);
    if (!p) return res.error(404, "ICP profile not found", "NOT_FOUND");
    if (p.isDefault) return res.error(400, "The default ICP profile cannot be deleted", "VALIDATION");
    a.g.icp.delete(p.id);
    audit(a.g, a.who, "icp.delete", "icp_profile", p.id);
    res.json({ ok: true });
  });

  // ---- campaigns and discovery ----
  const campaignView = (g: GrowthOrg, id: string) => {
    const c = g.campaigns.get(id)!;
    const prof = c.icpProfileId ? g.icp.get(c.icpProfileId) : undefined;
    const companies = [...g.companies.values()].filter((x) => x.campaignId === id);
    const mine = new Set(companies.map((x) => x.id));
    const messages = [...g.messages.values()].filter((m) => m.campaignId === id || mine.has(m.companyId));
    const sentIds = new Set(messages.map((m) => m.id));
    const at = (s: Stage) => STAGES.indexOf(s);
    const stageBreakdown: Record<string, number> = Object.fromEntries(STAGES.map((s) => [s, 0]));
    for (const x of companies) stageBreakdown[x.stage]!++;
    const stats = {
      companies: companies.length,
      contacts: companies.reduce((n, x) => n + contactsOf(g, x.id).length, 0),
      // Every message the campaign holds, which deleting it removes with it.
      messages: messages.length,
      sent: messages.filter((m) => m.sentAt).length,
      replies: g.replies.filter((r) => sentIds.has(r.messageId)).length,
      qualified: companies.filter((x) => at(x.stage) >= at("QUALIFIED") && at(x.stage) <= at("CUSTOMER")).length,
      contacted: companies.filter((x) => at(x.stage) >= at("CONTACTED") && at(x.stage) <= at("CUSTOMER")).length,
    };
    const discoveryRuns = [...g.runs.values()]
      .filter((r) => r.campaignId === id)
      .sort((x, y) => y.createdAt.localeCompare(x.createdAt))
      .map((r) => runView(g, r));
    const recentActivity = g.activities
      .filter((x) => x.campaignId === id || (x.companyId !== null && mine.has(x.companyId)))
      .slice(0, 50)
      .map((x) => {
        const co = x.companyId ? g.companies.get(x.companyId) : undefined;
        return { ...x, company: co ? { id: co.id, name: co.name } : null };
      });
    return {
      ...c,
      icpProfile: prof ? { id: prof.id, name: prof.name } : null,
      stats,
      stageBreakdown,
      discoveryRuns,
      recentActivity,
      _count: { companies: companies.length },
    };
  };
  r.get("/growth/campaigns", (req, res) => {
    const a = gate(req, res, "growth.campaign.view");
    if (a) res.json([...a.g.campaigns.values()].sort((x, y) => y.createdAt.localeCompare(x.createdAt)).map((c) => campaignView(a.g, c.id)));
  });
  r.get("/growth/campaigns/:id", (req, res) => {
    const a = gate(req, res, "growth.campaign.view");
    if (!a) return;
    if (!a.g.campaigns.has(req.params.id!)) return res.error(404, "Campaign not found", "NOT_FOUND");
    res.json(campaignView(a.g, req.params.id!));
  });
  // Starting a discovery creates its campaign, so discovery runners may create one too.
  const mayCreateCampaign = (req: Request, res: Reply) => gate(req, res, ["growth.campaign.edit", "growth.discovery.run"]);
  r.post("/growth/campaigns", (req, res) => {
    const a = mayCreateCampaign(req, res);
    if (!a) return;
    const b = req.body ?? {};
    const name = text(b.name);
    if (!name) return res.error(400, "name is required", "VALIDATION");
    if (b.icpProfileId != null && !a.g.icp.has(b.icpProfileId)) return res.error(400, "icpProfileId names no profile", "VALIDATION");
    const strings = (v: unknown) => (Array.isArray(v) ? v.map((x) => String(x).trim()).filter(Boolean) : []);
    const n = (v: unknown) => (v === undefined || v === null || v === "" || !Number.isFinite(Number(v)) ? null : Number(v));
    const status = ["DRAFT", "ACTIVE", "PAUSED", "COMPLETED"].includes(b.status) ? b.status : "DRAFT";
    const c = newCampaign({
      name,
      status,
      icpProfileId: b.icpProfileId ?? null,
      country: text(b.country) || null,
      cities: strings(b.cities),
      industries: strings(b.industries),
      employeeMin: n(b.employeeMin),
      employeeMax: n(b.employeeMax),
      keywords: strings(b.keywords),
      requiredSignals: strings(b.requiredSignals),
      excludedIndustries: strings(b.excludedIndustries),
      targetCount: n(b.targetCount) ?? 100,
      maxDomainAgeYears: n(b.maxDomainAgeYears),
      sources: strings(b.sources).length ? strings(b.sources) : ["google_places"],
      approvalMode: ["MANUAL", "SEMI_AUTO", "AUTO"].includes(b.approvalMode) ? b.approvalMode : "MANUAL",
      dailySendLimit: n(b.dailySendLimit) ?? 25,
      objective: text(b.objective) || null,
      subjectTemplate: text(b.subjectTemplate) || null,
      bodyTemplate: typeof b.bodyTemplate === "string" && b.bodyTemplate.trim() ? b.bodyTemplate : null,
    });
    a.g.campaigns.set(c.id, c);
    audit(a.g, a.who, "campaign.create", "campaign", c.id);
    res.json(campaignView(a.g, c.id), 201);
  });
  r.post("/growth/campaigns/:id/discover", (req, res) => {
    const a = gate(req, res, "growth.discovery.run");
    if (!a) return;
    const camp = a.g.campaigns.get(req.params.id!);
    if (!camp) return res.error(404, "Campaign not found", "NOT_FOUND");
    if (camp.status === "COMPLETED") return res.error(400, "Campaign is completed", "VALIDATION");
    const run = startRun(a.g, camp);
    audit(a.g, a.who, "discovery.start", "discovery_run", run.id);
    res.json(runView(a.g, run), 201);
  });
  r.get("/growth/discovery/runs", (req, res) => {
    const a = gate(req, res, "growth.discovery.view");
    if (!a) return;
    const cid = req.query.get("campaignId");
    res.json(
      [...a.g.runs.values()]
        .filter((x) => !cid || x.campaignId === cid)
        .sort((x, y) => y.createdAt.localeCompare(x.createdAt))
        .map((x) => runView(a.g, x)),
    );
  });
  r.get("/growth/discovery/runs/:id", (req, res) => {
    const a = gate(req, res, "growth.discovery.view");
    if (!a) return;
    const run = a.g.runs.get(req.params.id!);
    if (!run) return res.error(404, "Discovery run not found", "NOT_FOUND");
    res.json(runView(a.g, run));
  });
  r.post("/growth/discovery/parse", (req, res) => {
    const a = gate(req, res, "growth.discovery.run");
    if (!a) return;
    const query = text(req.body?.query);
    if (query.replace(/\s/g, "").length < 10) return res.error(400, "Describe the companies in at least 10 characters", "VALIDATION");
    audit(a.g, a.who, "discovery.parse", "discovery", null);
    res.json(parseDescription(query));
  });

  // ---- research and scoring ----
  const researchView = (g: GrowthOrg, x: Research) => {
    const co = g.companies.get(x.companyId);
    return { ...x, company: co ? { id: co.id, name: co.name, stage: co.stage, icpScore: co.icpScore } : null };
  };
  r.get("/growth/research", (req, res) => {
    const a = gate(req, res, "growth.research.view");
    if (!a) return;
    const cid = req.query.get("companyId");
    res.json(a.g.research.filter((x) => !cid || x.companyId === cid).map((x) => researchView(a.g, x)));
  });
  r.get("/growth/research/runs", (req, res) => {
    const a = gate(req, res, "growth.research.view");
    if (a) res.json(a.g.aiRuns.slice(0, 50));
  });
  r.post("/growth/research/company/:id", (req, res) => {
    const a = gate(req, res, "growth.research.run");
    const c = a && company(a.g, req, res);
    if (!a || !c) return;
    const g = a.g;
    later(g, g.delays.researchMs, () => researchCompany(g, c, a.who));
    audit(g, a.who, "research.company", "company", c.id);
    res.json({ queued: 1 }, 202);
  });
  r.post("/growth/research/batch", (req, res) => {
    const a = gate(req, res, "growth.research.run");
    if (!a) return;
    const g = a.g;
    const done = new Set(g.research.filter((x) => x.kind === "company_research").map((x) => x.companyId));
    const due = [...g.companies.values()].filter((c) => c.stage === "QUALIFIED" && !done.has(c.id));
    later(g, g.delays.researchMs, () => due.forEach((c) => researchCompany(g, c, a.who)));
    audit(g, a.who, "research.batch", "company", null);
    res.json({ queued: due.length }, 202);
  });
  r.post("/growth/scoring/company/:id/recalculate", (req, res) => {
    const a = gate(req, res, "growth.company.edit");
    const c = a && company(a.g, req, res);
    if (!a || !c) return;
    const g = a.g;
    later(g, g.delays.rescoreMs, () => rescore(g, c));
    audit(g, a.who, "scoring.recalculate", "company", c.id);
    res.json({ queued: true }, 202);
  });

  // ---- outreach messages (read) ----
  r.get("/growth/outreach/messages", (req, res) => {
    const a = gate(req, res, "growth.outreach.view");
    if (!a) return;
    const status = req.query.get("status");
    const cid = req.query.get("campaignId");
    const list = [...a.g.messages.values()]
      .filter((m) => (!status || m.status === status) && (!cid || m.campaignId === cid))
      .sort((x, y) => y.createdAt.localeCompare(x.createdAt));
    const page = paged(req, list, 25);
    res.json({ ...page, items: page.items.map((m) => messageView(a.g, m)) });
  });

  // ---- campaign changes ----
  const campaignOf = (a: Caller, req: Request, res: Reply) => {
    const c = a.g.campaigns.get(req.params.id!);
    if (!c) res.error(404, "Campaign not found", "NOT_FOUND");
    return c;
  };
  r.patch("/growth/campaigns/:id", (req, res) => {
    const a = gate(req, res, "growth.campaign.edit");
    const c = a && campaignOf(a, req, res);
    if (!a || !c) return;
    const b = req.body ?? {};
    if ("name" in b) {
      if (!text(b.name)) return res.error(400, "name is required", "VALIDATION");
      c.name = text(b.name);
    }
    if ("subjectTemplates" in b)
      c.subjectTemplates = Array.isArray(b.subjectTemplates) ? b.subjectTemplates.map((x: unknown) => String(x).trim()).filter(Boolean) : [];
    if ("bodyTemplate" in b) c.bodyTemplate = typeof b.bodyTemplate === "string" && b.bodyTemplate.trim() ? b.bodyTemplate : null;
    if ("sequenceSteps" in b) c.sequenceSteps = Array.isArray(b.sequenceSteps) ? b.sequenceSteps : [];
    if ("dailySendLimit" in b && Number.isFinite(Number(b.dailySendLimit))) c.dailySendLimit = Number(b.dailySendLimit);
    if ("approvalMode" in b && ["MANUAL", "SEMI_AUTO", "AUTO"].includes(b.approvalMode)) c.approvalMode = b.approvalMode;
    if ("objective" in b) c.objective = text(b.objective) || null;
    audit(a.g, a.who, "campaign.update", "campaign", c.id);
    res.json(campaignView(a.g, c.id));
  });
  for (const [verb, to] of [
    ["pause", "PAUSED"],
    ["resume", "ACTIVE"],
  ] as const) {
    r.post(`/growth/campaigns/:id/${verb}`, (req, res) => {
      const a = gate(req, res, "growth.campaign.edit");
      const c = a && campaignOf(a, req, res);
      if (!a || !c) return;
      if (c.status === "COMPLETED") return res.error(400, "Campaign is completed", "VALIDATION");
      c.status = to;
      audit(a.g, a.who, `campaign.${verb}`, "campaign", c.id);
      res.json(campaignView(a.g, c.id));
    });
  }
  r.delete("/growth/campaigns/:id", (req, res) => {
    const a = gate(req, res, "growth.campaign.edit");
    const c = a && campaignOf(a, req, res);
    if (!a || !c) return;
    const gone = [...a.g.companies.values()].filter((x) => x.campaignId === c.id);
    for (const co of gone) {
      a.g.companies.delete(co.id);
      for (const k of contactsOf(a.g, co.id)) a.g.contacts.delete(k.id);
    }
    for (const m of [...a.g.messages.values()]) if (m.campaignId === c.id || gone.some((co) => co.id === m.companyId)) a.g.messages.delete(m.id);
    a.g.campaigns.delete(c.id);
    audit(a.g, a.who, "campaign.delete", "campaign", c.id);
    res.json({ companiesDeleted: gone.length });
  });

  // ---- outreach ----
  const primaryContact = (g: GrowthOrg, companyId: string) => {
    const all = contactsOf(g, companyId);
    return all.find((k) => k.isPrimary && k.email) ?? all.find((k) => k.email) ?? all[0] ?? null;
  };
  const DEFAULT_BODY =
    "Hi {{FirstName}},\n\nI came across {{Company}} and noticed {{PersonalizedObservation}}.\n\nWould you be open to a quick 15-minute conversation?";
  const DEFAULT_SUBJECT = "How does {{Company}} manage work as it grows?";
  const draft = (g: GrowthOrg, co: Company, status: string, who: Person | null): Message => {
    const camp = co.campaignId ? g.campaigns.get(co.campaignId) : undefined;
    const contact = primaryContact(g, co.id);
    const firstStep = (camp?.sequenceSteps?.[0] as { body?: string } | undefined)?.body;
    const f = { company: co, contact };
    const subjects = camp?.subjectTemplates?.length ? camp.subjectTemplates : camp?.subjectTemplate ? [camp.subjectTemplate] : [DEFAULT_SUBJECT];
    const m: Message = {
      id: randomUUID(),
      companyId: co.id,
      contactId: contact?.id ?? null,
      campaignId: co.campaignId,
      subject: fillTemplate(subjectFor(subjects, co.id)!, f),
      body: fillTemplate(camp?.bodyTemplate || firstStep || DEFAULT_BODY, f),
      status,
      error: null,
      sentAt: null,
      bouncedAt: null,
      createdAt: new Date().toISOString(),
    };
    g.messages.set(m.id, m);
    activity(g, "MESSAGE_GENERATED", `Message drafted for ${co.name}`, co.id, who, co.campaignId);
    return m;
  };
  r.post("/growth/campaigns/:id/send-template", (req, res) => {
    const a = gate(req, res, ["growth.outreach.send", "growth.campaign.edit"]);
    const c = a && campaignOf(a, req, res);
    if (!a || !c) return;
    if (!c.bodyTemplate && !c.sequenceSteps.length) return res.error(400, "The campaign has no template", "VALIDATION");
    let queued = 0;
    let skippedNoEmail = 0;
    for (const co of [...a.g.companies.values()].filter((x) => x.campaignId === c.id)) {
      const k = primaryContact(a.g, co.id);
      if (!k?.email) {
        skippedNoEmail++;
        continue;
      }
      if ([...a.g.messages.values()].some((m) => m.companyId === co.id && m.campaignId === c.id && m.status !== "DRAFT")) continue;
      draft(a.g, co, "QUEUED", a.who);
      queued++;
    }
    audit(a.g, a.who, "campaign.send_template", "campaign", c.id);
    res.json({ queued, skippedNoEmail });
  });
  r.post("/growth/outreach/generate", (req, res) => {
    const a = gate(req, res, ["growth.outreach.generate", "growth.outreach.edit"]);
    if (!a) return;
    const co = a.g.companies.get(text(req.body?.companyId));
    if (!co) return res.error(404, "Company not found", "NOT_FOUND");
    const m = draft(a.g, co, "PENDING_APPROVAL", a.who);
    audit(a.g, a.who, "outreach.generate", "message", m.id);
    res.json({ id: m.id, subject: m.subject, body: m.body }, 201);
  });
  const messageOf = (a: Caller, req: Request, res: Reply) => {
    const m = a.g.messages.get(req.params.id!);
    if (!m) res.error(404, "Message not found", "NOT_FOUND");
    return m;
  };
  r.patch("/growth/outreach/messages/:id", (req, res) => {
    const a = gate(req, res, ["growth.outreach.edit", "growth.outreach.approve"]);
    const m = a && messageOf(a, req, res);
    if (!a || !m) return;
    if (m.status !== "DRAFT" && m.status !== "PENDING_APPROVAL") return res.error(400, "Only drafts can be edited", "VALIDATION");
    if (typeof req.body?.subject === "string") m.subject = req.body.subject;
    if (typeof req.body?.body === "string") m.body = req.body.body;
    audit(a.g, a.who, "outreach.edit", "message", m.id);
    res.json(messageView(a.g, m));
  });
  r.post("/growth/outreach/messages/:id/approve", (req, res) => {
    const a = gate(req, res, "growth.outreach.approve");
    const m = a && messageOf(a, req, res);
    if (!a || !m) return;
    if (m.status !== "DRAFT" && m.status !== "PENDING_APPROVAL") return res.error(400, "Message is not awaiting approval", "VALIDATION");
    m.status = "APPROVED";
    activity(a.g, "MESSAGE_APPROVED", "Message approved", m.companyId, a.who, m.campaignId);
    audit(a.g, a.who, "outreach.approve", "message", m.id);
    res.json(messageView(a.g, m));
  });
  const queue = (g: GrowthOrg, m: Message) => {
    m.status = "QUEUED";
    m.error = null;
  };
  r.post("/growth/outreach/messages/:id/send", (req, res) => {
    const a = gate(req, res, "growth.outreach.send");
    const m = a && messageOf(a, req, res);
    if (!a || !m) return;
    if (m.status !== "APPROVED") return res.error(400, "Only approved messages can be sent", "VALIDATION");
    const to = m.contactId ? a.g.contacts.get(m.contactId)?.email : null;
    if (!to) return res.error(400, "The contact has no email address", "VALIDATION");
    if (isSuppressed(a.g, to)) return res.error(400, "The address is suppressed", "VALIDATION");
    queue(a.g, m);
    audit(a.g, a.who, "outreach.send", "message", m.id);
    res.json(messageView(a.g, m));
  });
  r.post("/growth/outreach/send-approved", (req, res) => {
    const a = gate(req, res, "growth.outreach.send");
    if (!a) return;
    const cid = text(req.body?.campaignId);
    let queued = 0;
    for (const m of a.g.messages.values()) {
      if (m.status !== "APPROVED" || (cid && m.campaignId !== cid)) continue;
      queue(a.g, m);
      queued++;
    }
    audit(a.g, a.who, "outreach.send_approved", "message", null);
    res.json({ queued });
  });
  r.get("/growth/outreach/suppression", (req, res) => {
    const a = gate(req, res, "growth.outreach.view");
    if (a) res.json(a.g.suppression);
  });
  const suppress = (g: GrowthOrg, email: string, reason: string, source: string) => {
    const e = email.trim().toLowerCase();
    if (!isSuppressed(g, e)) g.suppression.unshift({ id: randomUUID(), email: e, reason, source, createdAt: new Date().toISOString() });
    return g.suppression.find((s) => s.email === e)!;
  };
  r.post("/growth/outreach/suppression", (req, res) => {
    const a = gate(req, res, ["growth.outreach.edit", "growth.outreach.send"]);
    if (!a) return;
    const email = text(req.body?.email);
    if (!email.includes("@")) return res.error(400, "email must be an address", "VALIDATION");
    const s = suppress(a.g, email, text(req.body?.reason) || "manual", "manual");
    audit(a.g, a.who, "suppression.add", "suppression", s.id);
    res.json(s, 201);
  });
  r.delete("/growth/outreach/suppression/:email", (req, res) => {
    const a = gate(req, res, ["growth.outreach.edit", "growth.outreach.send"]);
    if (!a) return;
    const e = decodeURIComponent(req.params.email!).toLowerCase();
    const before = a.g.suppression.length;
    a.g.suppression = a.g.suppression.filter((s) => s.email !== e);
    if (before === a.g.suppression.length) return res.error(404, "Address is not suppressed", "NOT_FOUND");
    audit(a.g, a.who, "suppression.remove", "suppression", null);
    res.json({ ok: true });
  });
  r.get("/growth/outreach/replies", (req, res) => {
    const a = gate(req, res, "growth.outreach.view");
    if (!a) return;
    const page = paged(req, a.g.replies, 20);
    res.json({
      ...page,
      items: page.items.map((x) => {
        const co = a.g.companies.get(x.companyId);
        const k = x.contactId ? a.g.contacts.get(x.contactId) : undefined;
        return { ...x, company: co ? { id: co.id, name: co.name } : null, contact: k ? { id: k.id, name: k.name, email: k.email } : null };
      }),
    });
  });
  r.post("/growth/outreach/simulate-reply", (req, res) => {
    const a = gate(req, res, ["growth.outreach.send", "growth.outreach.edit"]);
    if (!a) return;
    const m = a.g.messages.get(text(req.body?.messageId));
    if (!m) return res.error(404, "Message not found", "NOT_FOUND");
    if (!["SENT", "DELIVERED", "OPENED", "CLICKED", "REPLIED"].includes(m.status)) return res.error(400, "Only sent messages can be answered", "VALIDATION");
    const body = typeof req.body?.body === "string" ? req.body.body : "";
    if (!body.trim()) return res.error(400, "body is required", "VALIDATION");
    const reply = {
      id: randomUUID(),
      messageId: m.id,
      companyId: m.companyId,
      contactId: m.contactId,
      body,
      intent: null as string | null,
      intentConfidence: null as number | null,
      suggestedNextAction: null as string | null,
      receivedAt: new Date().toISOString(),
    };
    a.g.replies.unshift(reply);
    m.status = "REPLIED";
    activity(a.g, "REPLY_RECEIVED", "Reply received", m.companyId, null, m.campaignId);
    later(a.g, 300, () => {
      const c = classifyReply(body);
      Object.assign(reply, { intent: c.intent, intentConfidence: c.confidence, suggestedNextAction: c.suggestedNextAction });
      const co = a.g.companies.get(m.companyId);
      if (co && c.stage) moveStage(a.g, co, c.stage, "reply", null);
      const k = m.contactId ? a.g.contacts.get(m.contactId) : undefined;
      if (c.suppress && k?.email) {
        suppress(a.g, k.email, "unsubscribe", "reply");
        k.isUnsubscribed = true;
        activity(a.g, "UNSUBSCRIBED", `${k.email} unsubscribed`, m.companyId, null, m.campaignId);
      }
      activity(a.g, "REPLY_CLASSIFIED", `Reply classified as ${c.intent}`, m.companyId, null, m.campaignId);
    });
    audit(a.g, a.who, "outreach.simulate_reply", "message", m.id);
    res.json({ queued: true }, 202);
  });

  // ---- product lifecycle webhooks ----
  // The double's signing secret is a setting (control /__control/growth/webhook-secret), set from the
  // environment when given; "dev default" is what the integration page reports until it is changed.
  const DEV_SECRET = "corvanta-dev-webhook-secret";
  let webhookSecret = process.env.CORVANTA_WEBHOOK_SECRET || DEV_SECRET;
  ctx.onReset(() => (webhookSecret = process.env.CORVANTA_WEBHOOK_SECRET || DEV_SECRET));
  /** The one path every product event takes, simulated or not: signature first, then the move. */
  const productWebhook = (raw: string, signature: string | null, source: string): { status: number; body: unknown } => {
    if (!verifyProductSignature(webhookSecret, raw, signature)) return { status: 401, body: { message: "Invalid signature", code: "UNAUTHORIZED" } };
    let payload: { event?: unknown; data?: { companyId?: unknown; workspaceId?: unknown } };
    try {
      payload = JSON.parse(raw);
    } catch {
      return { status: 400, body: { message: "Body must be JSON", code: "VALIDATION" } };
    }
    const event = typeof payload.event === "string" ? payload.event : "";
    const companyId = typeof payload.data?.companyId === "string" ? payload.data.companyId : "";
    const g = [...orgs.values()].find((x) => x.companies.has(companyId));
    if (!g) return { status: 404, body: { message: "Company not found", code: "NOT_FOUND" } };
    settle(g);
    const at = new Date().toISOString();
    const entry = {
      id: randomUUID(),
      event,
      source,
      status: "PROCESSED" as "PROCESSED" | "FAILED" | "IGNORED",
      error: null as string | null,
      companyId,
      receivedAt: at,
    };
    g.webhooks.unshift(entry);
    const co = g.companies.get(companyId)!;
    const to = LIFECYCLE_STAGES[event];
    if (!to) {
      entry.status = "IGNORED";
      entry.error = `Unknown event ${event || "(none)"}`;
      return { status: 200, body: { ok: true, status: entry.status } };
    }
    moveStage(g, co, to, "webhook", null);
    co.corvantaSync = { status: "synced", lastEvent: event, lastSyncAt: at };
    activity(g, "WEBHOOK_RECEIVED", `${event} received`, co.id, null, co.campaignId);
    audit(g, null, "webhook.process", "company", co.id);
    return { status: 200, body: { ok: true, status: entry.status, stage: co.stage } };
  };
  r.post("/api/webhooks/corvanta", (req, res) => {
    const sig = req.headers["x-corvanta-signature"];
    const out = productWebhook(req.raw.toString("utf8"), typeof sig === "string" ? sig : null, "corvanta");
    res.json(out.body, out.status);
  });
  r.post("/growth/webhooks/simulate", (req, res) => {
    const a = gate(req, res, ["growth.integration.manage", "growth.settings.manage"]);
    if (!a) return;
    const raw = JSON.stringify({ event: text(req.body?.event), data: req.body?.data ?? {} });
    const out = productWebhook(raw, sign(webhookSecret, raw), "simulate");
    res.json(out.body, out.status);
  });
  r.get("/growth/webhooks", (req, res) => {
    const a = gate(req, res, "growth.integration.view");
    if (a) res.json(a.g.webhooks.slice(0, 100));
  });
  r.get("/growth/integrations/corvanta/sync", (req, res) => {
    const a = gate(req, res, "growth.integration.view");
    if (!a) return;
    const rows = [...a.g.companies.values()]
      .filter((c) => c.corvantaSync)
      .map((c) => ({ company: { id: c.id, name: c.name, stage: c.stage }, companyId: c.id, stage: c.stage, ...c.corvantaSync! }));
    res.json(rows.sort((x, y) => (y.lastSyncAt ?? "").localeCompare(x.lastSyncAt ?? "")));
  });
  r.post("/__control/growth/webhook-secret", (req, res) => {
    if (typeof req.body?.secret !== "string" || !req.body.secret) return res.error(400, "secret is required", "BAD_CONTROL");
    webhookSecret = req.body.secret;
    res.json({ ok: true });
  });

  // ---- AI key ----
  const aiView = (g: GrowthOrg) => ({
    provider: "mock",
    model: "mock-research-1",
    keySource: g.aiKey ? "organisation" : "none",
    keyHint: g.aiKey ? g.aiKey.slice(-4) : null,
  });
  r.get("/growth/integrations/ai-settings", (req, res) => {
    const a = gate(req, res, "growth.settings.manage");
    if (a) res.json(aiView(a.g));
  });
  r.put("/growth/integrations/ai-settings", (req, res) => {
    const a = gate(req, res, "growth.settings.manage");
    if (!a) return;
    const key = text(req.body?.apiKey);
    if (key.length < 20) return res.error(400, "apiKey must be at least 20 characters", "VALIDATION");
    a.g.aiKey = key;
    audit(a.g, a.who, "ai_settings.update", "ai_settings", null);
    res.json({ keySource: aiView(a.g).keySource, keyHint: aiView(a.g).keyHint });
  });
  r.delete("/growth/integrations/ai-settings", (req, res) => {
    const a = gate(req, res, "growth.settings.manage");
    if (!a) return;
    a.g.aiKey = null;
    audit(a.g, a.who, "ai_settings.delete", "ai_settings", null);
    res.json(aiView(a.g));
  });

  // ---- inbound e-mail events (relay) ----
  let inboundSecret: string | null = process.env.GROWTH_EMAIL_WEBHOOK_SECRET || null;
  ctx.onReset(() => (inboundSecret = process.env.GROWTH_EMAIL_WEBHOOK_SECRET || null));
  r.post("/growth/webhooks/email/inbound", (req, res) => {
    const header = (n: string) => (typeof req.headers[n] === "string" ? (req.headers[n] as string) : null);
    const raw = req.raw.toString("utf8");
    const check = verifyInbound(inboundSecret, header("x-growth-timestamp"), raw, header("x-growth-signature"), Date.now());
    if (check === "disabled") return res.error(503, "Inbound email webhook is not configured", "DISABLED");
    if (check === "stale") return res.error(401, "Stale timestamp", "UNAUTHORIZED");
    if (check === "bad") return res.error(401, "Invalid signature", "UNAUTHORIZED");
    const b = req.body ?? {};
    const email = text(b.email).toLowerCase();
    if (b.type !== "bounce" || !email.includes("@")) return res.json({ ok: true, handled: false });
    for (const g of orgs.values()) {
      const contacts = [...g.contacts.values()].filter((k) => k.email?.toLowerCase() === email);
      if (!contacts.length) continue;
      const at = new Date().toISOString();
      for (const m of g.messages.values()) {
        if (!contacts.some((k) => k.id === m.contactId) || !["SENT", "DELIVERED", "QUEUED"].includes(m.status)) continue;
        Object.assign(m, { status: "BOUNCED", bouncedAt: at });
      }
      if (!isSuppressed(g, email)) g.suppression.unshift({ id: randomUUID(), email, reason: "bounce", source: "inbound", createdAt: at });
      for (const k of contacts) {
        k.emailStatus = "BOUNCED";
        const id = randomUUID();
        g.review.set(id, { id, companyId: k.companyId, category: "EMAIL_BOUNCED" as ReviewItem["category"], status: "OPEN", resolution: null, createdAt: at });
        activity(g, "EMAIL_BOUNCED", `Email to ${email} bounced`, k.companyId, null, null);
      }
    }
    res.json({ ok: true, handled: true });
  });
  r.post("/__control/growth/inbound-secret", (req, res) => {
    inboundSecret = typeof req.body?.secret === "string" && req.body.secret ? req.body.secret : null;
    res.json({ configured: inboundSecret !== null });
  });

  // The outbox moves on its own time, as the service's sender does, not only when someone reads:
  // mail reaches the sink while nobody has the growth view open.
  const outbox = setInterval(() => {
    for (const g of orgs.values()) tickSender(g, Date.now());
  }, 200);
  outbox.unref();
  ctx.onClose(() => clearInterval(outbox));

  // Outreach leaves through the growth sender when one is set and enabled; otherwise it stays in the double.
  setMailer((g, mail) => (activeSmtp(g) ? sendThroughGrowthSmtp(g, mail).then((r) => (r.ok ? null : r.error)) : null));

  // ---- the growth SMTP sender, integration status ----
  registerGrowthSettings(ctx, {
    gate,
    webhookSecretRotated: () => webhookSecret !== DEV_SECRET,
    inboundConfigured: () => inboundSecret !== null,
    aiView,
  });
  registerGrowthAnalytics(ctx, { gate });

  // ---- pipeline ----
  const card = (g: GrowthOrg, c: Company) => ({
    id: c.id,
    name: c.name,
    industry: c.industry,
    city: c.city,
    country: c.country,
    stage: c.stage,
    icpScore: c.icpScore,
    owner: userRef(g, c.ownerId),
    _count: { signals: c.signals.length },
  });
  r.get("/growth/pipeline/board", (req, res) => {
    const a = gate(req, res, "growth.pipeline.view");
    if (!a) return;
    const cid = req.query.get("campaignId");
    const columns: Record<string, ReturnType<typeof card>[]> = Object.fromEntries(STAGES.map((s) => [s, []]));
    const list = [...a.g.companies.values()]
      .filter((c) => !cid || c.campaignId === cid)
      .sort((x, y) => y.icpScore - x.icpScore || x.name.localeCompare(y.name));
    for (const c of list) columns[c.stage]!.push(card(a.g, c));
    res.json({ columns });
  });
  r.post("/growth/pipeline/companies/:id/move", (req, res) => {
    const a = gate(req, res, "growth.pipeline.edit");
    const c = a && company(a.g, req, res);
    if (!a || !c) return;
    if (!isStage(req.body?.toStage)) return res.error(400, "toStage is not a pipeline stage", "VALIDATION");
    moveStage(a.g, c, req.body.toStage, "pipeline", a.who);
    audit(a.g, a.who, "pipeline.move", "company", c.id);
    res.json(card(a.g, c));
  });

  // ---- manual review ----
  const reviewView = (g: GrowthOrg, x: ReviewItem) => {
    const co = g.companies.get(x.companyId)!;
    return { ...x, company: { ...listView(g, co), contacts: contactsOf(g, co.id) } };
  };
  r.get("/growth/review", (req, res) => {
    const a = gate(req, res, "growth.review.view");
    if (!a) return;
    const open = [...a.g.review.values()].filter((x) => x.status === "OPEN" && a.g.companies.has(x.companyId));
    const openByCategory: Record<string, number> = Object.fromEntries(REVIEW_CATEGORIES.map((c) => [c, 0]));
    for (const x of open) openByCategory[x.category]!++;
    const cat = req.query.get("category");
    const name = (x: ReviewItem) => a.g.companies.get(x.companyId)!.name;
    // Newest first; items of the same moment by company and category, so the order holds between reads.
    const list = open
      .filter((x) => !cat || x.category === cat)
      .sort((x, y) => y.createdAt.localeCompare(x.createdAt) || name(x).localeCompare(name(y)) || x.category.localeCompare(y.category));
    const page = paged(req, list, 20);
    res.json({ ...page, items: page.items.map((x) => reviewView(a.g, x)), openByCategory });
  });
  r.post("/growth/review/:id/resolve", (req, res) => {
    const a = gate(req, res, "growth.review.edit");
    if (!a) return;
    const item = a.g.review.get(req.params.id!);
    if (!item) return res.error(404, "Review item not found", "NOT_FOUND");
    const action = req.body?.action;
    if (!["resolve", "skip", "disqualify"].includes(action)) return res.error(400, "action must be resolve, skip or disqualify", "VALIDATION");
    if (item.status !== "OPEN") return res.error(409, "Review item is already closed", "CONFLICT");
    const co = a.g.companies.get(item.companyId)!;
    item.status = action === "skip" ? "SKIPPED" : "RESOLVED";
    item.resolution = text(req.body?.resolution) || (action === "disqualify" ? "disqualified" : action === "skip" ? "skipped" : "resolved");
    if (action === "disqualify") {
      moveStage(a.g, co, "DISQUALIFIED", "review", a.who);
      // A disqualified company needs no more review.
      for (const o of a.g.review.values())
        if (o.companyId === co.id && o.status === "OPEN") Object.assign(o, { status: "RESOLVED", resolution: "disqualified" });
    }
    closeReview(a.g, co);
    audit(a.g, a.who, `review.${action}`, "review_item", item.id);
    res.json(reviewView(a.g, item));
  });
  r.post("/growth/review/:id/add-email", (req, res) => {
    const a = gate(req, res, "growth.review.edit");
    if (!a) return;
    const item = a.g.review.get(req.params.id!);
    if (!item) return res.error(404, "Review item not found", "NOT_FOUND");
    const email = text(req.body?.email);
    if (!email.includes("@")) return res.error(400, "email must contain an @", "VALIDATION");
    const co = a.g.companies.get(item.companyId)!;
    let contact = typeof req.body?.contactId === "string" ? a.g.contacts.get(req.body.contactId) : undefined;
    if (contact && contact.companyId !== co.id) return res.error(400, "contactId is not a contact of this company", "VALIDATION");
    if (!contact) {
      const id = randomUUID();
      contact = {
        id,
        companyId: co.id,
        name: email.split("@")[0]!,
        title: null,
        department: null,
        email: null,
        emailStatus: null,
        phone: null,
        linkedinUrl: null,
        category: "staff",
        isDecisionMaker: false,
        isPrimary: contactsOf(a.g, co.id).length === 0,
        isUnsubscribed: false,
        confidence: 1,
        source: "manual",
        createdAt: new Date().toISOString(),
      };
      a.g.contacts.set(id, contact);
    }
    contact.email = email;
    contact.emailStatus = "UNKNOWN";
    // The address answers every "no address" item of the company.
    for (const o of a.g.review.values()) {
      if (o.companyId === co.id && o.status === "OPEN" && (o.id === item.id || o.category === "NO_EMAIL"))
        Object.assign(o, { status: "RESOLVED", resolution: "email added" });
    }
    closeReview(a.g, co);
    activity(a.g, "CONTACT_FOUND", `Email added for ${contact.name}`, co.id, a.who);
    audit(a.g, a.who, "review.add_email", "contact", contact.id);
    res.json(contactView(a.g, contact));
  });

  // ---- the product link ----
  r.post("/growth/integrations/corvanta/push-lead/:id", (req, res) => {
    const a = gate(req, res, "growth.company.edit");
    const c = a && company(a.g, req, res);
    if (!a || !c) return;
    const at = new Date().toISOString();
    // The link to the product is off in the double: the push is logged, not sent.
    c.corvantaSync = { status: "logged", lastEvent: "LEAD_PUSHED", lastSyncAt: at };
    activity(a.g, "INTEGRATION_REQUEST", `Lead push logged for ${c.name} (integration disabled)`, c.id, a.who);
    audit(a.g, a.who, "integration.push_lead", "company", c.id);
    res.json({ disabled: true });
  });

  // ---- team and audit ----
  // Whoever assigns owners to companies reads the team too.
  r.get("/growth/users", (req, res) => {
    const a = gate(req, res, ["growth.team.view", "growth.company.edit"]);
    if (a) res.json(a.g.users);
  });
  r.get("/growth/users/me", (req, res) => {
    const a = gate(req, res, "growth.access");
    if (!a) return;
    const u = a.g.users.find((x) => x.id === a.who.id);
    const email = ctx.store.users.get(a.who.id)?.email ?? "";
    res.json({ user: u ?? { id: a.who.id, name: a.who.name, email, role: "MEMBER", isActive: true, lastLoginAt: null } });
  });
  r.get("/growth/audit", (req, res) => {
    const a = gate(req, res, "growth.audit.view");
    if (!a) return;
    const action = req.query.get("action");
    const entity = req.query.get("entity");
    res.json(
      paged(
        req,
        // "outreach" finds every outreach action; the entity is matched whole.
        a.g.audit.filter((x) => (!action || x.action.toLowerCase().includes(action.toLowerCase())) && (!entity || x.entity === entity)),
        25,
      ),
    );
  });

  // ---- test control ----
  // {email, role: "manager"|"sales"|"viewer"}: the member keeps their role's other permissions and
  // gains the growth role's (a reset restores the seed).
  r.post("/__control/growth/role", (req, res) => {
    const b = req.body ?? {};
    const user = [...ctx.store.users.values()].find((u) => u.email === b.email);
    const m = user && membershipOf(ctx.store, IDS.orgMain, user.id);
    const set = GROWTH_ROLES[b.role];
    if (!m || !set) return res.error(400, "email of a main-organisation member and role manager, sales or viewer", "BAD_CONTROL");
    const old = ctx.store.roles.get(m.roleId);
    const role: Role = {
      id: randomUUID(),
      organisationId: IDS.orgMain,
      name: `Growth ${b.role} (${user.firstName})`,
      description: "Growth role",
      roleCategory: "managerial",
      permissions: [...(old?.permissions ?? []).filter((p) => !p.startsWith("growth.")), ...set],
      dataScopes: old?.dataScopes ?? [],
      isSuperAdmin: false,
    };
    ctx.store.roles.set(role.id, role);
    m.roleId = role.id;
    res.json(role);
  });
  // {paceMs?, failAfter?, failWith?, researchMs?, rescoreMs?}: the pace of later discovery runs, a
  // failure after that many candidates, and the delays of research and rescoring.
  r.post("/__control/growth/discovery", (req, res) => {
    const b = req.body ?? {};
    const g = orgState(IDS.orgMain);
    if (typeof b.paceMs === "number") g.discovery.paceMs = b.paceMs;
    if ("failAfter" in b) g.discovery.failAfter = typeof b.failAfter === "number" ? b.failAfter : null;
    if ("failWith" in b) g.discovery.failWith = typeof b.failWith === "string" ? b.failWith : null;
    if (typeof b.researchMs === "number") g.delays.researchMs = b.researchMs;
    if (typeof b.rescoreMs === "number") g.delays.rescoreMs = b.rescoreMs;
    res.json({ discovery: g.discovery, delays: g.delays });
  });
  // {paceMs}: how often the outbox moves one message on (15 s unless a test shortens it).
  r.post("/__control/growth/sender", (req, res) => {
    const g = orgState(IDS.orgMain);
    if (typeof req.body?.paceMs === "number" && req.body.paceMs > 0) g.sender.paceMs = req.body.paceMs;
    res.json(g.sender);
  });
  // {count}: the main organisation's growth workspace seeded with that many companies.
  r.post("/__control/growth/seed", (req, res) => {
    const count = Number(req.body?.count);
    if (!Number.isInteger(count) || count < 0 || count > 20000) return res.error(400, "count must be a whole number up to 20000", "BAD_CONTROL");
    orgs.set(IDS.orgMain, seedGrowth(people(), count));
    res.json({ companies: count });
  });
  r.get("/__control/growth/companies", (req, res) => {
    const g = orgState(IDS.orgMain);
    settle(g);
    const name = req.query.get("name");
    res.json([...g.companies.values()].filter((c) => !name || c.name === name).map((c) => detailView(g, c)));
  });
}
