// Inviting an employee: creates the login (or re-enables the record's own one) with a temporary
// password that must be changed at the first sign-in, makes it a member under the chosen role or
// the organisation's default one, links the record, and mails the sign-in e-mail and password.
import type { Ctx } from "../context.ts";
import { newUser, temporaryPassword } from "../invitations.ts";
import { syncOrg } from "../org-access.ts";
import { sendMail } from "../outbox.ts";
import { findUserByEmail, hashSecret, membershipOf, newId, now, type Membership, type Role, type User } from "../store.ts";
import { hrCaller, reaches, refuse, type HrCaller } from "./access.ts";
import { employeeEvent } from "./events.ts";
import { effectiveStatus, type Employee } from "./records.ts";
import { hrData } from "./store.ts";

const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

/** The role a member gets when the invitation names none: the organisation's default one. */
export const defaultRole = (ctx: Ctx, orgId: string): Role | undefined =>
  [...ctx.store.roles.values()].find((r) => r.organisationId === orgId && r.isDefault && !r.isSuperAdmin);

export function register(ctx: Ctx): void {
  ctx.router.post("/hrms/employees/:id/invite", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.employee.edit");
    if (!c) return;
    const d = hrData(ctx);
    const e = d.employees.find((x) => x.id === req.params.id && x.organisationId === c.orgId);
    if (!e) return res.error(404, "Employee not found", "NOT_FOUND");
    if (!reaches(d, c, e)) return refuse(res);
    if (e.status !== "active" || effectiveStatus(d, e) !== "active") return res.error(409, "Only active employees can be invited", "CONFLICT");
    const b = req.body ?? {};
    const email = (typeof b.email === "string" && b.email.trim()) || e.workEmail || e.personalEmail || "";
    if (!email) return res.error(400, ["email should not be empty"], "VALIDATION_FAILED");
    if (!EMAIL.test(email)) return res.error(400, ["email must be an email"], "VALIDATION_FAILED");

    let role: Role | undefined;
    if (b.roleId !== undefined && b.roleId !== null && b.roleId !== "") {
      role = ctx.store.roles.get(String(b.roleId));
      if (!role || role.organisationId !== c.orgId) return res.error(400, ["Role not found"], "VALIDATION_FAILED");
      // Only a super administrator hands out a super administrator's role, as in member administration.
      if (role.isSuperAdmin && !c.role?.isSuperAdmin) return refuse(res);
    } else {
      role = defaultRole(ctx, c.orgId);
      if (!role) return res.error(400, ["The organisation has no default role; choose one"], "VALIDATION_FAILED");
    }

    const done = inviteEmployee(ctx, c, e, email, role);
    if ("error" in done) return res.error(409, done.error, done.code);
    const { user, m } = done;
    employeeEvent(ctx, { type: "employee.invited", orgId: c.orgId, employee: e, actorId: c.user.id });
    res.json({ invited: true, email, userId: user.id, membershipId: m.id, employeeId: e.id });
  });
}

export type Invited = { user: User; m: Membership } | { error: string; code: string };

/**
 * Creates or re-enables the record's login under `role`, makes it a member, links the record and mails
 * the sign-in; the quick import invites through it as well.
 */
export function inviteEmployee(ctx: Ctx, c: HrCaller, e: Employee, email: string, role: Role): Invited {
  const d = hrData(ctx);
  const linked = e.userId ? ctx.store.users.get(e.userId) : undefined;
  const byEmail = findUserByEmail(ctx.store, email);
  if (linked && byEmail && byEmail.id !== linked.id) return { error: "This email belongs to another login", code: "EMAIL_IN_USE" };
  let user = linked ?? byEmail;
  if (user && d.employees.some((x) => x.organisationId === c.orgId && x.userId === user!.id && x.id !== e.id))
    return { error: "This login already belongs to another employee", code: "CONFLICT" };

  // A login whose owner has set a password keeps it; a new, disabled or never-used one gets a
  // temporary password to change.
  let password: string | null = null;
  if (!user) {
    password = temporaryPassword();
    user = newUser(email, e.firstName, e.lastName, password, !!role.mfaRequired);
    user.avatarFileId = e.avatarFileId;
    ctx.store.users.set(user.id, user);
  } else if (!user.active || user.mustChangePassword) {
    password = temporaryPassword();
    user.passwordHash = hashSecret(password);
    user.mustChangePassword = true;
    user.active = true;
  }
  let m = membershipOf(ctx.store, c.orgId, user.id);
  if (!m) {
    m = { id: newId(), organisationId: c.orgId, userId: user.id, roleId: role.id, createdAt: now() };
    ctx.store.memberships.set(m.id, m);
    // The organisation's member lists are stale as well.
    syncOrg(ctx, c.orgId, "organisation.member_added", m.id);
  }
  e.userId = user.id;
  e.membershipId = m.id;
  e.workEmail ??= email;
  e.updatedAt = now();

  const org = ctx.store.organisations.get(c.orgId);
  const cc = e.personalEmail && e.personalEmail.toLowerCase() !== email.toLowerCase() ? [e.personalEmail] : [];
  // The sign-in mail, and a copy to the personal address on file.
  const text = password
    ? `Hello ${e.firstName},\n\nYour login to ${org?.name ?? "Corvanta"} has been created.\nSign-in email: ${user.email}\nTemporary password: ${password}\n\nYou will be asked to set a new password when you first sign in.`
    : `Hello ${e.firstName},\n\nYour employee record in ${org?.name ?? "Corvanta"} is now linked to your login ${user.email}. Sign in with your existing password.`;
  for (const to of [email, ...cc])
    sendMail(ctx, {
      to,
      subject: `Your ${org?.name ?? "Corvanta"} sign-in`,
      text,
      kind: "employee-invitation",
      organisationId: c.orgId,
      ...(password ? { temporaryPassword: password } : {}),
    });
  return { user, m };
}
