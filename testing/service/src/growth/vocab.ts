// The growth area's fixed vocabularies as the service knows them: stages in pipeline order, signal
// types, review categories, the places and industries discovery draws from, and the ICP weight keys.
export const STAGES = [
  "DISCOVERED",
  "QUALIFIED",
  "RESEARCHING",
  "READY",
  "CONTACTED",
  "REPLIED",
  "INTERESTED",
  "DEMO",
  "TRIAL",
  "ACTIVATED",
  "CUSTOMER",
  "NOT_NOW",
  "NOT_INTERESTED",
  "DISQUALIFIED",
] as const;
export type Stage = (typeof STAGES)[number];
export const isStage = (v: unknown): v is Stage => typeof v === "string" && (STAGES as readonly string[]).includes(v);

export const SIGNALS = [
  "HIRING",
  "EMPLOYEE_GROWTH",
  "REMOTE_WORK",
  "HYBRID_WORK",
  "FUNDING",
  "NEW_LEADERSHIP",
  "NEW_OFFICE",
  "EXPANSION",
  "MULTIPLE_DEPARTMENTS",
  "PROJECT_COMPLEXITY",
  "TOOL_FRAGMENTATION",
  "GROWING_OPERATIONS",
  "NEW_BUSINESS",
] as const;
export type SignalType = (typeof SIGNALS)[number];

export const REVIEW_CATEGORIES = [
  "NO_EMAIL",
  "UNVERIFIED_EMPLOYEE_COUNT",
  "UNCLEAR_DECISION_MAKER",
  "LOW_CONFIDENCE_DATA",
  "DUPLICATE_POSSIBLE",
  "AI_REVIEW_REQUIRED",
  "EMAIL_BOUNCED",
  "PERSON_NOT_FOUND",
] as const;
export type ReviewCategory = (typeof REVIEW_CATEGORIES)[number];

export const CITIES: Record<string, string[]> = {
  India: ["Bengaluru", "Mumbai", "Pune", "Hyderabad", "Chennai", "Delhi NCR", "Gurugram", "Noida", "Kolkata", "Ahmedabad", "Kochi", "Jaipur"],
  "United Arab Emirates": ["Dubai", "Abu Dhabi", "Sharjah", "Ajman", "Ras Al Khaimah"],
  Singapore: ["Singapore"],
  "United States": ["New York", "San Francisco", "Austin", "Boston", "Seattle", "Los Angeles", "Chicago"],
  "United Kingdom": ["London", "Manchester", "Birmingham", "Edinburgh", "Bristol", "Leeds"],
};
export const COUNTRIES = Object.keys(CITIES);

export const INDUSTRIES = [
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
  "Hospitality",
];

export const WEIGHT_KEYS = [
  "employeeFit",
  "industryFit",
  "hiring",
  "remoteOrHybrid",
  "multipleDepartments",
  "growth",
  "decisionMaker",
  "toolFragmentation",
] as const;
export type WeightKey = (typeof WEIGHT_KEYS)[number];
export type Weights = Record<WeightKey, number>;
export const DEFAULT_WEIGHTS: Weights = {
  employeeFit: 25,
  industryFit: 15,
  hiring: 15,
  remoteOrHybrid: 10,
  multipleDepartments: 10,
  growth: 10,
  decisionMaker: 5,
  toolFragmentation: 10,
};

export const PERSONAS = ["Founder", "Co-Founder", "CEO", "COO", "Operations Head", "HR Head", "People Operations", "CTO", "Admin/Operations"];
