// Seeded QA modules: which projects have it on, each member's capability, the workflow and bugs in
// many states (open and closed, internal and client-visible, one security bug, one subtask).
import { IDS } from "./seed.ts";
import { PROJECT_IDS, pid } from "./projects-seed.ts";

export interface Bug {
  id: string;
  bugKey: string;
  projectId: string;
  title: string;
  description: string | null;
  severity: string;
  priority: string;
  type: string;
  category: string | null;
  classification: string | null;
  status: string;
  externalStatus: string;
  environment: string | null;
  platform: string | null;
  browser: string | null;
  os: string | null;
  appVersion: string | null;
  stepsToReproduce: string | null;
  expectedResult: string | null;
  actualResult: string | null;
  reproductionRate: string | null;
  labels: string[];
  components: string[];
  reporterId: string;
  reporterExternalName: string | null;
  assigneeId: string | null;
  qaOwnerId: string | null;
  taskId: string | null;
  sprintId: string | null;
  milestoneId: string | null;
  releaseName: string | null;
  dueDate: string | null;
  visibility: "internal" | "client_visible";
  parentBugId: string | null;
  slaResponseBreached: boolean;
  slaResolutionBreached: boolean;
  createdAt: string;
  updatedAt: string;
  resolvedAt: string | null;
  closedAt: string | null;
  deletedAt: string | null;
}
export interface BugComment {
  id: string;
  bugId: string;
  authorId: string;
  authorName: string;
  content: string;
  visibility: string;
  createdAt: string;
}
export interface BugAttachment {
  id: string;
  bugId: string;
  fileId: string;
  visibility: string;
  createdAt: string;
}
export interface BugActivity {
  id: string;
  bugId: string;
  action: string;
  field: string | null;
  oldValue: string | null;
  newValue: string | null;
  actorId: string;
  createdAt: string;
}
export interface Transition {
  from: string;
  to: string;
  roles: string[];
  actors: Array<"reporter" | "assignee">;
}

export const STATUSES: Array<[string, string]> = [
  ["new", "New"],
  ["triaged", "Triaged"],
  ["assigned", "Assigned"],
  ["in_progress", "In Progress"],
  ["fix_ready", "Fix Ready"],
  ["ready_for_testing", "Ready for Testing"],
  ["testing", "Testing"],
  ["reopened", "Reopened"],
  ["blocked", "Blocked"],
  ["verified", "Verified"],
  ["resolved", "Resolved"],
  ["closed", "Closed"],
  ["duplicate", "Duplicate"],
  ["wont_fix", "Won't Fix"],
  ["cannot_reproduce", "Cannot Reproduce"],
];

const LEAD = "QA_LEAD";
const DEV = "DEVELOPER";
const t = (from: string, to: string, roles: string[], actors: Transition["actors"] = []): Transition => ({ from, to, roles, actors });
export const TRANSITIONS: Transition[] = [
  t("new", "triaged", [LEAD]),
  t("new", "duplicate", [LEAD]),
  t("new", "cannot_reproduce", [LEAD]),
  t("new", "wont_fix", [LEAD]),
  t("triaged", "assigned", [LEAD]),
  t("assigned", "in_progress", [LEAD, DEV], ["assignee"]),
  t("in_progress", "fix_ready", [DEV], ["assignee"]),
  t("in_progress", "blocked", [DEV, LEAD]),
  t("blocked", "in_progress", [DEV, LEAD]),
  t("fix_ready", "ready_for_testing", [DEV, LEAD]),
  t("ready_for_testing", "testing", [LEAD]),
  t("testing", "verified", [LEAD]),
  t("testing", "reopened", [LEAD]),
  t("verified", "resolved", [LEAD]),
  t("resolved", "closed", [LEAD]),
  // Whoever reported a bug may reopen it once it is resolved.
  t("resolved", "reopened", [LEAD], ["reporter"]),
  t("reopened", "assigned", [LEAD]),
];

export const PERMISSIONS: Record<string, string[]> = {
  [LEAD]: ["qa.create", "qa.edit", "qa.assign", "qa.delete", "qa.change_status", "qa.manage_visibility", "qa.ai_use"],
  [DEV]: ["qa.create", "qa.edit", "qa.change_status", "qa.ai_use"],
  EXTERNAL_CLIENT: ["qa.create"],
};

/** Statuses shown to external clients in place of the internal one. */
export function externalStatusOf(status: string): string {
  if (["resolved", "closed", "verified"].includes(status)) return "resolved";
  if (["duplicate", "wont_fix", "cannot_reproduce"].includes(status)) return "closed";
  if (status === "new") return "new";
  return "in_progress";
}

export const KEY_PREFIX: Record<string, string> = {
  [PROJECT_IDS.apollo]: "CORE",
  [PROJECT_IDS.beacon]: "WEB",
  [PROJECT_IDS.client]: "PORTAL",
  [PROJECT_IDS.large]: "ATLAS",
};

export interface QaTables {
  enabled: Set<string>;
  /** projectId → userId → capability; members without an entry are developers. */
  capability: Map<string, Map<string, string>>;
  bugs: Map<string, Bug>;
  comments: BugComment[];
  attachments: BugAttachment[];
  activity: BugActivity[];
  nextKey: Map<string, number>;
}

export function seedQa(): QaTables {
  const U = IDS.users;
  const q: QaTables = {
    enabled: new Set([PROJECT_IDS.apollo, PROJECT_IDS.beacon, PROJECT_IDS.client]),
    capability: new Map([
      [PROJECT_IDS.apollo, new Map([[U.admin, LEAD]])],
      [PROJECT_IDS.beacon, new Map([[U.admin, LEAD]])],
      [
        PROJECT_IDS.client,
        new Map([
          [U.admin, LEAD],
          [U.external, "EXTERNAL_CLIENT"],
        ]),
      ],
      [PROJECT_IDS.large, new Map([[U.admin, LEAD]])],
    ]),
    bugs: new Map(),
    comments: [],
    attachments: [],
    activity: [],
    nextKey: new Map(),
  };
  const ago = (days: number) => new Date(Date.now() - days * 86_400_000).toISOString();
  let n = 0;
  const bug = (projectId: string, title: string, o: Partial<Bug>) => {
    const id = pid(0x81, ++n);
    const k = (q.nextKey.get(projectId) ?? 0) + 1;
    q.nextKey.set(projectId, k);
    const status = o.status ?? "new";
    const b: Bug = {
      id,
      bugKey: `${KEY_PREFIX[projectId]}-${k}`,
      projectId,
      title,
      description: null,
      severity: "major",
      priority: "medium",
      type: "bug",
      category: null,
      classification: null,
      status,
      externalStatus: externalStatusOf(status),
      environment: "staging",
      platform: "web",
      browser: "Chromium",
      os: "Linux",
      appVersion: "1.3.0",
      stepsToReproduce: null,
      expectedResult: null,
      actualResult: null,
      reproductionRate: null,
      labels: [],
      components: [],
      reporterId: U.admin,
      reporterExternalName: null,
      assigneeId: null,
      qaOwnerId: null,
      taskId: null,
      sprintId: null,
      milestoneId: null,
      releaseName: null,
      dueDate: null,
      visibility: "internal",
      parentBugId: null,
      slaResponseBreached: false,
      slaResolutionBreached: false,
      createdAt: ago(10 - n / 10),
      updatedAt: ago(5 - n / 10),
      resolvedAt: null,
      closedAt: null,
      deletedAt: null,
      ...o,
    };
    b.externalStatus = externalStatusOf(b.status);
    q.bugs.set(id, b);
    return b;
  };
  const A = PROJECT_IDS.apollo;
  const login = bug(A, "Login button unresponsive on slow networks", {
    priority: "urgent",
    severity: "critical",
    status: "in_progress",
    assigneeId: U.admin,
    description: "Tapping Login does nothing until the page is reloaded.",
    stepsToReproduce: "1. Throttle to 3G\n2. Press Login",
    expectedResult: "Signed in",
    actualResult: "Nothing happens",
    labels: ["auth"],
    slaResponseBreached: true,
  });
  bug(A, "Password reset mail arrives twice", { priority: "high", status: "triaged" });
  bug(A, "Avatar upload cropped wrongly", { priority: "low", severity: "minor", status: "blocked", assigneeId: U.member });
  bug(A, "Sign-up form loses input on back", { status: "resolved", reporterId: U.member, assigneeId: U.admin, resolvedAt: ago(3), updatedAt: ago(3) });
  bug(A, "Session token visible in logs", { type: "security", classification: "security", priority: "high", severity: "blocker", status: "new" });
  bug(A, "Retry spinner never stops", { parentBugId: login.id, status: "new", priority: "urgent", severity: "critical" });
  bug(A, "Old typo in footer", { status: "closed", priority: "low", severity: "trivial", closedAt: ago(60), updatedAt: ago(60), createdAt: ago(90) });
  const B = PROJECT_IDS.beacon;
  bug(B, "Hero image blurry on retina", { type: "ui_issue", priority: "medium", status: "new", reporterId: U.member });
  bug(B, "Pricing toggle shows wrong currency", { priority: "high", severity: "major", status: "assigned", assigneeId: U.member });
  const C = PROJECT_IDS.client;
  const shared = bug(C, "Invoice PDF totals off by one cent", {
    priority: "high",
    status: "in_progress",
    visibility: "client_visible",
    reporterId: U.external,
    reporterExternalName: "Eli from Northwind",
  });
  bug(C, "Internal: refactor billing cache", { status: "new", visibility: "internal" });
  q.comments.push(
    {
      id: pid(0x82, 1),
      bugId: login.id,
      authorId: U.admin,
      authorName: "Ada Lindqvist",
      content: "Seen on the staging build too.",
      visibility: "internal",
      createdAt: ago(2),
    },
    {
      id: pid(0x82, 2),
      bugId: shared.id,
      authorId: U.admin,
      authorName: "Ada Lindqvist",
      content: "We are on it.",
      visibility: "client_visible",
      createdAt: ago(2),
    },
    {
      id: pid(0x82, 3),
      bugId: shared.id,
      authorId: U.admin,
      authorName: "Ada Lindqvist",
      content: "Rounding happens in the cache layer.",
      visibility: "internal",
      createdAt: ago(1),
    },
  );
  q.activity.push({
    id: pid(0x83, 1),
    bugId: login.id,
    action: "status_changed",
    field: "status",
    oldValue: "assigned",
    newValue: "in_progress",
    actorId: U.admin,
    createdAt: ago(4),
  });
  return q;
}
