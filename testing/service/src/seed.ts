// Seed data: two organisations, members in several roles, a workspace with channels, a few
// notifications, and sign-ins covering every path of the sign-in screen. Ids are fixed so tests
// and links can name them.
import { hashSecret, now, type DataScope, type Role, type Store, type User } from "./store.ts";

export const SEED_PASSWORD = "Corvanta-Demo-2024";
/** Fixed TOTP secret of the seeded MFA user (base32), so tests can compute codes. */
export const SEED_MFA_SECRET = "JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP";
export const SEED_RECOVERY_CODES = ["AAAA-BBBB-CCCC", "DDDD-EEEE-FFFF", "GGGG-HHHH-JJJJ"];

const id = (kind: number, n: number) => `${kind.toString(16).padStart(8, "0")}-0000-4000-8000-${n.toString().padStart(12, "0")}`;

export const IDS = {
  orgMain: id(0xa1, 1),
  orgSecond: id(0xa1, 2),
  orgOther: id(0xa1, 3),
  workspaceMain: id(0xb1, 1),
  workspaceSecond: id(0xb1, 2),
  channelGeneral: id(0xc1, 1),
  channelRandom: id(0xc1, 2),
  channelEngineering: id(0xc1, 3),
  channelDm: id(0xc1, 4),
  users: {
    admin: id(0xd1, 1),
    mfa: id(0xd1, 2),
    enroll: id(0xd1, 3),
    temp: id(0xd1, 4),
    hr: id(0xd1, 5),
    member: id(0xd1, 6),
    recruiter: id(0xd1, 7),
    guest: id(0xd1, 8),
    noorg: id(0xd1, 9),
    outsider: id(0xd1, 10),
    external: id(0xd1, 11),
    // HR roles: an assistant without payroll, a line manager and a self-service employee.
    hrAssistant: id(0xd1, 12),
    lineManager: id(0xd1, 13),
    staff: id(0xd1, 14),
  },
};

export interface SeedInfo {
  password: string;
  mfaSecret: string;
  recoveryCodes: string[];
  ids: typeof IDS;
  users: Record<keyof typeof IDS.users, string>;
  invitationToken: string;
}

const EMAIL: Record<keyof typeof IDS.users, string> = {
  admin: "ada@corvanta.test",
  mfa: "mira@corvanta.test",
  enroll: "enzo@corvanta.test",
  temp: "tara@corvanta.test",
  hr: "hana@corvanta.test",
  member: "milo@corvanta.test",
  recruiter: "rhea@corvanta.test",
  guest: "gus@corvanta.test",
  noorg: "nora@corvanta.test",
  outsider: "otto@corvanta.test",
  external: "eli@corvanta.test",
  hrAssistant: "greta@corvanta.test",
  lineManager: "lena@corvanta.test",
  staff: "sam@corvanta.test",
};

const NAMES: Record<keyof typeof IDS.users, [string, string]> = {
  admin: ["Ada", "Lindqvist"],
  mfa: ["Mira", "Okafor"],
  enroll: ["Enzo", "Marchetti"],
  temp: ["Tara", "Byrne"],
  hr: ["Hana", "Sato"],
  member: ["Milo", "Fischer"],
  recruiter: ["Rhea", "Das"],
  guest: ["Gus", "Porter"],
  noorg: ["Nora", "Quinn"],
  outsider: ["Otto", "Kranz"],
  external: ["Eli", "Novak"],
  hrAssistant: ["Greta", "Lund"],
  lineManager: ["Lena", "Vogel"],
  staff: ["Sam", "Ortiz"],
};

export function seed(s: Store): SeedInfo {
  const created = now();
  const pw = hashSecret(SEED_PASSWORD);
  for (const key of Object.keys(IDS.users) as Array<keyof typeof IDS.users>) {
    const [firstName, lastName] = NAMES[key];
    const u: User = {
      id: IDS.users[key],
      email: EMAIL[key],
      passwordHash: pw,
      firstName,
      lastName,
      avatarFileId: null,
      mustChangePassword: key === "temp",
      mfaEnabled: key === "mfa",
      mfaSecret: key === "mfa" ? SEED_MFA_SECRET : null,
      pendingMfaSecret: null,
      mfaEnrollRequired: key === "enroll",
      recoveryCodeHashes: key === "mfa" ? SEED_RECOVERY_CODES.map(hashSecret) : [],
      active: true,
      isPlatformAdmin: key === "admin",
      preferences: {},
      createdAt: created,
    };
    s.users.set(u.id, u);
  }

  const org = (oid: string, name: string, slug: string, timezone: string | null, platform = false) =>
    s.organisations.set(oid, {
      id: oid,
      name,
      slug,
      companyName: name,
      cin: null,
      gstin: null,
      address: null,
      timezone,
      logoFileId: null,
      ownerId: oid === IDS.orgOther ? IDS.users.outsider : IDS.users.admin,
      isPlatformOrganisation: platform,
      aiPolicy: null,
      emailProvider: { host: "smtp.example.com", port: 587, secure: false, from: "noreply@example.com", enabled: true, user: "mailer" },
      createdAt: created,
    });
  org(IDS.orgMain, "Vorlumex Demo", "vorlumex-demo", "Europe/Berlin", true);
  org(IDS.orgSecond, "Northwind Labs", "northwind-labs", "America/New_York");
  org(IDS.orgOther, "Elsewhere Inc", "elsewhere-inc", "UTC");

  let roleN = 0;
  const role = (orgId: string, name: string, roleCategory: string, permissions: string[], dataScopes: DataScope[] = [], isSuperAdmin = false): Role => {
    const r: Role = {
      id: id(0xe1, ++roleN),
      organisationId: orgId,
      name,
      description: `${name} role`,
      roleCategory,
      permissions,
      dataScopes,
      isSuperAdmin,
      isSystem: name === "Owner",
      isDefault: name === "Member",
      mfaRequired: false,
    };
    s.roles.set(r.id, r);
    return r;
  };
  const main = {
    owner: role(IDS.orgMain, "Owner", "administrative", ["*"], [{ module: "*", scope: "organisation" }], true),
    hr: role(
      IDS.orgMain,
      "HR Manager",
      "managerial",
      ["hrms.*", "dashboard.*", "collaboration.access", "collaboration.channel.view", "collaboration.message.*"],
      [{ module: "hrms", scope: "organisation" }],
    ),
    // Members see the mail administration figures, not its deliveries or audit log.
    member: role(
      IDS.orgMain,
      "Member",
      "managerial",
      ["dashboard.view", "collaboration.*", "office.*", "email.admin.view"],
      [{ module: "collaboration", scope: "own" }],
    ),
    recruiter: role(IDS.orgMain, "Recruiter", "managerial", [
      "dashboard.view",
      "interview.*",
      "collaboration.access",
      "collaboration.channel.view",
      "collaboration.message.*",
    ]),
    guest: role(IDS.orgMain, "Guest", "guest", ["collaboration.access", "collaboration.channel.view", "collaboration.message.view"]),
    // An outside collaborator whose home is the widget grid.
    external: role(IDS.orgMain, "External", "external", [
      "dashboard.view",
      "dashboard.widget.view",
      "collaboration.access",
      "collaboration.channel.view",
      "collaboration.message.view",
      "collaboration.meeting.view",
      "collaboration.project.view",
    ]),
  };
  const second = {
    owner: role(IDS.orgSecond, "Owner", "administrative", ["*"], [], true),
    member: role(IDS.orgSecond, "Member", "managerial", ["dashboard.view", "collaboration.*"]),
  };
  const other = role(IDS.orgOther, "Owner", "administrative", ["*"], [], true);
  // HR roles, held only by the users added for HR so the earlier users keep theirs.
  const everyday = ["dashboard.view", "collaboration.access", "collaboration.channel.view", "collaboration.message.*"];
  // Every employee answers surveys and polls and reads announcements on My Engagement.
  const selfService = [
    "hrms.access",
    "hrms.attendance.checkin",
    "hrms.attendance.checkout",
    "hrms.leave.apply",
    "hrms.policy.view",
    "hrms.relations.file",
    "hrms.engagement.view",
  ];
  const hrRoles = {
    assistant: role(
      IDS.orgMain,
      "HR Assistant",
      "managerial",
      [
        ...everyday,
        ...selfService,
        "hrms.employee.view",
        "hrms.employee.create",
        "hrms.employee.edit",
        "hrms.department.*",
        "hrms.designation.*",
        "hrms.attendance.view",
        "hrms.leave.view",
        "hrms.onboarding.view",
        "hrms.offboarding.view",
        "hrms.document.view",
      ],
      [{ module: "hrms", scope: "organisation" }],
    ),
    lineManager: role(
      IDS.orgMain,
      "Line Manager",
      "managerial",
      [
        ...everyday,
        ...selfService,
        "hrms.employee.view",
        "hrms.attendance.view",
        "hrms.attendance.approve",
        "hrms.leave.view",
        "hrms.leave.approve",
        "hrms.leave.reject",
        // Line managers decide the requests of their reports from the approvals inbox.
        "hrms.approval.view",
        "hrms.requisition.view",
        // The manager's step of their reports' expense claims.
        "hrms.expense.approve",
        // Reviews they write, their team's feedback and the 1:1s they hold.
        "hrms.performance.view",
        "hrms.feedback.view",
        "hrms.oneonone.view",
        "hrms.oneonone.manage",
      ],
      [{ module: "hrms", scope: "team" }],
    ),
    staff: role(IDS.orgMain, "Employee", "managerial", [...everyday, ...selfService], [{ module: "hrms", scope: "own" }]),
  };

  let memberN = 0;
  const member = (orgId: string, userId: string, roleId: string) => {
    const m = { id: id(0xf1, ++memberN), organisationId: orgId, userId, roleId, createdAt: created };
    s.memberships.set(m.id, m);
  };
  const U = IDS.users;
  member(IDS.orgMain, U.admin, main.owner.id);
  member(IDS.orgMain, U.mfa, main.member.id);
  member(IDS.orgMain, U.enroll, main.member.id);
  member(IDS.orgMain, U.temp, main.member.id);
  member(IDS.orgMain, U.hr, main.hr.id);
  member(IDS.orgMain, U.member, main.member.id);
  member(IDS.orgMain, U.recruiter, main.recruiter.id);
  member(IDS.orgMain, U.guest, main.guest.id);
  member(IDS.orgMain, U.external, main.external.id);
  member(IDS.orgSecond, U.admin, second.owner.id);
  member(IDS.orgSecond, U.member, second.member.id);
  member(IDS.orgOther, U.outsider, other.id);
  member(IDS.orgMain, U.hrAssistant, hrRoles.assistant.id);
  member(IDS.orgMain, U.lineManager, hrRoles.lineManager.id);
  member(IDS.orgMain, U.staff, hrRoles.staff.id);

  s.workspaces.set(IDS.workspaceMain, { id: IDS.workspaceMain, organisationId: IDS.orgMain, name: "Headquarters", createdAt: created });
  s.workspaces.set(IDS.workspaceSecond, { id: IDS.workspaceSecond, organisationId: IDS.orgSecond, name: "Northwind", createdAt: created });

  const everyone = [U.admin, U.mfa, U.enroll, U.temp, U.hr, U.member, U.recruiter, U.guest, U.external];
  const channel = (cid: string, name: string, type: "public" | "private" | "direct", memberIds: string[]) =>
    s.channels.set(cid, { id: cid, organisationId: IDS.orgMain, workspaceId: IDS.workspaceMain, name, type, memberIds, createdAt: created });
  channel(IDS.channelGeneral, "general", "public", everyone);
  channel(IDS.channelRandom, "random", "public", everyone);
  channel(IDS.channelEngineering, "engineering", "private", [U.admin, U.member, U.mfa]);
  channel(IDS.channelDm, "", "direct", [U.admin, U.member]);

  let noteN = 0;
  // A mention is made in a message, and the service files it as one: the inbox's "Messages" chip counts it.
  const note = (userId: string, type: string, title: string, body: string, actorId: string | null) => {
    const n = { id: id(0x9a, ++noteN), userId, organisationId: IDS.orgMain, type, title, body, link: null, actorId, read: false, createdAt: created };
    s.notifications.set(n.id, n);
  };
  note(U.admin, "message", "Milo mentioned you", "Can you look at the roadmap?", U.member);
  note(U.admin, "member", "New member", "Rhea joined Headquarters", null);
  note(U.member, "message", "Ada mentioned you", "Welcome aboard!", U.admin);
  // The member's inbox has one of every chip's kind (from Ada, linking to their places).
  const typed = (type: string, title: string, body: string, link: string | null, minutesAgo: number) => {
    const n = {
      id: id(0x9a, ++noteN),
      userId: U.member,
      organisationId: IDS.orgMain,
      type,
      title,
      body,
      link,
      actorId: U.admin,
      resourceId: null,
      read: false,
      createdAt: new Date(Date.now() - minutesAgo * 60_000).toISOString(),
    };
    s.notifications.set(n.id, n);
  };
  typed("message", "New message", `Ada wrote in channel ${IDS.channelGeneral}`, `/organisations/${IDS.orgMain}/channels/${IDS.channelGeneral}`, 5);
  typed("direct-message", "Direct message", "Are you free later?", `/organisations/${IDS.orgMain}/channels/${IDS.channelDm}`, 30);
  typed("task", "Task assigned", "Prepare the demo", null, 120);
  typed("meeting", "Meeting invitation", "Team standup", null, 180);
  typed("approval", "Approval needed", "Budget request", null, 240);

  const invitationToken = "invite-northwind-0001";
  s.invitations.set(invitationToken, {
    id: id(0x1a, 1),
    token: invitationToken,
    organisationId: IDS.orgSecond,
    roleId: second.member.id,
    email: null,
    status: "pending",
    expiresAt: new Date(Date.now() + 30 * 86_400_000).toISOString(),
    userId: null,
    membershipId: null,
    createdUser: false,
    invitedBy: IDS.users.admin,
    createdAt: created,
  });

  // A pending invitation of the main organisation, sent before the test began (no account yet).
  s.invitations.set("invite-vorlumex-0001", {
    id: id(0x1a, 2),
    token: "invite-vorlumex-0001",
    organisationId: IDS.orgMain,
    roleId: main.member.id,
    email: "new@corvanta.test",
    status: "pending",
    expiresAt: new Date(Date.now() + 7 * 86_400_000).toISOString(),
    userId: null,
    membershipId: null,
    createdUser: false,
    invitedBy: U.admin,
    createdAt: created,
  });

  return { password: SEED_PASSWORD, mfaSecret: SEED_MFA_SECRET, recoveryCodes: [...SEED_RECOVERY_CODES], ids: IDS, users: { ...EMAIL }, invitationToken };
}
