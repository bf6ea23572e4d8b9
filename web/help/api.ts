// The service operations of the help center: tutorials, their progress and events, the how-to
// assistant, support tickets and the organisation's roles.
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";

export type TutorialStatus = "not_started" | "in_progress" | "completed";
export type Placement = "top" | "left" | "right" | "bottom" | "center";

export interface Tutorial {
  id: string;
  slug: string;
  title: string;
  description: string;
  moduleId: string;
  type: string;
  category?: string | null;
  status: TutorialStatus;
  stale?: boolean;
  currentStep?: number;
  completedSteps?: number[];
  estimatedMinutes?: number | null;
  lastViewedAt?: string | null;
}

export interface Catalog {
  tutorials: Tutorial[];
  context: { roleName?: string | null; modules: string[]; counts: { total: number; completed: number; inProgress: number; notStarted: number } };
}

export interface TutorialStep {
  id: string;
  title: string;
  body?: string | null;
  description?: string | null;
  view?: string | null;
  targetId?: string | null;
  placement?: Placement | null;
}

export interface TutorialDetail {
  tutorial: Tutorial & {
    content: {
      steps?: TutorialStep[];
      sections?: Array<{ heading: string; body: string }>;
      videoUrl?: string | null;
      transcript?: string | null;
      outcome?: string | null;
    };
  };
  progress?: { completedSteps?: number[] };
}

export type TutorialEventType = "search_no_results" | "target_missing" | "step_completed" | "dismissed";

export interface TutorialEvent {
  eventType: TutorialEventType;
  tutorialId?: string;
  stepId?: string;
  metadata?: Record<string, unknown>;
}

export interface AssistantAnswer {
  answer: string;
  citations?: Array<{ slug: string; title: string }>;
}

export interface TicketAttachment {
  fileId: string;
  name: string;
  size: number;
  mimeType: string;
}

export interface Ticket {
  id: string;
  subject: string;
  description?: string | null;
  category?: string | null;
  priority: string;
  status: string;
  requesterId?: string | null;
  assigneeRoleId?: string | null;
  assigneeRole?: { name?: string | null; description?: string | null } | null;
  attachments?: TicketAttachment[];
  createdAt: string;
}

export interface NewTicket {
  subject: string;
  description: string;
  category: string;
  priority: string;
  assigneeRoleId: string;
  attachments: TicketAttachment[];
}

export interface Role {
  id: string;
  name: string;
  description?: string | null;
}

export interface ProgressUpdate {
  currentStep?: number;
  completedSteps?: number[];
  status?: TutorialStatus | "dismissed";
}

const seg = encodeURIComponent;

export const getTutorialCatalog = () => apiRequest<Catalog>("/tutorials");
export const getTutorial = (slug: string) => apiRequest<TutorialDetail>(`/tutorials/${seg(slug)}`);
export const startTutorial = (id: string) => apiRequest<unknown>(`/tutorials/${seg(id)}/start`, { method: "POST" });
export const updateTutorialProgress = (id: string, p: ProgressUpdate) =>
  apiRequest<unknown>(`/tutorials/${seg(id)}/progress`, { method: "PUT", body: { tutorialId: id, ...p } });
export const completeTutorial = (id: string) => apiRequest<unknown>(`/tutorials/${seg(id)}/complete`, { method: "POST" });
export const submitTutorialFeedback = (id: string, rating: number, feedback?: string) =>
  apiRequest<unknown>(`/tutorials/${seg(id)}/feedback`, { method: "POST", body: { rating, ...(feedback ? { feedback } : {}) } });
export const askTutorialAssistant = (question: string, moduleId: string | null) =>
  apiRequest<AssistantAnswer>("/tutorials/assistant", { method: "POST", body: { question, moduleId } });
export const getTickets = (orgId: string) => apiRequest<Ticket[]>(`/organisations/${seg(orgId)}/tickets`);
export const createTicket = (orgId: string, t: NewTicket) => apiRequest<Ticket>(`/organisations/${seg(orgId)}/tickets`, { method: "POST", body: t });
export const getRoles = (orgId: string) => apiRequest<Role[]>(`/organisations/${seg(orgId)}/roles`);

/** The event's key: the time in milliseconds, "-" and a random base-36 text. */
export const eventKey = (now = Date.now(), random = Math.random) => `${now}-${random().toString(36).slice(2, 10)}`;

/** Sends a tutorial event; a failure is ignored (the tour goes on). */
export function trackTutorialEvent(e: TutorialEvent): Promise<void> {
  return apiRequest<unknown>("/tutorials/events", { method: "POST", body: { eventKey: eventKey(), ...e } }).then(
    () => undefined,
    () => undefined,
  );
}

export const helpKeys = {
  all: ["tutorials"] as const,
  catalog: (org: string | null) => ["tutorials", "catalog", orgKey(org)] as const,
  detail: (slug: string) => ["tutorials", "detail", slug] as const,
  tickets: (org: string | null) => ["tickets", orgKey(org)] as const,
  roles: (org: string | null) => ["roles", orgKey(org)] as const,
};
