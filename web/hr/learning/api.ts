// The learning calls of the service under their interface names, their cache keys, and one refresh
// that every learning change makes.
import type { QueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";
import type { Assessment, Assignment, AssignmentStatus, Attempt, Certification, Course } from "./rules";

const seg = encodeURIComponent;
const query = (params: Record<string, string | number | null | undefined>) => {
  const q = new URLSearchParams();
  for (const [k, v] of Object.entries(params)) if (v != null && v !== "") q.set(k, String(v));
  const s = q.toString();
  return s ? `?${s}` : "";
};
const post = <T>(path: string, body?: unknown) => apiRequest<T>(path, { method: "POST", body });
const patch = <T>(path: string, body: unknown) => apiRequest<T>(path, { method: "PATCH", body });

export interface CourseBody {
  title: string;
  description: string;
  type: "optional" | "mandatory";
  durationMinutes: number | null;
  contentUrl: string;
  isActive?: boolean;
}
export interface CertificationBody {
  name: string;
  issuer: string;
  issuedAt: string | null;
  expiresAt: string | null;
  employeeId?: string;
}

export const getCourses = () => apiRequest<Course[]>("/hrms/learning/courses");
export const createCourse = (body: CourseBody) => post<Course>("/hrms/learning/courses", body);
export const updateCourse = (id: string, body: Partial<CourseBody>) => patch<Course>(`/hrms/learning/courses/${seg(id)}`, body);
export const assignCourse = (id: string, body: { employeeIds: string[]; dueDate: string | null }) =>
  post<Assignment[]>(`/hrms/learning/courses/${seg(id)}/assign`, body);
export const enrollCourse = (id: string) => post<Assignment>(`/hrms/learning/courses/${seg(id)}/enroll`);
export const getTrainingAssignments = (p: { courseId?: string; employeeId?: string; status?: string } = {}) =>
  apiRequest<Assignment[]>(`/hrms/learning/assignments${query(p)}`);
export const updateTrainingAssignment = (id: string, body: { status: AssignmentStatus; progress?: number }) =>
  patch<Assignment>(`/hrms/learning/assignments/${seg(id)}`, body);
export const getAssessments = (courseId?: string) => apiRequest<Assessment[]>(`/hrms/learning/assessments${query({ courseId })}`);
export const createAssessment = (body: unknown) => post<Assessment>("/hrms/learning/assessments", body);
export const submitAssessmentAttempt = (id: string, answers: number[]) =>
  post<{ score: number; passed: boolean }>(`/hrms/learning/assessments/${seg(id)}/attempts`, { answers });
export const getLearningAttempts = (assessmentId?: string) => apiRequest<Attempt[]>(`/hrms/learning/attempts${query({ assessmentId })}`);
export const getCertifications = (p: { employeeId?: string; expiringWithinDays?: number } = {}) =>
  apiRequest<Certification[]>(`/hrms/learning/certifications${query(p)}`);
export const addCertification = (body: CertificationBody) => post<Certification>("/hrms/learning/certifications", body);
export const updateCertification = (id: string, body: Partial<CertificationBody>) => patch<Certification>(`/hrms/learning/certifications/${seg(id)}`, body);

export const learningKeys = {
  courses: (org: string | null) => ["hrms", "learning", orgKey(org), "courses"] as const,
  assignments: (org: string | null, p: { employeeId?: string } = {}) => ["hrms", "learning", orgKey(org), "assignments", p.employeeId ?? null] as const,
  assessments: (org: string | null) => ["hrms", "learning", orgKey(org), "assessments"] as const,
  attempts: (org: string | null) => ["hrms", "learning", orgKey(org), "attempts"] as const,
  certifications: (org: string | null, p: { employeeId?: string; expiringWithinDays?: number } = {}) =>
    ["hrms", "learning", orgKey(org), "certifications", p.employeeId ?? null, p.expiringWithinDays ?? null] as const,
};
export const refreshLearning = (qc: QueryClient) => qc.invalidateQueries({ queryKey: ["hrms", "learning"] });
