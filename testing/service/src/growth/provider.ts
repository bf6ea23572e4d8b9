// A deterministic stand-in for the outside data providers discovery reads: a few hundred company
// records over the discovery countries, cities and industries, with exact and ranged head counts,
// signals, contacts with and without addresses, duplicates by normalised name and by domain, and
// records a provider could hand over with hostile content (a formula-like name, a script address,
// a website without a scheme).
import { CITIES, COUNTRIES, INDUSTRIES, SIGNALS, type SignalType } from "./vocab.ts";

export interface ProviderSignal {
  type: SignalType;
  value: string;
  confidence: number;
  source: string;
  sourceUrl: string | null;
  /** Days before now it was seen, and how long it stays true. */
  ageDays: number;
  lifeDays: number;
}

export interface ProviderContact {
  name: string;
  title: string;
  department: string;
  email: string | null;
  emailStatus: "VERIFIED" | "UNKNOWN" | "RISKY" | null;
  phone: string | null;
  linkedinUrl: string | null;
  isDecisionMaker: boolean;
  confidence: number;
}

export interface ProviderRecord {
  key: string;
  name: string;
  domain: string | null;
  website: string | null;
  industry: string;
  country: string;
  city: string;
  address: string;
  phone: string | null;
  rating: number | null;
  employeeCount: number | null;
  employeeCountMin: number | null;
  employeeCountMax: number | null;
  employeeCountConfidence: "VERIFIED" | "ESTIMATED" | "UNKNOWN";
  employeeCountSource: string | null;
  signals: ProviderSignal[];
  contacts: ProviderContact[];
  sourceUrl: string;
  /** What research of this company answers, when it is not the generated text. */
  researchNote?: string;
}

/** Lower case, legal suffixes and everything but letters and digits dropped. */
export function normaliseName(name: string): string {
  return name
    .toLowerCase()
    .replace(/\b(private limited|pvt\.? ltd\.?|ltd\.?|limited|inc\.?|llc|llp|gmbh|pte\.? ltd\.?|co\.)\s*$/g, "")
    .replace(/[^a-z0-9]/g, "");
}

function rng(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const STEMS = [
  "Nimbus",
  "Quill",
  "Vertex",
  "Saffron",
  "Lumen",
  "Orbit",
  "Cobalt",
  "Tidal",
  "Kestrel",
  "Juniper",
  "Harbor",
  "Pixel",
  "Arbor",
  "Monsoon",
  "Zephyr",
  "Indigo",
  "Granite",
  "Falcon",
  "Ember",
  "Lotus",
];
const TAILS = ["Labs", "Works", "Systems", "Cloud", "Analytics", "Digital", "Tech", "Studio", "Solutions", "Networks", "Logic", "Minds"];
const SUFFIX = ["Pvt Ltd", "", "Inc", "", "LLP", ""];
const FIRST = ["Aarav", "Priya", "Rohan", "Meera", "Kabir", "Ananya", "Vikram", "Sara", "Omar", "Leah", "Daniel", "Fatima", "Chen", "Grace", "Arjun", "Nisha"];
const LAST = ["Sharma", "Iyer", "Khan", "Patel", "Reddy", "Menon", "Tan", "Smith", "Haddad", "Lee", "Brown", "Kapoor", "Nair", "Wong"];
const ROLES: Array<[string, string, boolean]> = [
  ["Founder & CEO", "Leadership", true],
  ["COO", "Operations", true],
  ["HR Head", "People", true],
  ["CTO", "Engineering", true],
  ["Engineering Manager", "Engineering", false],
  ["Office Administrator", "Operations", false],
];
const SIGNAL_VALUES: Record<SignalType, string> = {
  HIRING: "Open roles on the careers page",
  EMPLOYEE_GROWTH: "Head count up in the last two quarters",
  REMOTE_WORK: "Remote-first hiring",
  HYBRID_WORK: "Hybrid schedule in job posts",
  FUNDING: "Seed round announced",
  NEW_LEADERSHIP: "New COO appointed",
  NEW_OFFICE: "Second office opened",
  EXPANSION: "Entering a new market",
  MULTIPLE_DEPARTMENTS: "Sales, engineering and support teams",
  PROJECT_COMPLEXITY: "Many client projects at once",
  TOOL_FRAGMENTATION: "Five or more collaboration tools",
  GROWING_OPERATIONS: "Operations roles open",
  NEW_BUSINESS: "Registered this year",
};

const pick = <T>(r: () => number, list: readonly T[]): T => list[Math.floor(r() * list.length)]!;
const slug = (s: string) => s.toLowerCase().replace(/[^a-z0-9]+/g, "");

function record(i: number, r: () => number, country: string, city: string, industry: string, name: string): ProviderRecord {
  const base = slug(name.replace(/\b(Pvt Ltd|Inc|LLP)$/, ""));
  const tld =
    country === "India" ? "in" : country === "United Kingdom" ? "co.uk" : country === "Singapore" ? "sg" : country === "United Arab Emirates" ? "ae" : "com";
  const domain = `${base}.${tld}`;
  // Most providers' hits are small teams; some are larger.
  const size = r() < 0.6 ? 8 + Math.floor(r() * 50) : 5 + Math.floor(r() * 240);
  const exact = r() < 0.55;
  const ranged = !exact && r() < 0.8;
  const lo = Math.max(1, Math.floor(size * 0.7));
  const signals: ProviderSignal[] = [];
  for (const type of SIGNALS) {
    if (r() < 0.32) {
      signals.push({
        type,
        value: SIGNAL_VALUES[type],
        confidence: Math.round((0.5 + r() * 0.5) * 100) / 100,
        source: pick(r, ["careers_page", "news", "linkedin", "registry"]),
        sourceUrl: r() < 0.7 ? `https://${domain}/${type.toLowerCase().replace(/_/g, "-")}` : null,
        ageDays: Math.floor(r() * 60),
        lifeDays: 30 + Math.floor(r() * 120),
      });
    }
  }
  const contacts: ProviderContact[] = [];
  const n = Math.floor(r() * 4);
  for (let c = 0; c < n; c++) {
    const [title, department, dm] = ROLES[(i + c) % ROLES.length]!;
    const first = pick(r, FIRST);
    const last = pick(r, LAST);
    const hasEmail = r() < 0.6;
    contacts.push({
      name: `${first} ${last}`,
      title,
      department,
      email: hasEmail ? `${first.toLowerCase()}.${last.toLowerCase()}@${domain}` : null,
      emailStatus: hasEmail ? (r() < 0.6 ? "VERIFIED" : r() < 0.5 ? "RISKY" : "UNKNOWN") : null,
      phone: r() < 0.3 ? `+91 98${String(10000000 + i * 37 + c).slice(0, 8)}` : null,
      linkedinUrl: r() < 0.5 ? `https://www.linkedin.com/in/${first.toLowerCase()}-${last.toLowerCase()}-${i}` : null,
      isDecisionMaker: dm,
      confidence: Math.round((0.4 + r() * 0.6) * 100) / 100,
    });
  }
  return {
    key: `gp-${String(i).padStart(5, "0")}`,
    name,
    domain,
    website: `https://www.${domain}`,
    industry,
    country,
    city,
    address: `${10 + (i % 90)} ${pick(r, ["MG Road", "Main Street", "Park Avenue", "High Street", "Marina Walk"])}, ${city}`,
    phone: r() < 0.7 ? `+${country === "India" ? "91" : "1"} ${String(2000000000 + i * 7919).slice(0, 10)}` : null,
    rating: r() < 0.8 ? Math.round((3 + r() * 2) * 10) / 10 : null,
    employeeCount: exact ? size : null,
    employeeCountMin: ranged ? lo : null,
    employeeCountMax: ranged ? lo + Math.max(5, Math.floor(size * 0.6)) : null,
    employeeCountConfidence: exact ? (r() < 0.6 ? "VERIFIED" : "ESTIMATED") : ranged ? "ESTIMATED" : "UNKNOWN",
    employeeCountSource: exact || ranged ? pick(r, ["linkedin", "registry", "website"]) : null,
    signals,
    contacts,
    sourceUrl: `https://maps.example.test/place/${i}`,
  };
}

function build(): ProviderRecord[] {
  const r = rng(0x5eed56);
  const out: ProviderRecord[] = [];
  // The hostile and odd records come first so the seeded company database holds them.
  const odd: Array<[string, Partial<ProviderRecord>]> = [
    ['=HYPERLINK("http://evil.test","Click")', {}],
    ["Scriptwave Labs", { website: "javascript:alert(document.domain)" }],
    ["Acme Cloudworks", { website: "acme.in", domain: "acme.in" }],
    ["Htmlbit Systems", { researchNote: '<img src=x onerror="alert(1)"><b>Bold claim</b>' }],
  ];
  odd.forEach(([name, over], i) => {
    const rec = record(i, r, "India", "Bengaluru", "SaaS", name);
    out.push({ ...rec, ...over });
  });
  let i = out.length;
  while (out.length < 320) {
    const country = i % 5 === 0 ? pick(r, COUNTRIES) : "India";
    const city = pick(r, CITIES[country]!);
    const industry = pick(r, INDUSTRIES);
    let name = `${pick(r, STEMS)} ${pick(r, TAILS)}`;
    const suffix = pick(r, SUFFIX);
    if (suffix) name += ` ${suffix}`;
    const rec = record(i, r, country, city, industry, name);
    // Every 23rd record repeats an earlier company under a legal suffix, every 29th its domain.
    if (i % 23 === 0 && out.length > 10) {
      const earlier = out[(i * 7) % out.length]!;
      rec.name = `${earlier.name.replace(/ (Pvt Ltd|Inc|LLP)$/, "")} Private Limited`;
    } else if (i % 29 === 0 && out.length > 10) {
      const earlier = out[(i * 11) % out.length]!;
      rec.domain = earlier.domain;
      rec.website = earlier.website;
    }
    out.push(rec);
    i++;
  }
  return out;
}

export const PROVIDER_RECORDS: readonly ProviderRecord[] = build();

/** Extra records for a control that seeds a large database (benchmarks). */
export function generatedRecords(count: number): ProviderRecord[] {
  const r = rng(0xbe7c4);
  const out: ProviderRecord[] = [];
  for (let i = 0; i < count; i++) {
    const country = pick(r, COUNTRIES);
    out.push(record(10000 + i, r, country, pick(r, CITIES[country]!), pick(r, INDUSTRIES), `${pick(r, STEMS)} ${pick(r, TAILS)} ${i + 1}`));
  }
  return out;
}
