// The discovery form: defaults and choices, what choosing an ICP profile, changing the country and
// an AI parse do to it, the campaign it creates, and the run figures shown.
export const DISCOVERY_CITIES: Record<string, string[]> = {
  India: ["Bengaluru", "Mumbai", "Pune", "Hyderabad", "Chennai", "Delhi NCR", "Gurugram", "Noida", "Kolkata", "Ahmedabad", "Kochi", "Jaipur"],
  "United Arab Emirates": ["Dubai", "Abu Dhabi", "Sharjah", "Ajman", "Ras Al Khaimah"],
  Singapore: ["Singapore"],
  "United States": ["New York", "San Francisco", "Austin", "Boston", "Seattle", "Los Angeles", "Chicago"],
  "United Kingdom": ["London", "Manchester", "Birmingham", "Edinburgh", "Bristol", "Leeds"],
};
export const DISCOVERY_COUNTRIES = Object.keys(DISCOVERY_CITIES);
export const DISCOVERY_INDUSTRIES = [
  "SaaS",
  "Software",
  "IT Services",
  "AI",
  "Digital Agency",
  "Technology",
  "Consulting",
  "Professional Services",
  "Engineering",
  "Manufacturing",
  "Retail",
];

export interface DiscoverForm {
  name: string;
  /** "" for "— Default ICP —". */
  icpProfileId: string;
  country: string;
  cities: string[];
  industries: string[];
  employeeMin: number;
  employeeMax: number;
  /** Typed comma-separated. */
  keywords: string;
  requiredSignals: string[];
  excludedIndustries: string;
  targetCount: number;
  /** "" for no age limit. */
  maxDomainAgeYears: string;
}

export const DEFAULT_FORM: DiscoverForm = {
  name: "India SaaS — 10–50 Employees",
  icpProfileId: "",
  country: "India",
  cities: ["Bengaluru", "Mumbai", "Pune"],
  industries: ["SaaS", "Software", "AI", "IT Services"],
  employeeMin: 10,
  employeeMax: 50,
  keywords: "saas, startup, hiring",
  requiredSignals: [],
  excludedIndustries: "Manufacturing, Retail",
  targetCount: 200,
  maxDomainAgeYears: "",
};

export const citiesOf = (country: string) => DISCOVERY_CITIES[country] ?? [];
const known = (country: string, cities: string[]) => cities.filter((c) => citiesOf(country).includes(c));

export function changeCountry(f: DiscoverForm, country: string): DiscoverForm {
  return { ...f, country, cities: known(country, f.cities) };
}

export interface ProfileFields {
  id: string;
  countries: string[];
  industries: string[];
  employeeMin: number | null;
  employeeMax: number | null;
  requiredSignals: string[];
  excludedIndustries: string[];
}

/** A profile's fields are copied and then locked; none restores the defaults of those fields. */
export function chooseProfile(f: DiscoverForm, p: ProfileFields | null): DiscoverForm {
  if (!p) {
    const d = DEFAULT_FORM;
    return {
      ...f,
      icpProfileId: "",
      industries: d.industries,
      employeeMin: d.employeeMin,
      employeeMax: d.employeeMax,
      requiredSignals: d.requiredSignals,
      excludedIndustries: d.excludedIndustries,
    };
  }
  const country = p.countries[0] ?? f.country;
  return {
    ...f,
    icpProfileId: p.id,
    country,
    cities: known(country, f.cities),
    industries: [...p.industries],
    employeeMin: p.employeeMin ?? f.employeeMin,
    employeeMax: p.employeeMax ?? f.employeeMax,
    requiredSignals: [...p.requiredSignals],
    excludedIndustries: p.excludedIndustries.join(", "),
  };
}

export interface ParsedCriteria {
  countries?: string[];
  cities?: string[];
  industries?: string[];
  employeeMin?: number | null;
  employeeMax?: number | null;
  keywords?: string[];
  requiredSignals?: string[];
  excludedIndustries?: string[];
  targetCount?: number | null;
  name?: string | null;
  summary?: string;
  personas?: string[];
}

/** A description needs 10 characters that are not blank before it is parsed. */
export const parseable = (text: string) => text.replace(/\s/g, "").length >= 10;

export function mergeParse(f: DiscoverForm, p: ParsedCriteria): DiscoverForm {
  const country = p.countries?.[0] ?? f.country;
  const some = (l: string[] | undefined) => !!l && l.length > 0;
  return {
    ...f,
    name: p.name ? p.name : f.name,
    icpProfileId: "",
    country,
    cities: known(country, p.cities ?? []),
    industries: some(p.industries) ? [...p.industries!] : f.industries,
    requiredSignals: some(p.requiredSignals) ? [...p.requiredSignals!] : f.requiredSignals,
    excludedIndustries: some(p.excludedIndustries) ? p.excludedIndustries!.join(", ") : f.excludedIndustries,
    employeeMin: p.employeeMin ?? f.employeeMin,
    employeeMax: p.employeeMax ?? f.employeeMax,
    targetCount: p.targetCount ?? f.targetCount,
    keywords: some(p.keywords) ? p.keywords!.join(", ") : f.keywords,
  };
}

export const splitList = (s: string) =>
  s
    .split(",")
    .map((x) => x.trim())
    .filter(Boolean);

export function createBody(f: DiscoverForm): Record<string, unknown> {
  const body: Record<string, unknown> = {
    name: f.name.trim(),
    country: f.country,
    cities: f.cities,
    industries: f.industries,
    employeeMin: f.employeeMin,
    employeeMax: f.employeeMax,
    keywords: splitList(f.keywords),
    requiredSignals: f.requiredSignals,
    excludedIndustries: splitList(f.excludedIndustries),
    targetCount: f.targetCount,
    status: "ACTIVE",
    sources: ["google_places"],
  };
  if (f.icpProfileId) body.icpProfileId = f.icpProfileId;
  if (f.maxDomainAgeYears.trim()) body.maxDomainAgeYears = Number(f.maxDomainAgeYears);
  return body;
}

export interface RunFigures {
  status: string;
  target: number;
  found: number;
  inserted: number;
  duplicates: number;
  qualified: number;
}
/** found / max(target, found), from 0 to 1; a run with nothing to find and nothing found is at 0. */
export function progress(r: Pick<RunFigures, "target" | "found">): number {
  const whole = Math.max(r.target, r.found);
  return whole > 0 ? r.found / whole : 0;
}
export const runLine = (r: Pick<RunFigures, "inserted" | "duplicates" | "qualified">) =>
  `${r.inserted} inserted · ${r.duplicates} dupes · ${r.qualified} qualified`;
export const finished = (status: string | undefined) => status === "COMPLETED" || status === "FAILED";
