// Projects the user belongs to and tasks made from a message (chat or meeting chat).
import { apiRequest } from "./client";

export interface ProjectRef {
  id: string;
  name: string;
  ownerId?: string;
  members?: Array<{ id: string; userId: string }>;
  targetDate?: string | null;
  isTemplate?: boolean;
}
export const getProjects = () => apiRequest<ProjectRef[]>("/projects");
export const createTaskFromMessage = (body: Record<string, string>) =>
  apiRequest<{ id: string; projectId: string }>("/tasks/from-message", { method: "POST", body });
