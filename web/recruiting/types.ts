// The recruiting records as the service answers them.
export interface JobOpening {
  id: string;
  title: string;
  slug: string | null;
  departmentId: string | null;
  departmentName: string | null;
  location: string | null;
  workplaceType: string | null;
  employmentType: string | null;
  description: string | null;
  requirements: string | null;
  status: "draft" | "open" | "on_hold" | "closed";
  entryLevel: boolean;
  minExperienceYears: number | null;
  maxExperienceYears: number | null;
  salaryMin: number | null;
  salaryMax: number | null;
  salaryCurrency: string | null;
  salaryPeriod: "annual" | "monthly" | null;
  hideSalary: boolean;
  requiredSkills: string[];
  preferredSkills: string[];
  qualifications: string[];
  certifications: string[];
  benefits: string[];
  vacancies: number | null;
  priority: string | null;
  closingDate: string | null;
  hiringManagerId: string | null;
  recruiterId: string | null;
  createdAt: string;
  applicantCount?: number;
  applicants?: Array<{ name: string }>;
}
export type SkillEntry = string | { name?: string; skill?: string; label?: string };
export interface Application {
  id: string;
  jobOpeningId: string;
  jobOpening: { id?: string; title: string } | null;
  stage: string;
  screeningResult: { skillsFound?: SkillEntry[] } | null;
  hiringDecision: { decision: string; rationale: string; createdAt: string } | null;
  createdAt: string;
}
export interface Candidate {
  id: string;
  name: string;
  email: string;
  phone: string | null;
  location: string | null;
  source: string | null;
  status: string;
  resumeFileId: string | null;
  resumeFileName: string | null;
  resumeText: string | null;
  createdAt: string;
  applications: Application[];
}
export interface InterviewSession {
  id: string;
  candidateId: string;
  candidate: { name: string; email: string } | null;
  jobOpeningId: string | null;
  jobOpening: { id: string; title: string } | null;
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
  overallScore: number;
  recommendation: string;
  comments: string;
  createdAt: string;
  session: InterviewSession | null;
}
export interface Screening {
  status: string;
  matchScore: number;
  skillsFound: SkillEntry[];
  missingRequirements: string[];
  summary: string;
  confidence: "low" | "medium" | "high";
}
export interface HiringDecision {
  id: string;
  applicationId: string;
  decision: string;
  rationale: string;
  createdAt: string;
  application: { candidate: { name: string; email: string } | null; jobOpening: { title: string } | null };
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
  application?: HiringDecision["application"];
}
export interface InterviewTemplate {
  id: string;
  name: string;
  description: string | null;
  config: { difficulty: string; duration: number; categories: string[] };
  questions: Array<{ question: string; category: string; sortOrder: number }>;
}
export interface Overview {
  openJobs: number;
  totalCandidates: number;
  interviewsToday: number;
  pendingEvaluations: number;
  candidatesByStage: Record<string, number>;
}
export interface Department {
  id: string;
  name: string;
  active: boolean;
}
export interface OfficeLocation {
  id: string;
  name: string | null;
  city: string | null;
  state: string | null;
  country: string | null;
  active: boolean;
}
