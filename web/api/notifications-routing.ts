// Where a notification leads: from its link and resource type to a page of the interface.

export interface RoutableNotification {
  link?: string | null;
  resourceType?: string | null;
}

export interface RouteContext {
  /** The selected organisation. */
  organisationId: string | null;
  /** Organisations the user belongs to; a link naming any other is not followed there. */
  memberOrganisationIds: readonly string[];
  /** Whether the cached channel list knows this channel as a direct conversation. */
  isDirectChannel(channelId: string): boolean;
}

export interface NotificationRoute {
  /** Organisation to switch to first, when the link names another one the user belongs to. */
  switchOrganisation?: string;
  view: string;
  params?: Record<string, string>;
}

const ORG_VIEWS = new Set([
  "home",
  "inbox",
  "files",
  "interview",
  "settings",
  "members",
  "assets",
  "saved",
  "drafts",
  "ai",
  "my-attendance",
  "my-timesheet",
  "my-leaves",
  "my-payroll",
  "my-performance",
  "my-benefits",
  "my-expenses",
  "my-learning",
  "my-career",
  "my-engagement",
  "company-policy",
  "hr-dashboard",
  "employees",
  "departments",
  "designations",
  "leaves",
  "attendance",
  "timesheets",
  "payroll",
  "compensation",
  "benefits",
  "expenses",
  "loans",
  "documents",
  "preboarding",
  "onboarding",
  "probation",
  "offboarding",
  "alumni",
  "performance-reviews",
  "development",
  "learning",
  "career",
  "engagement",
  "policies",
  "travel",
  "relations",
  "approvals",
  "automation",
  "hr-copilot",
  "analytics",
  "structure",
  "org-chart",
  "workforce",
  "requisitions",
  "shifts",
  "calendar",
]);

export const RESOURCE_TYPE_VIEWS: Readonly<Record<string, string>> = {
  "leave-request": "my-leaves",
  "leave-encashment": "my-leaves",
  "attendance-correction": "my-attendance",
  "employee-shift": "my-attendance",
  timesheet: "my-timesheet",
  "expense-claim": "my-expenses",
  "employee-loan": "loans",
  "compensation-revision": "my-payroll",
  "final-settlement": "my-payroll",
  payslip: "my-payroll",
  "benefit-enrollment": "my-benefits",
  "benefit-claim": "my-benefits",
  "peer-review-request": "my-performance",
  pip: "my-performance",
  "employee-feedback": "development",
  "one-on-one": "development",
  "employee-reward": "development",
  "training-assignment": "my-learning",
  certification: "my-learning",
  survey: "my-engagement",
  poll: "my-engagement",
  announcement: "my-engagement",
  policy: "company-policy",
  "policy-assignment": "company-policy",
  "employee-document": "documents",
  "travel-request": "travel",
  "offboarding-case": "offboarding",
  "exit-document": "offboarding",
  "approval-instance": "approvals",
  "onboarding-instance": "onboarding",
  "preboarding-instance": "preboarding",
  "probation-review": "probation",
  "probation-record": "probation",
  "job-requisition": "requisitions",
  asset: "members",
  "hr-case": "relations",
  "hr-warning": "relations",
  "interview-session": "interview",
  "candidate-application": "interview",
  "interview-evaluation": "interview",
};

const ID = "([^/?#]+)";

function match(link: string, re: RegExp): RegExpMatchArray | null {
  return link.match(re);
}

/** The page a notification opens, or null when it is not routed (callers then open the inbox). */
export function routeNotification(n: RoutableNotification, ctx: RouteContext): NotificationRoute | null {
  const link = n.link ?? "";
  const type = n.resourceType ?? "";
  let switchOrganisation: string | undefined;
  const linkOrg = match(link, new RegExp(`/organisations/${ID}`))?.[1];
  // A link naming an organisation the user is not a member of must not switch to it.
  if (linkOrg && linkOrg !== ctx.organisationId && ctx.memberOrganisationIds.includes(linkOrg)) {
    switchOrganisation = linkOrg;
  }
  const route = (view: string, params?: Record<string, string>): NotificationRoute => ({
    ...(switchOrganisation ? { switchOrganisation } : {}),
    view,
    ...(params && Object.keys(params).length ? { params } : {}),
  });

  if (type === "employee" || /\/organisations\/[^/?#]+\/home\/?$/.test(link)) return route("home");
  let m = match(link, new RegExp(`/company-policy/${ID}`));
  if (m) return route("company-policy", { policyAssignmentId: m[1] });
  m = match(link, new RegExp(`/channels/${ID}`));
  if (m) {
    const direct = type === "direct-message" || ctx.isDirectChannel(m[1]);
    return route(direct ? "dm" : "channel", { channelId: m[1] });
  }
  m = match(link, new RegExp(`/canvases/${ID}`));
  if (m) return route("canvas-board", { canvasId: m[1] });
  m = match(link, new RegExp(`/meetings/${ID}`));
  if (m || type === "meeting") return route("meeting", m ? { meetingId: m[1] } : undefined);
  m = match(link, new RegExp(`/projects/${ID}/tasks/${ID}`));
  if (m || type === "task") return route("my-tasks", m ? { projectId: m[1], taskId: m[2] } : undefined);
  m = match(link, new RegExp(`/projects/${ID}/qa/${ID}`));
  if (m) return route("qa", { projectId: m[1], qaBugId: m[2] });
  if (type === "qa-bug") return route("qa");
  m = match(link, new RegExp(`/projects/${ID}`));
  if (m || type === "project" || type === "approval") return route("project", m ? { projectId: m[1] } : undefined);
  if (type === "file" || link.includes("/files/")) return route("files");
  if (type === "ticket" || link.includes("/tickets/")) return route("help", { helpTab: "tickets" });
  m = match(link, new RegExp(`/organisations/${ID}/hrms/${ID}`));
  if (m) return route("hrms", { hrmsTab: m[2] });
  m = match(link, new RegExp(`/organisations/${ID}/${ID}(?:/${ID})?`));
  if (m && ORG_VIEWS.has(m[2])) {
    return route(m[2], m[2] === "settings" && m[3] ? { settingsSection: m[3] } : undefined);
  }
  const byType = RESOURCE_TYPE_VIEWS[type];
  if (byType) return route(byType);
  if ((m && m[2] === "hrms") || type === "hrms" || link.includes("/hrms")) return route("hrms", { hrmsTab: "overview" });
  if (type === "ai-summary") return route("ai");
  return switchOrganisation ? route("inbox") : null;
}
