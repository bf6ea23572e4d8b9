// Seeded projects, milestones, sprints, tasks and dependency chains. Dates are relative to the day
// the double starts, so the timeline always has past, current and future work.
import { IDS } from "./seed.ts";

export const pid = (kind: number, n: number) => `${kind.toString(16).padStart(8, "0")}-0000-4000-8000-${n.toString().padStart(12, "0")}`;

export interface Project {
  id: string;
  organisationId: string;
  name: string;
  description: string;
  status: string;
  ownerId: string;
  workspaceId: string | null;
  clientId: string | null;
  startDate: string | null;
  targetDate: string | null;
  members: Array<{ id: string; userId: string }>;
  isTemplate: boolean;
  createdAt: string;
  updatedAt: string;
}
export interface Task {
  id: string;
  projectId: string;
  title: string;
  description: string | null;
  status: string;
  priority: string;
  assigneeId: string | null;
  startDate: string | null;
  dueDate: string | null;
  milestoneId: string | null;
  sprintId: string | null;
  completedAt: string | null;
  createdAt: string;
  updatedAt: string;
  position: number;
}
export interface Milestone {
  id: string;
  projectId: string;
  name: string;
  dueDate: string | null;
  status: string;
}
export interface Sprint {
  id: string;
  projectId: string;
  name: string;
  goal: string | null;
  startDate: string;
  endDate: string;
}
export interface Dependency {
  id: string;
  taskId: string;
  dependsOnTaskId: string;
}
export interface Activity {
  id: string;
  projectId: string;
  action: string;
  actorId: string;
  resourceId: string | null;
  metadata: Record<string, unknown>;
  createdAt: string;
}

export const PROJECT_IDS = { apollo: pid(0x71, 1), beacon: pid(0x71, 2), large: pid(0x71, 3), client: pid(0x71, 4) };

export interface ProjectComment {
  id: string;
  projectId: string;
  authorId: string;
  content: string;
  attachments: Array<{ fileId: string; name: string; mimeType: string; size: number }>;
  createdAt: string;
  deletedAt: string | null;
}
export interface Approval {
  id: string;
  projectId: string;
  resourceType: string;
  resourceId: string;
  requestedBy: string;
  message: string | null;
  status: string;
  createdAt: string;
}

export interface ProjectTables {
  /** File links of tasks ("task:{id}") and projects ("project:{id}"). */
  links: Array<{ id: string; owner: string; fileId: string }>;
  comments: ProjectComment[];
  approvals: Approval[];
  projects: Map<string, Project>;
  tasks: Map<string, Task>;
  milestones: Map<string, Milestone>;
  sprints: Map<string, Sprint>;
  dependencies: Map<string, Dependency>;
  activity: Activity[];
}

const day = (offset: number) => {
  const d = new Date();
  d.setUTCHours(0, 0, 0, 0);
  d.setUTCDate(d.getUTCDate() + offset);
  return d.toISOString().slice(0, 10);
};

export function seedProjects(): ProjectTables {
  const U = IDS.users;
  const at = new Date(Date.now() - 86_400_000 * 30).toISOString();
  const t: ProjectTables = {
    links: [],
    comments: [],
    approvals: [],
    projects: new Map(),
    tasks: new Map(),
    milestones: new Map(),
    sprints: new Map(),
    dependencies: new Map(),
    activity: [],
  };
  const project = (id: string, name: string, description: string, members: string[], start: string | null, target: string | null, status = "active") => {
    t.projects.set(id, {
      id,
      organisationId: IDS.orgMain,
      name,
      description,
      status,
      ownerId: U.admin,
      workspaceId: IDS.workspaceMain,
      clientId: null,
      startDate: start,
      targetDate: target,
      members: members.map((userId, i) => ({ id: `${id.slice(0, 8)}-m${i}`, userId })),
      isTemplate: false,
      createdAt: at,
      updatedAt: at,
    });
  };
  project(PROJECT_IDS.apollo, "Apollo Launch", "Ship the new onboarding flow.", [U.admin, U.mfa, U.member], day(-20), day(30));
  project(PROJECT_IDS.beacon, "Beacon", "Marketing site refresh.", [U.admin, U.member], day(-60), day(-2));
  project(PROJECT_IDS.large, "Atlas Migration", "Move every service to the new cluster.", [U.admin], day(-10), day(60));
  // Shared with an outside client: its external member sees only what is marked client-visible.
  project(PROJECT_IDS.client, "Client Portal", "Self-service portal for our client.", [U.admin, U.external], day(-30), day(45));
  t.projects.get(PROJECT_IDS.client)!.clientId = IDS.workspaceSecond;

  const ms = (n: number, projectId: string, name: string, due: string, status: string) =>
    t.milestones.set(pid(0x72, n), { id: pid(0x72, n), projectId, name, dueDate: due, status });
  ms(1, PROJECT_IDS.apollo, "Design", day(-5), "completed");
  ms(2, PROJECT_IDS.apollo, "Build", day(14), "in_progress");
  ms(3, PROJECT_IDS.apollo, "Release", day(30), "not_started");

  const sp = (n: number, projectId: string, name: string, s: number, e: number, goal: string | null) =>
    t.sprints.set(pid(0x73, n), { id: pid(0x73, n), projectId, name, goal, startDate: day(s), endDate: day(e) });
  sp(1, PROJECT_IDS.apollo, "Sprint 1", -28, -15, "Prototype");
  sp(2, PROJECT_IDS.apollo, "Sprint 2", -14, 0, "Core flow");
  sp(3, PROJECT_IDS.apollo, "Sprint 3", 1, 14, null);

  let n = 0;
  const task = (projectId: string, title: string, o: Partial<Task>) => {
    const id = pid(0x74, ++n);
    t.tasks.set(id, {
      id,
      projectId,
      title,
      description: null,
      status: "todo",
      priority: "medium",
      assigneeId: U.admin,
      startDate: null,
      dueDate: null,
      milestoneId: null,
      sprintId: null,
      completedAt: null,
      createdAt: at,
      updatedAt: at,
      position: n,
      ...o,
    });
    return id;
  };
  const M = [...t.milestones.keys()];
  const S = [...t.sprints.keys()];
  const a1 = task(PROJECT_IDS.apollo, "Wireframes", {
    status: "done",
    priority: "high",
    startDate: day(-20),
    dueDate: day(-12),
    milestoneId: M[0],
    sprintId: S[0],
    completedAt: new Date(Date.now() - 86_400_000 * 12).toISOString(),
  });
  const a2 = task(PROJECT_IDS.apollo, "Sign-up screen", { status: "in_progress", startDate: day(-6), dueDate: day(4), milestoneId: M[1], sprintId: S[1] });
  const a3 = task(PROJECT_IDS.apollo, "Email verification", {
    status: "in_review",
    startDate: day(-3),
    dueDate: day(6),
    milestoneId: M[1],
    sprintId: S[1],
    assigneeId: U.mfa,
  });
  task(PROJECT_IDS.apollo, "Design sign-off", { status: "todo", dueDate: day(2), milestoneId: M[1] });
  task(PROJECT_IDS.apollo, "Billing hook", { status: "blocked", priority: "urgent", startDate: day(-2), milestoneId: M[1] });
  task(PROJECT_IDS.apollo, "Release notes", { status: "backlog", priority: "low", startDate: day(20), dueDate: day(15), milestoneId: M[2] });
  task(PROJECT_IDS.apollo, "Bug: copy typo on landing", { status: "todo", priority: "low" });
  task(PROJECT_IDS.apollo, "Analytics events", { status: "todo", priority: "medium", startDate: day(-15), dueDate: day(-4), sprintId: S[1] });
  task(PROJECT_IDS.beacon, "Hero banner", { status: "todo", priority: "high", startDate: day(-10), dueDate: day(3), assigneeId: U.admin });
  task(PROJECT_IDS.beacon, "Pricing table", { status: "in_review", priority: "medium", startDate: day(-8), dueDate: day(1) });
  task(PROJECT_IDS.beacon, "Footer links", { status: "todo", priority: "low", startDate: day(-1), dueDate: day(5) });
  for (let i = 1; i <= 70; i++)
    task(PROJECT_IDS.large, `Move service ${i}`, { status: i % 5 === 0 ? "done" : "todo", startDate: day(i - 10), dueDate: day(i - 5), assigneeId: null });

  let dn = 0;
  const dep = (taskId: string, dependsOnTaskId: string) => {
    const id = pid(0x75, ++dn);
    t.dependencies.set(id, { id, taskId, dependsOnTaskId });
  };
  dep(a2, a1);
  // Two pages of discussion on Apollo, and one pending approval.
  for (let i = 1; i <= 25; i++) {
    t.comments.push({
      id: pid(0x77, i),
      projectId: PROJECT_IDS.apollo,
      authorId: i % 2 ? U.admin : U.member,
      content: `Update ${i}`,
      attachments: [],
      createdAt: new Date(Date.now() - (30 - i) * 3_600_000).toISOString(),
      deletedAt: null,
    });
  }
  t.approvals.push({
    id: pid(0x78, 1),
    projectId: PROJECT_IDS.apollo,
    resourceType: "task",
    resourceId: a3,
    requestedBy: U.mfa,
    message: "Ready for sign-off",
    status: "pending",
    createdAt: at,
  });
  dep(a3, a2);
  t.activity.push({
    id: pid(0x76, 1),
    projectId: PROJECT_IDS.apollo,
    action: "project.created",
    actorId: U.admin,
    resourceId: PROJECT_IDS.apollo,
    metadata: { name: "Apollo Launch" },
    createdAt: at,
  });
  return t;
}
