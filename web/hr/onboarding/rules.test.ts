import { describe, expect, it } from "vitest";
import { ApiError } from "@/api/errors";
import {
  alumniOptionLabel,
  daysLeftText,
  emptyStartForm,
  onboardingProgress,
  pageCards,
  provisioning,
  roleChoices,
  splitName,
  START_TEXTS,
  startPaths,
  startView,
  stepper,
  submitStart,
  tabList,
  templateBody,
  templateSavable,
  welcomeRecipient,
  withEmails,
  type AlumniChoice,
  type OnboardingInstance,
  type OnboardingTask,
  type StartCalls,
  type StartForm,
} from "./rules";

const task = (status: string, category: string | null = null, title = "t", dueDate: string | null = null): OnboardingTask => ({
  id: title,
  title,
  category,
  status,
  dueDate,
});

describe("progress", () => {
  it.each([
    ["empty", "pending", [], 0, 0],
    ["one of three", "in_progress", ["completed", "pending", "pending"], 1, 33],
    ["a completed instance is whole with open tasks", "completed", ["completed", "pending"], 1, 100],
    ["skipped does not count for onboarding", "in_progress", ["skipped", "completed"], 1, 50],
  ])("%s", (_, status, states, done, pct) => {
    const p = onboardingProgress({ status, tasks: (states as string[]).map((s) => task(s)) });
    expect([p.done, p.pct]).toEqual([done, pct]);
  });
});

describe("name split", () => {
  it.each([
    ["Priya  Nair", "Priya", "Nair"],
    ["Ana María de la Cruz", "Ana", "María de la Cruz"],
    ["  Cher ", "Cher", ""],
    [null, "", ""],
  ])("%j", (name, first, last) => expect(splitName(name)).toEqual({ firstName: first, lastName: last }));
});

describe("start onboarding: paths, fields, roles and the button", () => {
  it("offers the new-hire path only with the create right", () => {
    expect(startPaths(true)).toEqual(["alumni", "new"]);
    expect(startPaths(false)).toEqual(["alumni"]);
  });
  it("shows organisation roles of the three categories, owner as super admin", () => {
    expect(
      roleChoices([
        { id: "1", name: "owner", roleCategory: "administrative" },
        { id: "2", name: "team_lead", roleCategory: "managerial" },
        { id: "3", name: "Guest", roleCategory: "guest" },
        { id: "4", name: "Member", roleCategory: "member" },
      ]),
    ).toEqual([
      { id: "1", label: "super admin" },
      { id: "2", label: "team lead" },
      { id: "4", label: "Member" },
    ]);
  });
  it("labels alumni by eligibility", () => {
    const a = (status: string, eligibleForRehire: boolean): AlumniChoice => ({
      id: "a",
      employeeId: "e",
      status,
      eligibleForRehire,
      employee: { firstName: "Owen", lastName: "Reyes" },
    });
    expect([alumniOptionLabel(a("active", true)), alumniOptionLabel(a("active", false)), alumniOptionLabel(a("rehired", true))]).toEqual([
      "Owen Reyes — rehire",
      "Owen Reyes — active",
      "Owen Reyes — rehired",
    ]);
  });
  const form = (path: StartForm["path"], more: Partial<StartForm> = {}) => ({ ...emptyStartForm(path), ...more });
  it.each<[string, StartForm, { button: string; enabled: boolean; showTemplate: boolean; showRole: boolean }]>([
    ["new hire without names", form("new"), { button: "Create & start", enabled: false, showTemplate: true, showRole: false }],
    [
      "new hire named, invite ticked",
      form("new", { firstName: "A", lastName: "B", workEmail: "a@x.com", sendInvite: true }),
      { button: "Create & start", enabled: true, showTemplate: true, showRole: true },
    ],
    ["create record", form("record", { firstName: "A", lastName: "B" }), { button: "Add employee", enabled: true, showTemplate: false, showRole: true }],
    [
      "alumni without a code",
      form("alumni", { alumniId: "al1", employeeNumber: " " }),
      { button: "Start", enabled: false, showTemplate: true, showRole: true },
    ],
    [
      "alumni skipping the checklist",
      form("alumni", { alumniId: "al1", employeeNumber: "2001", skipChecklist: true }),
      { button: "Done", enabled: true, showTemplate: false, showRole: true },
    ],
  ])("%s", (_, f, want) => expect(startView(f)).toMatchObject(want));
  it("enables the invite only with an e-mail and unticks it when both are cleared", () => {
    const f = withEmails(form("new", { sendInvite: true }), { workEmail: "a@x.com" });
    expect([startView(f).inviteEnabled, startView(f).inviteHint, f.sendInvite]).toEqual([true, "(emails credentials to work + personal mailboxes)", true]);
    const cleared = withEmails(f, { workEmail: "" });
    expect([startView(cleared).inviteEnabled, startView(cleared).inviteHint, cleared.sendInvite]).toEqual([false, "(needs an email)", false]);
    expect(startView(form("record")).roleNeedsEmail).toBe(true);
  });
});

describe("start onboarding: calls in order with their toasts", () => {
  const owen: AlumniChoice = { id: "al1", employeeId: "e-owen", status: "active", eligibleForRehire: true, employee: { firstName: "Owen" } };
  const refuse = (message: string) => Promise.reject(new ApiError(409, message, "CONFLICT"));
  function fake(over: Partial<Record<"create" | "start" | "invite", () => Promise<unknown>>> = {}) {
    const log: unknown[][] = [];
    const calls: StartCalls = {
      createEmployee: async (b) => (log.push(["create", b]), ((await over.create?.()) as { id: string }) ?? { id: "new-1" }),
      startOnboarding: async (b) => (
        log.push(["start", b]),
        ((await over.start?.()) as { employee?: { id?: string } }) ?? { employee: { id: String(b.employeeId) } }
      ),
      inviteEmployee: async (id, b) => (log.push(["invite", id, b]), await over.invite?.()),
      toast: (kind, text) => log.push([kind, text]),
    };
    return { log, calls };
  }
  const base = emptyStartForm("new");

  it("new hire: create (automation on), start with template and date, invite with the work e-mail and role", async () => {
    const { log, calls } = fake();
    const f = {
      ...base,
      firstName: " Ana ",
      lastName: "Ruiz",
      workEmail: "ana@x.com",
      personalEmail: "",
      departmentId: "dep",
      sendInvite: true,
      roleId: "r1",
      templateId: "t1",
      startDate: "2026-01-05",
    };
    expect(await submitStart(f, undefined, calls)).toBe(true);
    expect(log).toEqual([
      ["create", { firstName: "Ana", lastName: "Ruiz", workEmail: "ana@x.com", departmentId: "dep", suppressLifecycleAutomation: false }],
      ["start", { employeeId: "new-1", templateId: "t1", startDate: "2026-01-05" }],
      ["invite", "new-1", { email: "ana@x.com", roleId: "r1" }],
      ["success", START_TEXTS.invited],
    ]);
  });
  it("create record: automation suppressed, invited with the personal e-mail when no work one, no start", async () => {
    const { log, calls } = fake();
    expect(await submitStart({ ...emptyStartForm("record"), firstName: "A", lastName: "B", personalEmail: "a@home.test" }, undefined, calls)).toBe(true);
    expect(log).toEqual([
      ["create", { firstName: "A", lastName: "B", personalEmail: "a@home.test", suppressLifecycleAutomation: true }],
      ["invite", "new-1", { email: "a@home.test", roleId: undefined }],
      ["success", START_TEXTS.recordInvited],
    ]);
  });
  it("create record whose invite fails still closes with its own text", async () => {
    const { log, calls } = fake({ invite: () => refuse("nope") });
    await submitStart({ ...emptyStartForm("record"), firstName: "A", lastName: "B", workEmail: "a@x.com" }, undefined, calls);
    expect(log.at(-1)).toEqual(["error", START_TEXTS.recordInviteFailed]);
  });
  it("a failed start after the record was made says so; another failure shows the service's message", async () => {
    const one = fake({ start: () => refuse("Template not found") });
    expect(await submitStart({ ...base, firstName: "A", lastName: "B" }, undefined, one.calls)).toBe(false);
    expect(one.log.at(-1)).toEqual(["error", START_TEXTS.createdNotStarted]);
    const two = fake({ start: () => refuse("This alumni record isn't marked eligible for rehire.") });
    await submitStart({ ...emptyStartForm("alumni"), alumniId: "al1", employeeNumber: "2001" }, owen, two.calls);
    expect(two.log.at(-1)).toEqual(["error", "This alumni record isn't marked eligible for rehire."]);
  });
  it("a rehire sends the new code and addresses, then invites the new record with the role", async () => {
    const { log, calls } = fake({ start: async () => ({ employee: { id: "e-new" } }) });
    const f = { ...emptyStartForm("alumni"), alumniId: "al1", employeeNumber: " 2001 ", newWorkEmail: "o@corp.test", roleId: "r2", startDate: "2026-02-01" };
    await submitStart(f, owen, calls);
    expect(log).toEqual([
      ["start", { employeeId: "e-owen", startDate: "2026-02-01", employeeNumber: "2001", workEmail: "o@corp.test" }],
      ["invite", "e-new", { roleId: "r2" }],
      ["success", START_TEXTS.invited],
    ]);
  });
  it("a rehire skipping the checklist sends no template or date", async () => {
    const { log, calls } = fake();
    await submitStart(
      { ...emptyStartForm("alumni"), alumniId: "al1", employeeNumber: "2001", skipChecklist: true, templateId: "t1", startDate: "2026-02-01" },
      owen,
      calls,
    );
    expect(log[0]).toEqual(["start", { employeeId: "e-owen", employeeNumber: "2001", skipChecklist: true }]);
  });
  it("a new hire whose invite fails is told onboarding started", async () => {
    const { log, calls } = fake({ invite: () => refuse("x") });
    await submitStart({ ...base, firstName: "A", lastName: "B", workEmail: "a@x.com", sendInvite: true }, undefined, calls);
    expect(log.at(-1)).toEqual(["error", START_TEXTS.inviteFailed]);
  });
  it.each([
    ["A@x.com", "a@X.com"],
    ["same@x.com", " SAME@x.com "],
  ])("a rehire with %s and %s stops before any call", async (w, p) => {
    const { log, calls } = fake();
    expect(await submitStart({ ...emptyStartForm("alumni"), alumniId: "al1", employeeNumber: "9", newWorkEmail: w, newPersonalEmail: p }, owen, calls)).toBe(
      false,
    );
    expect(log).toEqual([["error", "Work email and personal email must be different."]]);
  });
});

describe("template bodies", () => {
  const row = (title: string, category = "", dueDays = "", description = "") => ({ title, category, dueDays, description });
  it("needs a name and a title on every task", () => {
    expect(templateSavable("Eng", [row("Laptop"), row(" ")])).toBe(false);
    expect(templateSavable(" ", [])).toBe(false);
    expect(templateSavable("Eng", [])).toBe(true);
  });
  it("sends the tasks in list order with their position, blanks left out", () => {
    expect(templateBody(" Eng ", "", [row(" Laptop ", "IT", "2"), row("Contract")])).toEqual({
      name: "Eng",
      tasks: [
        { title: "Laptop", description: "", category: "IT", dueDaysOffset: 2, sortOrder: 0 },
        { title: "Contract", description: "", sortOrder: 1 },
      ],
    });
  });
});

const inst = (id: string, status: string, startDate: string, completedAt: string | null = null): OnboardingInstance => ({
  id,
  status,
  startDate,
  completedAt,
  tasks: [],
});

describe("the page's cards and tabs", () => {
  const list = [
    inst("a", "in_progress", "2026-06-10"),
    inst("b", "pending", "2026-06-20"),
    inst("c", "pending", "2026-06-14"),
    inst("d", "completed", "2026-05-01", "2026-06-02T10:00:00Z"),
    inst("e", "completed", "2026-04-01", "2026-05-20T10:00:00Z"),
    inst("f", "cancelled", "2026-01-01"),
  ];
  it("counts this month's completions, scheduled and overdue (before today), never cancelled", () => {
    expect(pageCards(list, "2026-06-15", (x) => x.completedAt?.slice(0, 10) ?? null)).toEqual({
      inProgress: 1,
      completedThisMonth: 1,
      scheduled: 2,
      overdue: 2,
    });
  });
  it("lists every completed entry in its tab and searches name, designation and department", () => {
    const entries = list.map((x) => ({ x, name: x.id === "d" ? "Dana" : "Eve", designation: "Engineer", department: x.id === "e" ? "Design" : "Ops" }));
    expect(tabList(entries, "completed", "").map((e) => e.x.id)).toEqual(["d", "e"]);
    expect(tabList(entries, "completed", "desi").map((e) => e.x.id)).toEqual(["e"]);
  });
});

describe("days left", () => {
  it.each([
    ["2026-06-18", "3 days left"],
    ["2026-06-16", "1 day left"],
    ["2026-06-15", "Starts today"],
    ["2026-06-14", "Start date passed"],
  ])("%s", (start, want) => expect(daysLeftText(start, "2026-06-15")).toBe(want));
});

describe("stepper", () => {
  const labels = (tasks: OnboardingTask[]) => stepper(tasks).map((s) => `${s.label}:${s.state}`);
  it.each<[string, OnboardingTask[], string[]]>([
    [
      "categories in first-seen order, the first with an open task current",
      [task("completed", "IT"), task("pending", "HR"), task("completed", "IT")],
      ["IT:done", "HR:current", "Completion:todo"],
    ],
    ["all done: completion current", [task("completed", "IT")], ["IT:done", "Completion:current"]],
    ["no categories", [task("pending")], ["Checklist:current", "Completion:todo"]],
  ])("%s", (_, tasks, want) => expect(labels(tasks)).toEqual(want));
});

describe("provisioning and the welcome mail", () => {
  it("picks access and account tasks by title or category, ignoring case", () => {
    const tasks = [
      task("completed", "IT Setup", "Set up LAPTOP"),
      task("pending", "Accounts", "Day one"),
      task("pending", "Orientation", "Meet the team"),
      task("pending", null, "VPN token"),
    ];
    expect(provisioning(tasks).map((p) => [p.task.title, p.ready])).toEqual([
      ["Set up LAPTOP", true],
      ["Day one", false],
      ["VPN token", false],
    ]);
  });
  it.each([
    ["rehire: personal first", "rehire", { workEmail: "w@x", personalEmail: "p@x" }, "p@x"],
    ["others: work first", "new_hire", { workEmail: "w@x", personalEmail: "p@x" }, "w@x"],
    ["candidate e-mail last", "interview", null, "c@x"],
    ["rehire without personal", "rehire", { workEmail: "w@x", personalEmail: null }, "w@x"],
  ])("%s", (_, sourceType, e, want) => expect(welcomeRecipient({ sourceType, candidateEmail: "c@x" }, e)).toBe(want));
});
