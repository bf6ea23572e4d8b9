// The home pages' reads as query options: the cards read them, and entering the home starts them
// all at once, before the page renders. A read that needs another's answer (a project's tasks, a
// channel's last message, the employee's attendance) leaves as soon as that answer is in, not
// after a card has rendered it.
import { queryOptions, type QueryClient } from "@tanstack/react-query";
import { apiRequest, ApiError } from "@/api/client";
import { getMe } from "@/api/auth";
import { getMembers } from "@/api/members";
import { can, type MemberContext } from "@/api/permissions";
import { orgKey, queryKeys } from "@/api/query";
import { dayIn, getDisplayTimeZone } from "@/api/timezone";
import { entryGuard, prefetchAll, type ViewEntry } from "@/shell/view-reads";
import { useMainStore } from "@/store/main";
import { normaliseBrief, type Brief } from "./brief";
import { shownProjects, type AuditEvent, type HomeKind } from "./rules";

// Each card shows its own failure: no toast on top.
const QUIET = { suppressErrorToast: true };
const guard = entryGuard();
const own = { ...guard.onMount, meta: QUIET };

/** Today's date in the organisation's zone. */
export const today = () => dayIn(new Date(), getDisplayTimeZone());

export interface Todo {
  id: string;
  title: string;
  completed: boolean;
  dueDate: string | null;
}
export interface Meeting {
  id: string;
  title: string;
  scheduledAt: string | null;
  startedAt: string | null;
  endedAt: string | null;
  status: string;
}
export interface Project {
  id: string;
  name: string;
  description?: string;
  status: string;
  isTemplate?: boolean;
  archived?: boolean;
  members?: Array<{ id: string; userId: string }>;
  createdAt?: string;
}
export interface Employee {
  id: string;
  firstName: string;
  lastName: string;
  department?: string;
}
export interface AttendanceRecord {
  id: string;
  date: string;
  checkIn: string | null;
  checkOut: string | null;
  status: string;
  presenceStatus: string | null;
}
export interface Notification {
  id: string;
  title: string;
  body: string;
  resourceType?: string | null;
  resourceId?: string | null;
  actorId?: string | null;
  link?: string | null;
  read: boolean;
  createdAt: string;
}
export interface Channel {
  id: string;
  name: string;
  type: string;
  memberIds?: string[];
  createdAt?: string;
}
export interface Msg {
  id: string;
  content: string;
  senderId: string;
  createdAt: string;
}
export type Row = Record<string, unknown> & { id: string; createdAt?: string; status?: string };
export interface Birthday {
  id: string;
  userId?: string;
  name: string;
  department?: string;
  nextBirthday: string;
  daysUntil: number;
}
export interface TimeEntry {
  id: string;
  durationMinutes: number;
  billable: boolean;
  taskTitle?: string | null;
  label?: string | null;
}

// Previews are fetched as many at a time as are wanted, so the usual case takes one round.
const BATCH = 4;
const WANTED = 4;

const orgPath = (O: string | null, what: string) => `/organisations/${encodeURIComponent(O ?? "")}/${what}`;

export const homeReads = {
  me: () => queryOptions({ queryKey: queryKeys.me, queryFn: getMe, staleTime: 60_000, ...own }),
  todos: (O: string | null) =>
    queryOptions({ queryKey: ["todos", orgKey(O)], queryFn: () => apiRequest<Todo[]>("/todos"), staleTime: 30_000, retry: 2, ...own }),
  meetings: (O: string | null) =>
    queryOptions({ queryKey: queryKeys.meetings(O), queryFn: () => apiRequest<Meeting[]>("/meetings"), refetchInterval: 30_000, ...own }),
  projects: (O: string | null) => queryOptions({ queryKey: queryKeys.projects(O), queryFn: () => apiRequest<Project[]>("/projects"), ...own }),
  projectTasks: (id: string) =>
    queryOptions({
      queryKey: ["tasks", id],
      queryFn: () => apiRequest<Array<{ status: string }>>(`/projects/${encodeURIComponent(id)}/tasks`),
      ...own,
    }),
  members: (O: string | null) => queryOptions({ queryKey: queryKeys.members(O), queryFn: () => getMembers(O!), staleTime: 60_000, ...own }),
  myEmployee: (O: string | null) =>
    queryOptions({
      queryKey: ["hrms", "employees", "me", orgKey(O)],
      // No employee record is an answer, not a failure.
      queryFn: async ({ client }) => {
        let me: Employee;
        try {
          me = await apiRequest<Employee>("/hrms/employees/me");
        } catch (e) {
          if (e instanceof ApiError && e.status === 404) return null;
          throw e;
        }
        // Today's attendance follows at once rather than after the card has rendered the record.
        void client.prefetchQuery(homeReads.attendance(O, me.id));
        return me;
      },
      ...own,
    }),
  attendance: (O: string | null, employeeId: string | undefined) => {
    const day = today();
    const filter = { employeeId, from: day, to: day };
    return queryOptions({
      queryKey: ["hrms", "attendance", orgKey(O), filter],
      queryFn: () => apiRequest<AttendanceRecord[]>(`/hrms/attendance?employeeId=${encodeURIComponent(employeeId!)}&from=${day}&to=${day}`),
      staleTime: 5_000,
      ...own,
    });
  },
  notifications: (O: string | null, unreadOnly: boolean) =>
    queryOptions({
      queryKey: ["notifications", orgKey(O), unreadOnly ? "true" : "false"],
      queryFn: () => apiRequest<Notification[]>(`/notifications?${unreadOnly ? "unread=true&" : ""}limit=50`),
      staleTime: 10_000,
      retry: 2,
      ...own,
    }),
  notificationCounts: (O: string | null) =>
    queryOptions({
      queryKey: queryKeys.notificationCounts(O),
      queryFn: async () => {
        const list = await apiRequest<Array<{ resourceType?: string | null }>>("/notifications?unread=true&limit=1000");
        const counts: Record<string, number> = {};
        for (const n of list ?? []) counts[n.resourceType ?? "other"] = (counts[n.resourceType ?? "other"] ?? 0) + 1;
        return { total: (list ?? []).length, counts };
      },
      ...own,
    }),
  birthdays: (O: string | null) =>
    queryOptions({
      queryKey: ["hrms", "employee-birthdays", orgKey(O), 7],
      queryFn: () => apiRequest<Birthday[]>("/hrms/employees/birthdays?days=7"),
      ...own,
    }),
  channels: (O: string | null) => queryOptions({ queryKey: queryKeys.channels(O), queryFn: () => apiRequest<Channel[]>("/channels"), ...own }),
  /** One-message previews fetched in channel order a few at a time until four are found, rather than one request per channel up front. */
  previews: (O: string | null, list: Channel[]) =>
    queryOptions({
      queryKey: ["home-conversations", orgKey(O), list.map((c) => c.id)],
      queryFn: async ({ client }) => {
        const found: Array<{ channel: Channel; msg: Msg }> = [];
        for (let i = 0; i < list.length && found.length < WANTED; i += BATCH) {
          const batch = list.slice(i, i + BATCH);
          const answers = await Promise.all(
            batch.map((c) =>
              client
                .fetchQuery({
                  queryKey: ["messages", c.id, "preview"],
                  queryFn: () => apiRequest<{ items: Msg[] } | Msg[]>(`/channels/${encodeURIComponent(c.id)}/messages?limit=1`),
                })
                .catch(() => null),
            ),
          );
          answers.forEach((a, j) => {
            const items = Array.isArray(a) ? a : (a?.items ?? []);
            const msg = items[items.length - 1];
            if (msg && found.length < WANTED) found.push({ channel: batch[j]!, msg });
          });
        }
        return found;
      },
      ...own,
    }),
  tickets: (O: string | null) => queryOptions({ queryKey: ["tickets", orgKey(O)], queryFn: () => apiRequest<Row[]>(orgPath(O, "tickets")), ...own }),
  assets: (O: string | null) => queryOptions({ queryKey: ["assets", orgKey(O), {}], queryFn: () => apiRequest<Row[]>(orgPath(O, "assets")), ...own }),
  onboarding: (O: string | null) =>
    queryOptions({ queryKey: ["hrms", "onboarding", orgKey(O), "all"], queryFn: () => apiRequest<Row[]>("/hrms/onboarding"), ...own }),
  offboarding: (O: string | null) =>
    queryOptions({ queryKey: ["hrms", "offboarding", orgKey(O)], queryFn: () => apiRequest<Row[]>("/hrms/offboarding"), ...own }),
  audit: (O: string | null) =>
    queryOptions({
      queryKey: ["audit-events", orgKey(O), { take: 50 }],
      queryFn: () => apiRequest<Array<AuditEvent & { id: string }>>("/audit/events?take=50"),
      staleTime: 30_000,
      retry: 1,
      ...own,
    }),
  timeEntries: (O: string | null, day: string) =>
    queryOptions({
      queryKey: ["time-entries", orgKey(O), day, day],
      queryFn: () => apiRequest<TimeEntry[]>(`/time-entries?from=${day}&to=${day}`),
      ...own,
    }),
};

// The brief is asked for by a POST, which the cache does not hold: the entry's answer is kept for
// the card that asks first, if it asks soon enough for the answer to still be today's brief.
const BRIEF_KEEP_MS = 30_000;
let early: { workspaceId: string | null; at: number; answer: Promise<Brief> } | null = null;

function fetchBrief(workspaceId: string | null): Promise<Brief> {
  return apiRequest("/ai/daily-digest", { method: "POST", body: { workspaceId, hours: 24 } }).then(normaliseBrief, () => normaliseBrief(null));
}

/** Asks for the last 24 hours' brief ahead of the card. */
export function startBrief(workspaceId: string | null, now = Date.now()): void {
  early = { workspaceId, at: now, answer: fetchBrief(workspaceId) };
}

/** The brief the entry started for this workspace, once and while recent; otherwise a new ask. */
export function takeBrief(workspaceId: string | null, now = Date.now()): Promise<Brief> {
  const e = early;
  early = null;
  return e && e.workspaceId === workspaceId && now - e.at < BRIEF_KEEP_MS ? e.answer : fetchBrief(workspaceId);
}

/** Starts a list's read, then each read that needs its answer. */
function chain<T>(client: QueryClient, first: { queryKey: readonly unknown[] }, then: (data: T) => void): void {
  void client
    .prefetchQuery(first as Parameters<QueryClient["prefetchQuery"]>[0])
    .then(() => client.getQueryData<T>(first.queryKey))
    .then((data) => {
      if (data !== undefined) then(data);
    });
}

/** Every read of a member's or an administrator's home, the dependent ones as their answers come. */
export function startHomeReads(kind: HomeKind, { client, organisationId: O, member }: ViewEntry, now = Date.now()): void {
  if (kind !== "member" && kind !== "admin") return;
  guard.enter(now);
  const day = today();
  const both = {
    me: homeReads.me(),
    todos: homeReads.todos(O),
    meetings: homeReads.meetings(O),
    members: homeReads.members(O),
    employee: homeReads.myEmployee(O),
  };
  startBrief(useMainStore.getState().activeWorkspaceId, now);
  chain<Channel[]>(client, homeReads.channels(O), (list) => {
    if (kind === "member") void client.prefetchQuery(homeReads.previews(O, list));
  });
  if (kind === "member") {
    prefetchAll(client, { ...both, notes: homeReads.notifications(O, false), birthdays: homeReads.birthdays(O) });
    chain<Project[]>(client, homeReads.projects(O), (list) => {
      for (const p of shownProjects(list)) void client.prefetchQuery(homeReads.projectTasks(p.id));
    });
    return;
  }
  prefetchAll(client, {
    ...both,
    counts: homeReads.notificationCounts(O),
    tickets: homeReads.tickets(O),
    assets: homeReads.assets(O),
    onboarding: homeReads.onboarding(O),
    offboarding: homeReads.offboarding(O),
    time: homeReads.timeEntries(O, day),
    ...(canSeeActivity(member) ? { audit: homeReads.audit(O) } : {}),
  });
}

export const canSeeActivity = (m: MemberContext | null) => can(m, "admin.audit.view");
