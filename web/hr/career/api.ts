// The career calls of the service under their interface names, their cache keys, and the refresh
// every career change makes.
import type { QueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";
import type { CareerPath, Goal, MatrixRow, Plan } from "./rules";

const seg = encodeURIComponent;
const query = (params: Record<string, string | null | undefined>) => {
  const q = new URLSearchParams();
  for (const [k, v] of Object.entries(params)) if (v) q.set(k, v);
  const s = q.toString();
  return s ? `?${s}` : "";
};
const post = <T>(path: string, body: unknown) => apiRequest<T>(path, { method: "POST", body });
const patch = <T>(path: string, body: unknown) => apiRequest<T>(path, { method: "PATCH", body });

export const getCareerPaths = () => apiRequest<CareerPath[]>("/hrms/career/paths");
export const createCareerPath = (body: { name: string; description: string; levels: Array<{ title: string }> }) => post<CareerPath>("/hrms/career/paths", body);
export const updateCareerPath = (id: string, body: { name: string; description: string; isActive: boolean }) =>
  patch<CareerPath>(`/hrms/career/paths/${seg(id)}`, body);
export const addCareerLevel = (id: string, title: string) => post<CareerPath>(`/hrms/career/paths/${seg(id)}/levels`, { title });
export const getCareerGoals = (p: { employeeId?: string; status?: string } = {}) => apiRequest<Goal[]>(`/hrms/career/goals${query(p)}`);
export const setCareerGoal = (body: { pathId: string; targetLevelId: string | null; targetDate: string | null }) => post<Goal>("/hrms/career/goals", body);
export const updateCareerGoal = (id: string, body: { status: Goal["status"]; targetLevelId: string | null; targetDate: string | null }) =>
  patch<Goal>(`/hrms/career/goals/${seg(id)}`, body);
export const getSuccessionPlans = (designationId?: string) => apiRequest<Plan[]>(`/hrms/career/succession${query({ designationId })}`);
export const createSuccessionPlan = (body: { roleTitle: string; employeeId: string; readiness: Plan["readiness"]; notes: string }) =>
  post<Plan>("/hrms/career/succession", body);
export const updateSuccessionPlan = (id: string, body: { readiness: Plan["readiness"]; notes: string; status: Plan["status"] }) =>
  patch<Plan>(`/hrms/career/succession/${seg(id)}`, body);
// What a view's entry has just read (the matrix, the paths, the goals) is not read again by the page
// it opens; any career change or sync event still invalidates it at once.
export const ENTRY_STALE_MS = 30_000;
export const getSkillMatrix = (departmentId?: string) => apiRequest<MatrixRow[]>(`/hrms/career/skills/matrix${query({ departmentId })}`);

export interface OwnSkill {
  id: string;
  skill: { id?: string; name: string } | null;
  proficiency: string;
  yearsExperience: number | null;
}
export const getEmployeeSkills = (employeeId: string) => apiRequest<OwnSkill[]>(`/hrms/employees/${seg(employeeId)}/skills`);
export const addEmployeeSkill = (employeeId: string, body: { skillName: string; proficiency: string; yearsExperience: number | null }) =>
  post<OwnSkill>(`/hrms/employees/${seg(employeeId)}/skills`, body);
export const deleteEmployeeSkill = (employeeId: string, skillId: string) =>
  apiRequest<unknown>(`/hrms/employees/${seg(employeeId)}/skills/${seg(skillId)}`, { method: "DELETE" });

export const careerKeys = {
  paths: (org: string | null) => ["hrms", "career", orgKey(org), "paths"] as const,
  goals: (org: string | null) => ["hrms", "career", orgKey(org), "goals"] as const,
  plans: (org: string | null) => ["hrms", "career", orgKey(org), "succession"] as const,
  matrix: (org: string | null) => ["hrms", "career", orgKey(org), "matrix"] as const,
  skills: (org: string | null, employeeId: string) => ["hrms", "career", orgKey(org), "skills", employeeId] as const,
};
/** A career change; a skill also changes the matrix, the profile and may grow the catalogue. */
export const refreshCareer = (qc: QueryClient, skills = false) =>
  Promise.all([
    qc.invalidateQueries({ queryKey: ["hrms", "career"] }),
    ...(skills ? [qc.invalidateQueries({ queryKey: ["hrms", "profile"] }), qc.invalidateQueries({ queryKey: ["hrms", "skill-catalogue"] })] : []),
  ]);
