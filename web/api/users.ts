// User records in batches and the display name used wherever a person is named.
import { apiRequest } from "./client";
import type { User } from "./auth";

const CHUNK = 100;

export async function getUsers(ids: string[]): Promise<User[]> {
  const unique = [...new Set(ids)];
  if (unique.length === 0) return apiRequest<User[]>("/auth/users");
  const chunks: string[][] = [];
  for (let i = 0; i < unique.length; i += CHUNK) chunks.push(unique.slice(i, i + CHUNK));
  const answers = await Promise.all(chunks.map((c) => apiRequest<User[]>("/auth/users?" + c.map((id) => "ids=" + encodeURIComponent(id)).join("&"))));
  return answers.flatMap((a) => a ?? []);
}

export function displayName(u: Pick<User, "firstName" | "lastName" | "email"> | null | undefined, fallback = "Unknown"): string {
  if (!u) return fallback;
  const full = [u.firstName ?? "", u.lastName ?? ""].join(" ").trim();
  if (full) return full;
  const local = (u.email ?? "").split("@")[0] ?? "";
  return local || fallback;
}
