// The seeded growth workspace of the main organisation: two ICP profiles (one default), three
// campaigns with a finished discovery run, sixty companies from the provider dataset spread over
// the stages (with research, notes, messages and owners on some), the growth team.
import { randomUUID } from "node:crypto";
import { PROVIDER_RECORDS, generatedRecords } from "./provider.ts";
import { activity, companyFrom, emptyOrg, iso, newProfile, researchCompany, type Campaign, type GrowthOrg } from "./model.ts";
import { STAGES, type Stage } from "./vocab.ts";

export interface SeedPeople {
  manager: { id: string; name: string; email: string };
  sales: { id: string; name: string; email: string };
  viewer: { id: string; name: string; email: string };
}

const SEEDED = 60;
const DAY = 86_400_000;

export function campaign(over: Partial<Campaign> & { name: string }): Campaign {
  return {
    id: randomUUID(),
    status: "DRAFT",
    icpProfileId: null,
    country: "India",
    cities: [],
    industries: [],
    employeeMin: null,
    employeeMax: null,
    keywords: [],
    requiredSignals: [],
    excludedIndustries: [],
    targetCount: 100,
    maxDomainAgeYears: null,
    sources: ["google_places"],
    approvalMode: "MANUAL",
    dailySendLimit: 25,
    objective: null,
    subjectTemplate: null,
    subjectTemplates: [],
    bodyTemplate: null,
    sequenceSteps: [],
    createdAt: new Date().toISOString(),
    ...over,
  };
}

export function seedGrowth(people: SeedPeople, companies = SEEDED): GrowthOrg {
  const g = emptyOrg();
  const now = Date.now();
  const main = newProfile({ name: "India SaaS 10–50", description: "Growing software teams in India", isDefault: true, createdAt: iso(now - 40 * DAY) });
  const gulf = newProfile({
    name: "Gulf agencies",
    description: "Digital agencies in the Emirates",
    countries: ["United Arab Emirates"],
    industries: ["Digital Agency", "Consulting"],
    employeeMin: 20,
    employeeMax: 200,
    createdAt: iso(now - 20 * DAY),
  });
  g.icp.set(main.id, main);
  g.icp.set(gulf.id, gulf);

  const active = campaign({
    name: "India SaaS — Q4",
    status: "ACTIVE",
    icpProfileId: main.id,
    cities: ["Bengaluru", "Pune"],
    industries: ["SaaS", "Software"],
    targetCount: 60,
    createdAt: iso(now - 30 * DAY),
  });
  const draft = campaign({
    name: "UAE agencies",
    status: "DRAFT",
    icpProfileId: gulf.id,
    country: "United Arab Emirates",
    targetCount: 40,
    createdAt: iso(now - 10 * DAY),
  });
  const done = campaign({ name: "Pilot list", status: "COMPLETED", targetCount: 20, createdAt: iso(now - 60 * DAY) });
  for (const c of [active, draft, done]) g.campaigns.set(c.id, c);

  g.users = [
    { id: people.manager.id, name: people.manager.name, email: people.manager.email, role: "GROWTH_MANAGER", isActive: true, lastLoginAt: iso(now - DAY) },
    { id: people.sales.id, name: people.sales.name, email: people.sales.email, role: "SALES", isActive: true, lastLoginAt: iso(now - 2 * DAY) },
    { id: people.viewer.id, name: people.viewer.name, email: people.viewer.email, role: "VIEWER", isActive: false, lastLoginAt: null },
  ];
  const owners = [people.manager, people.sales];

  const records =
    companies <= PROVIDER_RECORDS.length
      ? PROVIDER_RECORDS.slice(0, companies)
      : [...PROVIDER_RECORDS, ...generatedRecords(companies - PROVIDER_RECORDS.length)];
  records.forEach((rec, i) => {
    const stage: Stage = i < 4 ? "DISCOVERED" : STAGES[i % STAGES.length]!;
    const c = companyFrom(g, rec, stage, i % 3 === 0 ? active.id : i % 3 === 1 ? done.id : null, now - (i + 1) * 3_600_000);
    c.icpProfileId = null;
    if (i % 4 === 1) c.ownerId = owners[i % 2]!.id;
    activity(g, "COMPANY_DISCOVERED", `Discovered ${c.name}`, c.id, null, c.campaignId);
  });
  const list = [...g.companies.values()];
  // Research of a few, the HTML-answering one among them.
  for (const c of list.slice(3, 8)) researchCompany(g, c, null);
  const msg = (companyId: string, status: string, subject: string) => {
    const id = randomUUID();
    const contact = [...g.contacts.values()].find((x) => x.companyId === companyId);
    g.messages.set(id, {
      id,
      companyId,
      contactId: contact?.id ?? null,
      campaignId: active.id,
      subject,
      body: "Hi there,\n\nA short note about keeping your team connected.\n\nBest,",
      status,
      error: null,
      sentAt: status === "SENT" ? iso(now - DAY) : null,
      bouncedAt: null,
      createdAt: iso(now - 2 * DAY),
    });
  };
  msg(list[5]!.id, "SENT", "How does your team manage work as it grows?");
  msg(list[6]!.id, "PENDING_APPROVAL", "A question about your team workflows");
  msg(list[7]!.id, "DRAFT", "Connecting projects, people and communication");
  const runId = randomUUID();
  g.runs.set(runId, {
    id: runId,
    campaignId: active.id,
    status: "COMPLETED",
    target: 60,
    found: 60,
    inserted: 41,
    duplicates: 7,
    filtered: 12,
    qualified: 18,
    error: null,
    createdAt: iso(now - 29 * DAY),
    candidates: [],
    startedMs: now - 29 * DAY,
    paceMs: 0,
    failAfter: null,
    failWith: null,
  });
  return g;
}
