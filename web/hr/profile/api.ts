// The personal records' calls (one path per record kind, read from the kinds' table), the own
// record and user account, the skill catalogue, and what each change makes stale.
import type { QueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import type { User } from "@/api/auth";
import { orgKey, queryKeys } from "@/api/query";
import { ApiError } from "@/api/errors";
import { getEmployeeDocuments, getEmployeeProfile } from "../kit/api";
import type { Employee, EmployeeDocument, EmployeeProfile } from "../kit/types";
import type { KindSpec } from "./records";

const seg = encodeURIComponent;
const base = (employeeId: string) => `/hrms/employees/${seg(employeeId)}`;

/** Adds a record of the kind, or changes the one with `id`; the statutory profile is put whole. */
export function saveRecord(k: KindSpec, employeeId: string, id: string | null, body: Record<string, unknown>): Promise<unknown> {
  if (k.kind === "statutory") return putEmployeeStatutoryProfile(employeeId, body);
  if (!id) return apiRequest(`${base(employeeId)}/${k.path}`, { method: "POST", body });
  return apiRequest(`${base(employeeId)}/${k.path}/${seg(id)}`, { method: "PATCH", body });
}

export const deleteRecord = (k: KindSpec, employeeId: string, id: string) =>
  apiRequest<unknown>(`${base(employeeId)}/${k.path}/${seg(id)}`, { method: "DELETE" });
export const putEmployeeStatutoryProfile = (employeeId: string, body: Record<string, unknown>) =>
  apiRequest<unknown>(`${base(employeeId)}/statutory`, { method: "PUT", body });

/** The organisation's skill catalogue (names for suggestions). */
export const getSkills = () => apiRequest<Array<{ id: string; name: string }>>("/hrms/skills");
export const updateMyEmployee = (body: Record<string, unknown>) => apiRequest<Employee>("/hrms/employees/me", { method: "PATCH", body });
/** The user account: names, or the photo's stored file. */
export const updateProfile = (body: { firstName: string; lastName: string } | { avatarFileId: string }) =>
  apiRequest<User>("/auth/me", { method: "PATCH", body });

/** What the caller's own record holds, read by "me" so it need not wait for the record; null without one. */
async function ownOrNone<T>(read: Promise<T>): Promise<T | null> {
  try {
    return await read;
  } catch (e) {
    if (e instanceof ApiError && e.status === 404) return null;
    throw e;
  }
}
export const getMyProfile = (): Promise<EmployeeProfile | null> => ownOrNone(getEmployeeProfile("me"));
export const getMyDocuments = (): Promise<EmployeeDocument[] | null> => ownOrNone(getEmployeeDocuments("me"));
/** Where the caller's own profile is cached ("me": it is read before the record's id is known). */
export const OWN = "me";

export const skillsKey = (org: string | null) => ["hrms", "skill-catalogue", orgKey(org)] as const;

/** A record changed: that employee's profile and history; a skill may also have grown the catalogue. */
export async function refreshProfile(qc: QueryClient, org: string | null, employeeId: string, skills = false): Promise<void> {
  const O = orgKey(org);
  await Promise.all([
    qc.invalidateQueries({ queryKey: ["hrms", "profile", O, employeeId] }),
    // The changed record may be the caller's own, cached under "me" too.
    qc.invalidateQueries({ queryKey: ["hrms", "profile", O, OWN] }),
    qc.invalidateQueries({ queryKey: ["hrms", "history", O] }),
    ...(skills ? [qc.invalidateQueries({ queryKey: skillsKey(org) })] : []),
  ]);
}

/** The user account changed (names, photo). */
export const refreshUser = (qc: QueryClient) => Promise.all([qc.invalidateQueries({ queryKey: queryKeys.me }), qc.invalidateQueries({ queryKey: ["users"] })]);
