// The home data: what the home pages read of other areas (projects and tasks, todos, time entries,
// meetings, tickets, assets and audit events), seeded to fill every card for the seeded admin,
// HR, recruiter, member and guest. The meetings list lives here too (other areas read it by id).
// HR records live with the HR module (src/hrms/).
import type { Ctx } from "./context.ts";
import { IDS } from "./seed.ts";
import { newId } from "./store.ts";
import { seedMeetings } from "./meetings-seed.ts";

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

export interface HomeData {
  todos: Map<string, Todo>;
  timeEntries: Array<Record<string, unknown>>;
  meetings: Array<Record<string, unknown>>;
  tickets: Array<Record<string, unknown>>;
  assets: Array<Record<string, unknown>>;
  audit: Array<Record<string, unknown>>;
}

function seedData(): HomeData {
  const O = IDS.orgMain;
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
    ],
    meetings: seedMeetings(),
    tickets: [
      { id: "k1", organisationId: O, subject: "VPN down", priority: "urgent", status: "open", createdAt: at(-2 * DAY) },
      { id: "k2", organisationId: O, subject: "New laptop", priority: "low", status: "new", createdAt: at(-1 * DAY) },
      { id: "k3", organisationId: O, subject: "Printer", priority: "high", status: "solved", createdAt: at(-10 * DAY) },
      { id: "k4", organisationId: O, subject: "Access card", priority: "medium", status: "pending", createdAt: at(-12 * DAY) },
    ],
    assets: [
      { id: "a1", organisationId: O, name: "Laptop 1", status: "assigned", assignedToId: U.admin, createdAt: at(-5 * DAY) },
      { id: "a2", organisationId: O, name: "Laptop 2", status: "available", assignedToId: null, createdAt: at(-40 * DAY) },
      { id: "a3", organisationId: O, name: "Monitor", status: "maintenance", assignedToId: null, createdAt: at(-50 * DAY) },
      { id: "a4", organisationId: O, name: "Phone", status: "retired", assignedToId: null, createdAt: at(-100 * DAY) },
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
  if (!d) ctx.store.ext.set("home", (d = seedData()));
  return d;
}
