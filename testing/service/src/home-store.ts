// The home data: what the home pages read of other areas (projects and tasks, todos, time entries,
// meetings, tickets, assets and audit events), seeded to fill every card for the seeded admin,
// HR, recruiter, member and guest. The meetings list lives here too (other areas read it by id).
// HR records live with the HR module (src/hrms/).
import type { Ctx } from "./context.ts";
import { IDS } from "./seed.ts";
import { newId, type Store } from "./store.ts";
import { seedMeetings } from "./meetings-seed.ts";
import { PROJECT_IDS } from "./projects-seed.ts";

const U = IDS.users;
const DAY = 86_400_000;
const at = (offsetMs: number) => new Date(Date.now() + offsetMs).toISOString();

export interface Todo {
  id: string;
  userId: string;
  organisationId: string;
  title: string;
  completed: boolean;
  dueDate: string | null;
  createdAt: string;
}

/** A piece of company property and its life: who held it, its upkeep, and every change. */
export interface Asset {
  id: string;
  organisationId: string;
  name: string;
  category: string | null;
  assetTag: string | null;
  serialNumber: string | null;
  /** "available", "assigned", "pending_return", "maintenance" or "retired". */
  status: string;
  purchaseDate: string | null;
  purchaseCost: number | null;
  warrantyEnd: string | null;
  vendor: string | null;
  notes: string | null;
  createdAt: string;
  assignments: AssetAssignment[];
  maintenance: AssetMaintenance[];
  events: Array<{ id: string; createdAt: string; action: string; note: string | null; actorId: string | null }>;
}

export interface AssetAssignment {
  id: string;
  assigneeUserId: string;
  assignedAt: string;
  returnedAt: string | null;
  returnCondition: string | null;
  expectedReturnDate: string | null;
  notes: string | null;
}

export interface AssetMaintenance {
  id: string;
  type: string;
  description: string | null;
  cost: number | null;
  /** "scheduled" until completed. */
  status: string;
  scheduledAt: string | null;
  completedAt: string | null;
}

export interface HomeData {
  todos: Map<string, Todo>;
  timeEntries: Array<Record<string, unknown>>;
  meetings: Array<Record<string, unknown>>;
  tickets: Array<Record<string, unknown>>;
  assets: Asset[];
  audit: Array<Record<string, unknown>>;
}

function seedData(store: Store): HomeData {
  const O = IDS.orgMain;
  // Each ticket is raised by a member and routed to a support role of the main organisation (none
  // by Milo, whose help page starts without tickets of his own).
  const ticket = (id: string, subject: string, priority: string, status: string, ageDays: number, requesterId: string, roleName: string, category: string) => {
    const role = [...store.roles.values()].find((r) => r.organisationId === O && r.name === roleName);
    return {
      id,
      organisationId: O,
      subject,
      description: `${subject}: please take a look.`,
      category,
      priority,
      status,
      requesterId,
      assigneeRoleId: role?.id ?? null,
      assigneeRole: role ? { name: role.name, description: role.description } : null,
      attachments: [],
      createdAt: at(-ageDays * DAY),
    };
  };
  const asset = (id: string, name: string, category: string, status: string, createdDays: number, holder?: string): Asset => ({
    id,
    organisationId: O,
    name,
    category,
    assetTag: `AST-${id.slice(1).padStart(3, "0")}`,
    serialNumber: `SN-${id.toUpperCase()}`,
    status,
    purchaseDate: null,
    purchaseCost: null,
    warrantyEnd: null,
    vendor: null,
    notes: null,
    createdAt: at(createdDays * DAY),
    assignments: holder
      ? [
          {
            id: `${id}-as1`,
            assigneeUserId: holder,
            assignedAt: at(createdDays * DAY),
            returnedAt: null,
            returnCondition: null,
            expectedReturnDate: null,
            notes: null,
          },
        ]
      : [],
    maintenance:
      status === "maintenance"
        ? [{ id: `${id}-mt1`, type: "repair", description: "Flickering panel", cost: 2500, status: "scheduled", scheduledAt: at(2 * DAY), completedAt: null }]
        : [],
    events: [{ id: `${id}-ev1`, createdAt: at(createdDays * DAY), action: "created", note: null, actorId: U.admin }],
  });
  const todo = (userId: string, title: string, dueDays: number | null, completed = false): [string, Todo] => {
    const id = newId();
    return [id, { id, userId, organisationId: O, title, completed, dueDate: dueDays === null ? null : at(dueDays * DAY), createdAt: at(-DAY) }];
  };
  return {
    todos: new Map([
      todo(U.member, "Review the roadmap", 0),
      todo(U.member, "Send the weekly update", 2),
      todo(U.member, "Book travel", null),
      todo(U.member, "File expenses", -1, true),
      todo(U.admin, "Approve budgets", 0),
      todo(U.admin, "Plan the offsite", 5),
    ]),
    timeEntries: [
      {
        id: "te1",
        userId: U.member,
        organisationId: O,
        startedAt: at(-2 * 3_600_000),
        durationMinutes: 90,
        billable: true,
        taskTitle: "Roadmap review",
        label: null,
      },
      { id: "te2", userId: U.admin, organisationId: O, startedAt: at(-3_600_000), durationMinutes: 45, billable: false, taskTitle: null, label: "Admin" },
      ...weekOfEntries(store),
    ],
    meetings: seedMeetings(),
    tickets: [
      ticket("k1", "VPN down", "urgent", "open", 2, U.staff, "Owner", "IT"),
      ticket("k2", "New laptop", "low", "new", 1, U.lineManager, "HR Manager", "Hardware"),
      ticket("k3", "Printer", "high", "solved", 10, U.hr, "Owner", "Hardware"),
      ticket("k4", "Access card", "medium", "pending", 12, U.recruiter, "HR Manager", "Facilities"),
    ],
    assets: [
      asset("a1", "Laptop 1", "laptop", "assigned", -5, U.admin),
      asset("a2", "Laptop 2", "laptop", "available", -40),
      asset("a3", "Monitor", "monitor", "maintenance", -50),
      asset("a4", "Phone", "phone", "retired", -100),
    ],
    audit: [
      ["user.created", U.admin, { firstName: "Milo", lastName: "Fischer" }],
      ["organisation.member_added", U.admin, {}],
      ["organisation.member_invited", U.admin, { email: "new@corvanta.test" }],
      ["ticket.created", U.member, { priority: "urgent", subject: "VPN down" }],
      ["ticket.status_changed", U.admin, { subject: "Printer", status: "solved" }],
      ["hrms.leave.approved", U.hr, {}],
      ["hrms.leave.rejected", U.hr, {}],
      ["hrms.leave.requested", U.member, {}],
      ["hrms.employee.created", U.hr, {}],
      ["meeting.created", U.admin, { title: "Team standup" }],
      ["meeting.started", U.admin, {}],
      ["meeting.ended", U.admin, {}],
      ["channel.created", U.admin, { name: "general" }],
      ["project.created", U.admin, { name: "Apollo" }],
      ["task.completed", U.member, { title: "Draft the launch plan" }],
      ["user.signed_in", U.member, {}],
      ["user.password_reset_requested", null, { email: "milo@corvanta.test" }],
    ].map(([type, actorId, payload], i) => ({
      id: `ae${i}`,
      organisationId: O,
      eventType: `corvanta.${type}`,
      actorId,
      payload,
      timestamp: at(-(i + 1) * 600_000),
      storedAt: at(-(i + 1) * 600_000),
    })),
  };
}

export function homeData(ctx: Ctx): HomeData {
  let d = ctx.store.ext.get("home") as HomeData | undefined;
  if (!d) ctx.store.ext.set("home", (d = seedData(ctx.store)));
  return d;
}

/**
 * Milo's project time of last week and of this week before today, on the organisation's calendar:
 * two projects and ad-hoc work (My Timesheet and the weekly timesheets read them).
 */
function weekOfEntries(store: Store): Array<Record<string, unknown>> {
  const O = IDS.orgMain;
  const zone = store.organisations.get(O)?.timezone ?? "UTC";
  const today = new Intl.DateTimeFormat("en-CA", { timeZone: zone, year: "numeric", month: "2-digit", day: "2-digit" }).format(new Date());
  const plus = (day: string, n: number) => new Date(Date.parse(`${day}T00:00:00Z`) + n * 86_400_000).toISOString().slice(0, 10);
  const monday = plus(today, -((new Date(`${today}T12:00:00Z`).getUTCDay() + 6) % 7));
  const apollo = { projectId: PROJECT_IDS.apollo, project: { name: "Apollo Launch" } };
  const beacon = { projectId: PROJECT_IDS.beacon, project: { name: "Beacon" } };
  const adhoc = { projectId: null, project: null };
  const out: Array<Record<string, unknown>> = [];
  for (let n = -7; n < 5; n++) {
    const date = plus(monday, n);
    if (date >= today || n === -2 || n === -1) continue;
    const stamp = `${date}T16:00:00.000Z`;
    const entry = (key: string, where: typeof apollo | typeof adhoc, label: string, minutes: number, billable: boolean) =>
      out.push({
        id: `te-milo-${date}-${key}`,
        userId: IDS.users.member,
        organisationId: O,
        ...where,
        taskId: null,
        taskTitle: null,
        task: null,
        label,
        description: null,
        date,
        startedAt: stamp,
        minutes,
        durationMinutes: minutes,
        billable,
        createdAt: stamp,
        updatedAt: stamp,
      });
    entry("a", apollo, "Sign-up flow", 240, true);
    if (n % 2 === 0) entry("b", beacon, "Landing page", 150, true);
    entry("c", adhoc, "Team Meeting", 30, false);
  }
  return out;
}
