// The lifecycle records of the main organisation in every status: onboarding (with a hired
// candidate still to convert), preboarding with its attachments, probation with an overdue review,
// offboarding and the alumni register (Owen eligible for rehire).
import type { Ctx } from "../context.ts";
import { IDS } from "../seed.ts";
import { addDays, orgDay } from "./day.ts";
import type { AlumniRecord, HrData, LifecycleRecord, LifecycleTask, OnboardingTemplate } from "./records.ts";

const DAY = 86_400_000;
const at = (offsetMs: number) => new Date(Date.now() + offsetMs).toISOString();

/** Files the preboarding tasks carry, stored by the route layer when the seed is made. */
export const PREBOARDING_FILES = [
  { fileId: "pb-file-id-proof", name: "passport-scan.pdf", text: "Passport scan - Priya Nair" },
  { fileId: "pb-file-offer", name: "signed-offer.pdf", text: "Signed offer letter - Priya Nair" },
];

export function seedLifecycle(ctx: Ctx, d: HrData): void {
  const O = IDS.orgMain;
  const day = (offsetDays: number) => orgDay(ctx, O, new Date(Date.now() + offsetDays * DAY));
  let n = 0;
  const id = (prefix: string) => `${prefix}-${++n}`;
  const done = (t: LifecycleTask, daysAgo: number, by: string | null = null): LifecycleTask => ({
    ...t,
    status: "completed",
    completedAt: at(-daysAgo * DAY),
    completedBy: by,
  });

  const templates: OnboardingTemplate[] = [
    {
      id: "tpl-eng",
      organisationId: O,
      name: "Engineering joiner",
      description: "Laptop, accounts and a buddy for engineers.",
      isActive: true,
      createdAt: at(-200 * DAY),
      tasks: [
        { title: "Set up laptop", description: null, category: "IT Setup", dueDaysOffset: 0, sortOrder: 0 },
        { title: "GitHub and VPN access", description: null, category: "IT Setup", dueDaysOffset: 1, sortOrder: 1 },
        { title: "Sign the employment contract", description: null, category: "Paperwork", dueDaysOffset: 0, sortOrder: 2 },
        { title: "Pair with a buddy", description: null, category: "Orientation", dueDaysOffset: 3, sortOrder: 3 },
      ],
    },
    {
      id: "tpl-old",
      organisationId: O,
      name: "Contractor (old)",
      description: null,
      isActive: false,
      createdAt: at(-300 * DAY),
      tasks: [{ title: "Sign the contractor agreement", description: null, category: "Paperwork", dueDaysOffset: 0, sortOrder: 0 }],
    },
  ];
  d.onboardingTemplates = templates;

  const checklist = (start: string, templateTasks: OnboardingTemplate["tasks"]): LifecycleTask[] =>
    templateTasks.map((t) => ({
      id: id("ont"),
      title: t.title,
      description: t.description,
      category: t.category,
      status: "pending",
      dueDate: addDays(start, t.dueDaysOffset ?? 0),
      completedAt: null,
    }));
  const eng = templates[0]!.tasks;
  const onboarding = (x: Record<string, unknown> & { id: string; status: string; startDate: string; employeeId: string | null }, tasks: LifecycleTask[]) =>
    ({
      organisationId: O,
      sourceType: "new_hire",
      candidateName: null,
      candidateEmail: null,
      templateId: "tpl-eng",
      completedAt: null,
      createdAt: at(-20 * DAY),
      ...x,
      tasks,
    }) as LifecycleRecord;
  const mateo = checklist(day(-10), eng);
  const yuki = checklist(day(-60), eng).map((t) => done(t, 50));
  d.onboarding = [
    onboarding({ id: "on1", employeeId: "e-aisha", status: "pending", startDate: day(-3), createdAt: at(-3 * DAY) }, checklist(day(-3), eng)),
    onboarding({ id: "on2", employeeId: "e-yuki", status: "completed", startDate: day(-60), completedAt: at(-50 * DAY), createdAt: at(-60 * DAY) }, yuki),
    onboarding({ id: "on3", employeeId: "e-mateo", status: "in_progress", startDate: day(-10), createdAt: at(-10 * DAY) }, [
      done(mateo[0]!, 9),
      done(mateo[1]!, 8),
      ...mateo.slice(2),
    ]),
    onboarding({ id: "on4", employeeId: "e-felix", status: "cancelled", startDate: day(-40), templateId: null }, checklist(day(-40), eng)),
    onboarding(
      {
        id: "on5",
        employeeId: null,
        status: "pending",
        sourceType: "interview",
        candidateName: "Priya  Nair",
        candidateEmail: "priya.nair@mail.test",
        applicationId: "app-seed-priya",
        startDate: day(14),
        templateId: null,
        createdAt: at(-2 * DAY),
      },
      checklist(day(14), eng),
    ),
  ];

  const CATEGORIES: Array<[string, string, string]> = [
    ["Fill in personal details", "personal_info", "employee"],
    ["Upload ID and certificates", "documents", "employee"],
    ["Share bank account details", "bank_details", "employee"],
    ["Submit tax declaration", "tax_details", "employee"],
    ["Add an emergency contact", "emergency_contact", "employee"],
    ["Accept company policies", "policy_acceptance", "employee"],
    ["Sign the offer letter", "e_signature", "employee"],
    ["Run background verification", "background_verification", "hr"],
    ["Order laptop and peripherals", "equipment_request", "it"],
    ["Prepare accounts and mailbox", "account_preparation", "it"],
  ];
  const preTasks = (from: number) =>
    CATEGORIES.map(([title, category, assigneeRole], i) => ({
      id: id("pbt"),
      title,
      category,
      assigneeRole,
      dueDate: day(from + 2 + i),
      status: "pending",
      completedAt: null,
      completedBy: null,
      metadata: { attachments: [] as Array<{ fileId: string; name: string }> },
    }));
  const priya = preTasks(-2);
  priya[0] = done(priya[0]!, 1, "guest:priya.nair@mail.test") as (typeof priya)[number];
  priya[1] = { ...(done(priya[1]!, 1, "guest:priya.nair@mail.test") as (typeof priya)[number]), metadata: { attachments: [PREBOARDING_FILES[0]!] } };
  priya[6] = { ...(done(priya[6]!, 1, IDS.users.hr) as (typeof priya)[number]), metadata: { attachments: [PREBOARDING_FILES[1]!] } };
  priya[7] = { ...priya[7]!, status: "skipped" };
  priya[8] = { ...priya[8]!, status: "blocked" };
  const pre = (x: Record<string, unknown> & { id: string; status: string }, tasks: LifecycleTask[]) =>
    ({
      organisationId: O,
      employeeId: null,
      candidateName: null,
      candidateEmail: null,
      applicationId: null,
      startedAt: at(-2 * DAY),
      completedAt: null,
      createdAt: at(-2 * DAY),
      ...x,
      tasks,
    }) as LifecycleRecord;
  d.preboarding = [
    pre({ id: "pb1", status: "in_progress", candidateName: "Priya  Nair", candidateEmail: "priya.nair@mail.test", applicationId: "app-seed-priya" }, priya),
    pre({ id: "pb2", status: "blocked", candidateName: "Tom Hale", candidateEmail: "tom.hale@mail.test", startedAt: at(-20 * DAY) }, preTasks(-20)),
    pre(
      { id: "pb3", status: "completed", employeeId: "e-mateo", startedAt: at(-40 * DAY), completedAt: at(-12 * DAY) },
      preTasks(-40).map((t) => done(t, 12, IDS.users.hr) as (typeof priya)[number]),
    ),
    pre({ id: "pb4", status: "cancelled", candidateName: "Lars Berg", candidateEmail: "lars.berg@mail.test", startedAt: at(-100 * DAY) }, preTasks(-100)),
  ];

  const review = (kind: string, dueAt: string, completed?: { rating: number; recommendation: string }) => ({
    id: id("prv"),
    kind,
    dueAt,
    completedAt: completed ? at(-DAY) : null,
    rating: completed?.rating ?? null,
    recommendation: completed?.recommendation ?? null,
    comments: null,
  });
  const probation = (pid: string, employeeId: string, status: string, start: string, reviews: unknown[], extendedEndDate: string | null = null) => ({
    id: pid,
    organisationId: O,
    employeeId,
    status,
    startDate: start,
    endDate: addDays(start, 90),
    extendedEndDate,
    durationDays: 90,
    reviewerEmployeeId: "e-lena",
    reviews,
    createdAt: at(-DAY),
  });
  d.probation = [
    probation("pr1", "e-aisha", "active", day(-3), [review("30-day", day(27)), review("60-day", day(57)), review("Final", day(80))]),
    probation(
      "pr2",
      "e-yuki",
      "extended",
      day(-100),
      [review("30-day", day(-70), { rating: 3, recommendation: "Extend" }), review("60-day", day(-40)), review("Final", day(-17))],
      day(20),
    ),
    probation("pr3", "e-arjun", "confirmed", day(-120), [review("Final", day(-37), { rating: 5, recommendation: "Confirm" })]),
    probation("pr4", "e-kenji", "terminated", day(-200), [review("Final", day(-117), { rating: 1, recommendation: "Do not confirm" })]),
  ];

  const task = (title: string, category: string, status = "pending", assigneeUserId: string | null = null): LifecycleTask => ({
    id: id("oft"),
    title,
    category,
    status,
    completedAt: status === "completed" ? at(-2 * DAY) : null,
    assigneeUserId,
  });
  const exitCase = (x: Record<string, unknown> & { id: string; employeeId: string; status: string }, tasks: LifecycleTask[]) =>
    ({
      organisationId: O,
      type: "resignation",
      reason: null,
      lastWorkingDate: day(25),
      resignationDate: day(-5),
      noticePeriodDays: 30,
      noticeWaived: false,
      noticeBuyout: null,
      knowledgeTransferToId: null,
      knowledgeTransferNotes: null,
      knowledgeTransferAt: null,
      exitInterview: null,
      exitInterviewAt: null,
      exitInterviewCompletedAt: null,
      exitInterviewNotes: null,
      settlementNotes: null,
      settlement: null,
      exitDocuments: [],
      createdAt: at(-5 * DAY),
      updatedAt: at(-2 * DAY),
      completedAt: null,
      ...x,
      tasks,
    }) as LifecycleRecord;
  d.offboarding = [
    exitCase({ id: "off1", employeeId: "e-nina", status: "in_progress", reason: "Moving abroad" }, [
      task("Manager approval", "approvals", "completed"),
      task("Return laptop and charger", "assets"),
      task("Revoke email and single sign-on", "access"),
      task("Hold the exit interview", "exit_interview"),
    ]),
    exitCase(
      {
        id: "off2",
        employeeId: "e-owen",
        status: "completed",
        type: "contract_end",
        lastWorkingDate: day(-90),
        resignationDate: null,
        createdAt: at(-120 * DAY),
        completedAt: at(-90 * DAY),
        exitInterview: { rating: 4, reasonCategory: "career_growth", feedback: "Good team.", rehireEligible: true },
        exitInterviewCompletedAt: at(-92 * DAY),
        exitDocuments: [{ type: "relieving_letter", status: "issued", issuedAt: at(-90 * DAY) }],
      },
      [task("Manager approval", "approvals", "completed"), task("Return laptop and charger", "assets", "completed")],
    ),
    exitCase({ id: "off3", employeeId: "e-jonas", status: "cancelled", type: "termination", createdAt: at(-30 * DAY) }, [
      task("Manager approval", "approvals"),
    ]),
    // Terminated, then the case was cancelled: the record may be reactivated.
    exitCase({ id: "off4", employeeId: "e-petra", status: "cancelled", type: "termination", createdAt: at(-20 * DAY) }, [
      task("Manager approval", "approvals"),
    ]),
  ];

  const alumni = (x: Partial<AlumniRecord> & Pick<AlumniRecord, "id" | "employeeId" | "employee" | "status" | "eligibleForRehire">): AlumniRecord => ({
    organisationId: O,
    exitType: "resignation",
    exitDate: day(-200),
    designationName: "Software Engineer",
    departmentName: "Engineering",
    tenureDays: 700,
    notes: null,
    createdAt: at(-200 * DAY),
    ...x,
  });
  d.alumni = [
    alumni({
      id: "al1",
      employeeId: "e-owen",
      employee: { firstName: "Owen", lastName: "Reyes", workEmail: "owen.reyes@corvanta.test", personalEmail: "owen.r@mail.test", employeeNumber: "0990" },
      exitType: "contract_end",
      exitDate: day(-90),
      tenureDays: 400,
      eligibleForRehire: true,
      status: "active",
    }),
    alumni({
      id: "al2",
      employeeId: "e-gone-pia",
      employee: { firstName: "Pia", lastName: "Lorenz", workEmail: "pia.lorenz@corvanta.test", personalEmail: null, employeeNumber: "0870" },
      exitType: "termination",
      departmentName: "Operations",
      designationName: "Operations Lead",
      tenureDays: 1200,
      eligibleForRehire: false,
      status: "active",
      notes: "Left during the restructuring.",
    }),
    alumni({
      id: "al3",
      employeeId: "e-gone-ben",
      employee: { firstName: "Ben", lastName: "Okafor", workEmail: "ben.okafor@corvanta.test", personalEmail: "ben@mail.test", employeeNumber: "0720" },
      exitDate: day(-500),
      tenureDays: 20,
      eligibleForRehire: true,
      status: "rehired",
    }),
    alumni({
      id: "al4",
      employeeId: "e-gone-ida",
      employee: { firstName: "Ida", lastName: "Moreau", workEmail: null, personalEmail: "ida.moreau@mail.test", employeeNumber: null },
      exitType: null,
      exitDate: day(-900),
      tenureDays: null,
      designationName: null,
      departmentName: "Design",
      eligibleForRehire: false,
      status: "archived",
    }),
  ];
}
