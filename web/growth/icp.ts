// ICP profiles as the settings page edits them: a new profile's defaults, the choices, the weight
// total and its warning, and the body saved (comma lists split).
import { splitList } from "./discover";

export const ICP_INDUSTRIES = [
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
  "Healthcare",
  "Fintech",
];
export const PERSONAS = ["Founder", "Co-Founder", "CEO", "COO", "Operations Head", "HR Head", "People Operations", "CTO", "Admin/Operations"];
export const WEIGHTS = [
  ["employeeFit", "Employee fit"],
  ["industryFit", "Industry fit"],
  ["hiring", "Hiring"],
  ["remoteOrHybrid", "Remote/hybrid"],
  ["multipleDepartments", "Departments"],
  ["growth", "Growth"],
  ["decisionMaker", "Decision maker"],
  ["toolFragmentation", "Tool fragmentation"],
] as const;
export type WeightKey = (typeof WEIGHTS)[number][0];

export interface IcpForm {
  id: string | null;
  name: string;
  description: string;
  employeeMin: number;
  employeeMax: number;
  countries: string;
  industries: string[];
  personas: string[];
  excludedIndustries: string;
  scoreThreshold: number;
  weights: Record<WeightKey, number>;
  isDefault: boolean;
}

export const NEW_PROFILE: IcpForm = {
  id: null,
  name: "",
  description: "",
  employeeMin: 10,
  employeeMax: 50,
  countries: "India",
  industries: ["SaaS", "Software", "IT Services", "AI", "Digital Agency", "Technology", "Consulting", "Professional Services"],
  personas: ["Founder", "CEO", "COO", "HR Head", "People Operations", "CTO"],
  excludedIndustries: "Manufacturing, Retail, Hospitality",
  scoreThreshold: 70,
  weights: { employeeFit: 25, industryFit: 15, hiring: 15, remoteOrHybrid: 10, multipleDepartments: 10, growth: 10, decisionMaker: 5, toolFragmentation: 10 },
  isDefault: false,
};

export const weightTotal = (w: Record<WeightKey, number>) => WEIGHTS.reduce((n, [k]) => n + (Number(w[k]) || 0), 0);
export const weightHeading = (n: number) => `Scoring weights (total ${n} — should be 100)`;
/** Shown when the weights do not add to 100; saving stays allowed. */
export const weightWarning = (n: number) => (n === 100 ? null : `Weights total ${n} — recommended 100.`);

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
  weights: Record<WeightKey, number>;
  isDefault: boolean;
  createdAt: string;
}

export function formOf(p: IcpProfile): IcpForm {
  return {
    id: p.id,
    name: p.name,
    description: p.description ?? "",
    employeeMin: p.employeeMin ?? 0,
    employeeMax: p.employeeMax ?? 0,
    countries: p.countries.join(", "),
    industries: p.industries,
    personas: p.personas,
    excludedIndustries: p.excludedIndustries.join(", "),
    scoreThreshold: p.scoreThreshold,
    weights: { ...NEW_PROFILE.weights, ...p.weights },
    isDefault: p.isDefault,
  };
}

export function profileBody(f: IcpForm): Record<string, unknown> {
  return {
    name: f.name.trim(),
    description: f.description,
    employeeMin: f.employeeMin,
    employeeMax: f.employeeMax,
    countries: splitList(f.countries),
    industries: f.industries,
    personas: f.personas,
    excludedIndustries: splitList(f.excludedIndustries),
    scoreThreshold: f.scoreThreshold,
    weights: f.weights,
    isDefault: f.isDefault,
  };
}
