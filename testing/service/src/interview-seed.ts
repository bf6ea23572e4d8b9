// Recruiting seed of the main organisation: jobs in every status,
// candidates with applications in every stage, sessions today, upcoming and past, evaluations by the
// seeded recruiter and by the AI, decisions, an offer and a template. The recruiter's home figures
// (three assigned sessions, two evaluations averaging 3.5 / 5, one evaluation pending) come from here.
import { IDS } from "./seed.ts";
import type { Store } from "./store.ts";

const U = IDS.users;
const O = IDS.orgMain;
const DAY = 86_400_000;
const at = (offsetMs: number) => new Date(Date.now() + offsetMs).toISOString();

export interface Job {
  id: string;
  organisationId: string;
  title: string;
  slug: string | null;
  departmentId: string | null;
  departmentName: string | null;
  location: string | null;
  workplaceType: string | null;
  employmentType: string | null;
  description: string | null;
  requirements: string | null;
  status: string;
  entryLevel: boolean;
  minExperienceYears: number | null;
  maxExperienceYears: number | null;
  salaryMin: number | null;
  salaryMax: number | null;
  salaryCurrency: string;
  salaryPeriod: string;
  hideSalary: boolean;
  requiredSkills: string[];
  preferredSkills: string[];
  qualifications: string[];
  certifications: string[];
  benefits: string[];
  vacancies: number;
  priority: string;
  closingDate: string | null;
  hiringManagerId: string | null;
  recruiterId: string | null;
  createdBy: string;
  createdAt: string;
}
export interface Application {
  id: string;
  candidateId: string;
  jobOpeningId: string;
  stage: string;
  createdAt: string;
}
export interface Candidate {
  id: string;
  organisationId: string;
  name: string;
  email: string;
  phone: string | null;
  location: string | null;
  source: string | null;
  status: string;
  resumeFileId: string | null;
  resumeFileName: string | null;
  resumeText: string | null;
  createdBy: string;
  createdAt: string;
}
export interface Session {
  id: string;
  organisationId: string;
  candidateId: string;
  jobOpeningId: string | null;
  interviewType: string;
  scheduledAt: string | null;
  durationMin: number | null;
  status: string;
  result: string | null;
  resultNotes: string | null;
  participants: Array<{ userId: string }>;
  createdAt: string;
}
export interface Evaluation {
  id: string;
  sessionId: string;
  evaluatorId: string | null;
  source: string;
  status: string;
  technicalScore: number;
  communicationScore: number;
  problemSolvingScore: number;
  cultureFitScore: number;
  overallScore: number;
  recommendation: string;
  comments: string;
  aiMetadata: { suggestedFollowUps: string[] } | null;
  createdAt: string;
}
export interface Screening {
  applicationId: string;
  status: string;
  matchScore: number;
  skillsFound: string[];
  missingRequirements: string[];
  summary: string;
  confidence: string;
  createdAt: string;
}
export interface Decision {
  id: string;
  applicationId: string;
  decision: string;
  rationale: string;
  decidedBy: string;
  createdAt: string;
}
export interface Offer {
  id: string;
  applicationId: string;
  title: string;
  compensation: { amount: number; currency: string; period: string };
  joiningDate: string | null;
  expiresAt: string | null;
  content: string | null;
  status: string;
  createdAt: string;
}
export interface Template {
  id: string;
  organisationId: string;
  name: string;
  description: string | null;
  config: { difficulty: string; duration: number; categories: string[] };
  questions: Array<{ question: string; category: string; sortOrder: number }>;
  createdAt: string;
}
export interface InterviewData {
  jobs: Job[];
  candidates: Candidate[];
  applications: Application[];
  sessions: Session[];
  evaluations: Evaluation[];
  screenings: Map<string, Screening>;
  decisions: Decision[];
  offers: Offer[];
  templates: Template[];
}

export function blankJob(over: Partial<Job> & Pick<Job, "id" | "title" | "createdBy">): Job {
  return {
    organisationId: O,
    slug: null,
    departmentId: null,
    departmentName: null,
    location: null,
    workplaceType: null,
    employmentType: null,
    description: null,
    requirements: null,
    status: "draft",
    entryLevel: false,
    minExperienceYears: null,
    maxExperienceYears: null,
    salaryMin: null,
    salaryMax: null,
    salaryCurrency: "INR",
    salaryPeriod: "annual",
    hideSalary: false,
    requiredSkills: [],
    preferredSkills: [],
    qualifications: [],
    certifications: [],
    benefits: [],
    vacancies: 1,
    priority: "medium",
    closingDate: null,
    hiringManagerId: null,
    recruiterId: null,
    createdAt: at(-30 * DAY),
    ...over,
  };
}

export function interviewSeed(): InterviewData {
  const job = (id: string, title: string, status: string, over: Partial<Job> = {}) =>
    blankJob({ id, title, status, createdBy: U.recruiter, recruiterId: U.recruiter, slug: title.toLowerCase().replace(/[^a-z0-9]+/g, "-"), ...over });
  const jobs = [
    job("j-backend", "Senior Backend Engineer", "open", {
      departmentId: "dep-eng",
      departmentName: "Engineering",
      location: "Berlin, Germany",
      workplaceType: "Hybrid",
      employmentType: "Full-time",
      description: "<p>Build the services behind our product.</p>",
      requirements: "<ul><li><p>5 years with Go</p></li></ul>",
      requiredSkills: ["Go", "PostgreSQL", "Kubernetes"],
      preferredSkills: ["GraphQL"],
      createdAt: at(-40 * DAY),
    }),
    job("j-support", "Customer Support Specialist", "open", {
      departmentName: "Customer Support",
      location: "Pune, Maharashtra, India",
      workplaceType: "Remote",
      employmentType: "Full-time",
      description: "<p>Help our customers.</p>",
      requirements: "<p>Clear writing.</p>",
      requiredSkills: ["Communication", "Excel"],
      createdAt: at(-3 * DAY),
    }),
    job("j-designer", "Product Designer", "closed", {
      departmentId: "dep-design",
      departmentName: "Design",
      location: "Lisbon, Portugal",
      workplaceType: "On-site",
      employmentType: "Contract",
      requiredSkills: ["Figma"],
      createdAt: at(-400 * DAY),
    }),
    // A description written elsewhere that would run script if shown as markup.
    job("j-data", "Data Analyst", "on_hold", {
      description: '<p>Numbers<img src="x" onerror="window.__pwned=1"></p><a href="javascript:window.__pwned=2">Apply</a><script>window.__pwned=3</script>',
      departmentName: "Finance",
      location: "London, United Kingdom",
      workplaceType: "Hybrid",
      employmentType: "Part-time",
      requiredSkills: ["SQL", "Python"],
      createdAt: at(-70 * DAY),
    }),
    job("j-frontend", "Frontend Engineer", "draft", {
      departmentId: "dep-eng",
      departmentName: "Engineering",
      location: "Berlin, Germany",
      workplaceType: "Remote",
      employmentType: "Full-time",
      slug: null,
      createdAt: at(0),
    }),
  ];
  const candidates: Candidate[] = [];
  const applications: Application[] = [];
  const person = (id: string, name: string, email: string, status: string, over: Partial<Candidate>, apps: Array<[string, string, number]>) => {
    candidates.push({
      id,
      organisationId: O,
      name,
      email,
      phone: null,
      location: null,
      source: "LinkedIn",
      status,
      resumeFileId: null,
      resumeFileName: null,
      resumeText: null,
      createdBy: U.recruiter,
      createdAt: at(-60 * DAY),
      ...over,
    });
    apps.forEach(([jobOpeningId, stage, daysAgo], i) =>
      applications.push({ id: `a-${id.slice(2)}-${i + 1}`, candidateId: id, jobOpeningId, stage, createdAt: at(-daysAgo * DAY) }),
    );
  };
  person(
    "c-lena",
    "Lena Park",
    "lena.park@example.com",
    "active",
    {
      location: "Berlin, Germany",
      phone: "+49 30 1234567",
      resumeText: "Go developer. PostgreSQL, Docker and Kubernetes in production.",
      createdAt: at(-20 * DAY),
    },
    [["j-backend", "interview", 20]],
  );
  person("c-omar", "Omar Haddad", "omar.haddad@example.com", "active", { location: "Amman, Jordan", createdAt: at(-15 * DAY) }, [
    ["j-backend", "interview", 15],
  ]);
  person("c-ivy", "Ivy Chen", "ivy.chen@example.com", "active", { location: "Lisbon, Portugal", createdAt: at(-400 * DAY) }, [
    ["j-designer", "evaluation", 380],
  ]);
  person("c-sam", "Sam Ortiz", "sam.ortiz@example.com", "active", { location: "Austin, TX", source: "referral", createdAt: at(-2 * DAY) }, [
    ["j-support", "applied", 2],
  ]);
  person("c-kai", "Kai Meyer", "kai.meyer@example.com", "active", { location: "Hamburg, Germany", createdAt: at(-45 * DAY) }, [["j-data", "applied", 45]]);
  person("c-noor", "Noor Ali", "noor.ali@example.com", "active", { location: "Pune, Maharashtra, India", phone: "+91 98765 43210", createdAt: at(-5 * DAY) }, [
    ["j-support", "screening", 5],
  ]);
  person("c-priya", "Priya Nair", "priya.nair@example.com", "shortlisted", { location: "Pune, Maharashtra, India", createdAt: at(-10 * DAY) }, [
    ["j-backend", "shortlisted", 10],
  ]);
  person("c-zoe", "Zoe Adams", "zoe.adams@example.com", "active", { location: "London, United Kingdom", createdAt: at(-90 * DAY) }, [
    ["j-backend", "offer", 90],
  ]);
  person("c-tom", "Tom Berg", "tom.berg@example.com", "hired", { location: "Oslo, Norway", createdAt: at(-500 * DAY) }, [["j-designer", "hired", 500]]);
  person("c-ben", "Ben Holt", "ben.holt@example.com", "rejected", { location: "Dublin, Ireland", createdAt: at(-50 * DAY) }, [["j-backend", "rejected", 50]]);
  // An applicant whose texts would run as formulas in a spreadsheet and who quotes and commas.
  person("c-quinn", 'Quinn "Q" Lee', "=quinn@example.com", "active", { location: "Austin, TX", source: "apply", createdAt: at(-1 * DAY) }, [
    ["j-support", "applied", 1],
  ]);

  const session = (
    id: string,
    candidateId: string,
    jobOpeningId: string | null,
    interviewType: string,
    startMs: number | null,
    durationMin: number,
    status: string,
    participants: string[],
    over: Partial<Session> = {},
  ): Session => ({
    id,
    organisationId: O,
    candidateId,
    jobOpeningId,
    interviewType,
    scheduledAt: startMs === null ? null : at(startMs),
    durationMin,
    status,
    result: null,
    resultNotes: null,
    participants: participants.map((userId) => ({ userId })),
    createdAt: at(-7 * DAY),
    ...over,
  });
  const sessions = [
    session("s-live", "c-lena", "j-backend", "video", -10 * 60_000, 60, "scheduled", [U.recruiter]),
    // The outside collaborator sits in on this one, so it is theirs under an "own" scope.
    session("s-next", "c-omar", "j-backend", "phone", 3 * 3_600_000, 45, "scheduled", [U.recruiter, U.external]),
    session("s-done", "c-ivy", "j-designer", "video", -5 * DAY, 60, "completed", [U.recruiter], { result: "pass", resultNotes: "Strong portfolio" }),
    session("s-past", "c-ben", "j-backend", "panel", -45 * DAY, 60, "completed", [U.admin], { result: "fail", createdAt: at(-50 * DAY) }),
    session("s-ai", "c-priya", "j-backend", "ai_video", 3 * DAY, 30, "scheduled", [U.admin]),
    session("s-cancelled", "c-zoe", "j-backend", "video", -2 * DAY, 60, "cancelled", [U.admin], { result: "cancelled" }),
  ];
  const evaluation = (
    id: string,
    sessionId: string,
    evaluatorId: string | null,
    scores: [number, number, number, number, number],
    status: string,
    daysAgo: number,
  ): Evaluation => ({
    id,
    sessionId,
    evaluatorId,
    source: evaluatorId ? "human" : "ai",
    status,
    technicalScore: scores[0],
    communicationScore: scores[1],
    problemSolvingScore: scores[2],
    cultureFitScore: scores[3],
    overallScore: scores[4],
    recommendation: scores[4] >= 70 ? "hire" : "no_hire",
    comments: evaluatorId ? "Clear thinker." : "Generated from the transcript.",
    aiMetadata: evaluatorId ? null : { suggestedFollowUps: ["Ask about on-call experience"] },
    createdAt: at(-daysAgo * DAY),
  });
  const evaluations = [
    evaluation("ev1", "s-done", U.recruiter, [75, 85, 70, 90, 80], "submitted", 4),
    evaluation("ev2", "s-past", U.recruiter, [65, 55, 60, 70, 60], "submitted", 45),
    evaluation("ev-ai", "s-done", null, [72, 80, 68, 85, 76], "ai_generated", 5),
  ];
  return {
    jobs,
    candidates,
    applications,
    sessions,
    evaluations,
    screenings: new Map(),
    decisions: [
      { id: "d-zoe", applicationId: "a-zoe-1", decision: "offer", rationale: "Great system design round", decidedBy: U.recruiter, createdAt: at(-3 * DAY) },
      { id: "d-tom", applicationId: "a-tom-1", decision: "hire", rationale: "Accepted", decidedBy: U.recruiter, createdAt: at(-480 * DAY) },
      { id: "d-kai", applicationId: "a-kai-1", decision: "hold", rationale: "Budget freeze until Q3", decidedBy: U.recruiter, createdAt: at(-20 * DAY) },
    ],
    offers: [
      {
        id: "o-tom",
        applicationId: "a-tom-1",
        title: "Employment Offer",
        compensation: { amount: 1_800_000, currency: "INR", period: "annual" },
        joiningDate: at(-470 * DAY).slice(0, 10),
        expiresAt: at(-475 * DAY).slice(0, 10),
        content: null,
        status: "accepted",
        createdAt: at(-479 * DAY),
      },
    ],
    templates: [
      {
        id: "t-backend",
        organisationId: O,
        name: "Backend screen",
        description: "Thirty minutes on services and data.",
        createdAt: at(-30 * DAY),
        config: { difficulty: "medium", duration: 30, categories: ["technical", "design"] },
        questions: [
          { question: "How would you shard a table?", category: "technical", sortOrder: 0 },
          { question: "Describe a service you designed.", category: "design", sortOrder: 1 },
        ],
      },
    ],
  };
}

/** The recruiting tables, seeded on first use after every reset (HR posts requisitions into them). */
export function interviewData(ctx: { store: Store }): InterviewData {
  let d = ctx.store.ext.get("interview") as InterviewData | undefined;
  if (!d) ctx.store.ext.set("interview", (d = interviewSeed()));
  return d;
}
