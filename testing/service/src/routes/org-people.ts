// The organisation's people: roles (for the selectors), members (list, role change, removal),
// invitations with account creation (list, resend, revoke), and the credential actions an
// administrator takes for a member (two-factor reset, change of sign-in address).
import type { Ctx, Reply, Request } from "../context.ts";
import { findUserByEmail, hashSecret, membershipOf, newId, now, type Invitation, type Membership, type Organisation, type Role, type User } from "../store.ts";
import { adminAction, auditOrg, orgMember, orgRight, syncOrg, type OrgCaller } from "../org-access.ts";
import { invitationExpiry, invitationStatus, invitationView, newUser, temporaryPassword } from "../invitations.ts";
import { sendMail } from "../outbox.ts";
import { enrolHoldersOf } from "../org-policies.ts";

const USERS = ["admin.user.manage"];
// The invitations card sits in the organisation section, which settings holders open as well.
const READ_INVITATIONS = ["admin.user.manage", "admin.organization.settings"];
/** Roles an administrator assigns to an existing member. */
const MANAGED = ["administrative", "managerial"];
/** Roles a member invitation may carry (candidates and employees come through their own workflows). */
const INVITABLE = ["administrative", "managerial", "member", "external", "guest"];
/** Roles an external invitation may carry. */
const EXTERNAL = ["external", "guest"];
const EMAIL_RE = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const { store, sessions } = ctx;

  const roleOf = (m: Membership) => store.roles.get(m.roleId);
  const isSuper = (orgId: string, userId: string) => {
    const m = membershipOf(store, orgId, userId);
    return !!(m && roleOf(m)?.isSuperAdmin);
  };
  const memberView = (m: Membership) => {
    const role = roleOf(m);
    const u = store.users.get(m.userId);
    return {
      id: m.id,
      userId: m.userId,
      createdAt: m.createdAt,
      role: role ? { id: role.id, name: role.name, description: role.description, roleCategory: role.roleCategory } : null,
      user: u ? { id: u.id, email: u.email, firstName: u.firstName, lastName: u.lastName, avatarFileId: u.avatarFileId } : null,
    };
  };
  const membership = (org: Organisation, id: string | undefined, res: Reply): Membership | undefined => {
    const m = store.memberships.get(id ?? "");
    if (!m || m.organisationId !== org.id) return void res.error(404, "Member not found", "NOT_FOUND");
    return m;
  };
  const roleIn = (org: Organisation, id: unknown): Role | undefined => {
    const role = typeof id === "string" ? store.roles.get(id) : undefined;
    return role && role.organisationId === org.id ? role : undefined;
  };
  // Only a super administrator hands out a super-administrator role (anyone else would be raising
  // their own rights through the invitee).
  const mayAssign = (ok: OrgCaller, role: Role) => !role.isSuperAdmin || isSuper(ok.org.id, ok.user.id);

  // Every account whose credentials an administrator may reissue: the sign-in address belongs to the
  // account, so someone who owns or super-administers any organisation (or the platform) is handled
  // only by a super administrator.
  const mayReissue = (ok: OrgCaller, target: User) => {
    if (isSuper(ok.org.id, ok.user.id)) return true;
    if (target.isPlatformAdmin) return false;
    for (const m of store.memberships.values()) {
      if (m.userId !== target.id) continue;
      if (roleOf(m)?.isSuperAdmin || store.organisations.get(m.organisationId)?.ownerId === target.id) return false;
    }
    return true;
  };
  /** The member named by the path's user id, when the caller may reissue their credentials. */
  const reissuable = (req: Request, res: Reply): { ok: OrgCaller; target: User } | undefined => {
    const ok = orgRight(ctx, req, res, USERS);
    if (!ok) return undefined;
    const target = store.users.get(req.params.userId ?? "");
    if (!target || !membershipOf(store, ok.org.id, target.id)) return void res.error(404, "Member not found", "NOT_FOUND");
    if (!mayReissue(ok, target))
      return void res.error(403, "Insufficient permissions: only a super administrator can reissue an administrator's credentials", "FORBIDDEN");
    return { ok, target };
  };
  // Every enrolment and sign-in ends: the member enrols an authenticator at the next sign-in.
  const resetMfa = (u: User) => {
    u.mfaEnabled = false;
    u.mfaSecret = null;
    u.pendingMfaSecret = null;
    u.recoveryCodeHashes = [];
    u.mfaEnrollRequired = true;
    sessions.revokeOthers(u.id, undefined);
  };

  r.get("/organisations/:id/roles", (req, res) => {
    const ok = orgMember(ctx, req, res);
    if (!ok) return;
    res.json([...store.roles.values()].filter((x) => x.organisationId === ok.org.id).map(roleView));
  });

  r.get("/organisations/:id/members", (req, res) => {
    const ok = orgMember(ctx, req, res);
    if (ok) res.json([...store.memberships.values()].filter((m) => m.organisationId === ok.org.id).map(memberView));
  });

  // Body: {roleId}, an administrative or managerial role (or the member's current one). Answers the member.
  r.patch("/organisations/:id/members/:membershipId/role", (req, res) => {
    const ok = orgRight(ctx, req, res, USERS);
    if (!ok) return;
    const m = membership(ok.org, req.params.membershipId, res);
    if (!m) return;
    const role = roleIn(ok.org, req.body?.roleId);
    if (!role) return res.error(400, ["roleId must name a role of this organisation"], "VALIDATION_FAILED");
    if (role.id === m.roleId) return res.json(memberView(m));
    if (!MANAGED.includes(role.roleCategory)) return res.error(400, ["roleId must name an administrative or managerial role"], "VALIDATION_FAILED");
    if (m.userId === ok.org.ownerId) return res.error(409, "The organisation owner's role cannot be changed", "OWNER_ROLE");
    if (!mayAssign(ok, role)) return res.error(403, "Insufficient permissions: only a super administrator can assign this role", "FORBIDDEN");
    m.roleId = role.id;
    enrolHoldersOf(ctx, role.id);
    auditOrg(ctx, ok.org.id, ok.user.id, "organisation.member_role_changed", role.name, { type: "membership", id: m.id }, { roleId: role.id });
    adminAction(ctx, req, ok, "member.role_changed", { type: "membership", id: m.id }, { userId: m.userId, roleId: role.id });
    syncOrg(ctx, ok.org.id, "organisation.member_updated", m.id);
    res.json(memberView(m));
  });

  // The owner stays (409). Answers {ok: true}; the member's pending invitations here are revoked.
  r.delete("/organisations/:id/members/:membershipId", (req, res) => {
    const ok = orgRight(ctx, req, res, USERS);
    if (!ok) return;
    const m = membership(ok.org, req.params.membershipId, res);
    if (!m) return;
    if (m.userId === ok.org.ownerId) return res.error(409, "The organisation owner cannot be removed", "OWNER_MEMBER");
    store.memberships.delete(m.id);
    for (const inv of store.invitations.values())
      if (inv.organisationId === ok.org.id && inv.userId === m.userId && inv.status === "pending") inv.status = "revoked";
    auditOrg(ctx, ok.org.id, ok.user.id, "organisation.member_removed", store.users.get(m.userId)?.email ?? "", { type: "membership", id: m.id });
    adminAction(ctx, req, ok, "member.removed", { type: "membership", id: m.id }, { userId: m.userId });
    syncOrg(ctx, ok.org.id, "organisation.member_removed", m.id);
    res.json({ ok: true });
  });

  // Body: {email, roleId, firstName?, lastName?}. A new address gets an account with a temporary
  // password it must change at the first sign-in, which accepts the invitation; an existing account
  // is added as it is. Either way the membership is made now and the mail goes to the outbox.
  // Answers 201 {invitation, member, userCreated}; 409 when the address is already a member.
  r.post("/organisations/:id/members/invite", (req, res) => {
    const ok = orgRight(ctx, req, res, USERS);
    if (!ok) return;
    const b = req.body && typeof req.body === "object" ? req.body : {};
    const text = (v: unknown) => (typeof v === "string" ? v.trim() : "");
    const email = text(b.email);
    const problems: string[] = [];
    if (!email) problems.push("email should not be empty");
    else if (!EMAIL_RE.test(email)) problems.push("email must be an email");
    const role = roleIn(ok.org, b.roleId);
    if (!role) problems.push("roleId must name a role of this organisation");
    else if (!INVITABLE.includes(role.roleCategory)) problems.push("roleId must name an administrative, managerial, member, external or guest role");
    if (problems.length) return res.error(400, problems, "VALIDATION_FAILED");
    if (!mayAssign(ok, role!)) return res.error(403, "Insufficient permissions: only a super administrator can assign this role", "FORBIDDEN");
    let user = findUserByEmail(store, email);
    if (user && membershipOf(store, ok.org.id, user.id)) return res.error(409, "This user is already a member of the organisation", "MEMBER_EXISTS");
    const password = user ? undefined : temporaryPassword();
    if (!user) {
      user = newUser(email, text(b.firstName), text(b.lastName), password!, !!role!.mfaRequired);
      store.users.set(user.id, user);
    }
    const m: Membership = { id: newId(), organisationId: ok.org.id, userId: user.id, roleId: role!.id, createdAt: now() };
    store.memberships.set(m.id, m);
    const inv: Invitation = {
      id: newId(),
      token: temporaryPassword() + temporaryPassword(),
      organisationId: ok.org.id,
      roleId: role!.id,
      email: user.email,
      status: "pending",
      expiresAt: invitationExpiry(),
      userId: user.id,
      membershipId: m.id,
      createdUser: !!password,
      invitedBy: ok.user.id,
      createdAt: now(),
    };
    store.invitations.set(inv.token, inv);
    mailInvitation(ok.org, inv, password);
    auditOrg(ctx, ok.org.id, ok.user.id, "organisation.member_invited", user.email, { type: "invitation", id: inv.id }, { email: user.email });
    adminAction(ctx, req, ok, "invitation.created", { type: "invitation", id: inv.id }, { email: user.email, roleId: role!.id });
    syncOrg(ctx, ok.org.id, "organisation.member_invited", inv.id);
    res.json({ invitation: invitationView(ctx, inv), member: memberView(m), userCreated: !!password }, 201);
  });

  // Body: {email, roleId}, a role of the external or guest category. An invitation only: no account
  // or membership is made until the invitee accepts through the link (`acceptUrl`), which is mailed.
  // Answers 201 with the invitation; 409 when the address is a member or already invited.
  r.post("/organisations/:id/invitations", (req, res) => {
    const ok = orgRight(ctx, req, res, USERS);
    if (!ok) return;
    const b = req.body && typeof req.body === "object" ? req.body : {};
    const email = typeof b.email === "string" ? b.email.trim() : "";
    const problems: string[] = [];
    if (!email) problems.push("email should not be empty");
    else if (!EMAIL_RE.test(email)) problems.push("email must be an email");
    const role = roleIn(ok.org, b.roleId);
    if (!role) problems.push("roleId must name a role of this organisation");
    else if (!EXTERNAL.includes(role.roleCategory)) problems.push("roleId must name an external or guest role");
    if (problems.length) return res.error(400, problems, "VALIDATION_FAILED");
    const user = findUserByEmail(store, email);
    if (user && membershipOf(store, ok.org.id, user.id)) return res.error(409, "This user is already a member of the organisation", "MEMBER_EXISTS");
    const lower = email.toLowerCase();
    for (const i of store.invitations.values())
      if (i.organisationId === ok.org.id && i.email?.toLowerCase() === lower && invitationStatus(i) === "pending")
        return res.error(409, "This address already has a pending invitation", "INVITATION_EXISTS");
    const inv: Invitation = {
      id: newId(),
      token: temporaryPassword() + temporaryPassword(),
      organisationId: ok.org.id,
      roleId: role!.id,
      email,
      status: "pending",
      expiresAt: invitationExpiry(),
      userId: null,
      membershipId: null,
      createdUser: false,
      invitedBy: ok.user.id,
      createdAt: now(),
    };
    store.invitations.set(inv.token, inv);
    mailInvitation(ok.org, inv, undefined);
    auditOrg(ctx, ok.org.id, ok.user.id, "organisation.member_invited", email, { type: "invitation", id: inv.id }, { email, external: true });
    adminAction(ctx, req, ok, "invitation.created", { type: "invitation", id: inv.id }, { email, roleId: role!.id, external: true });
    syncOrg(ctx, ok.org.id, "organisation.member_invited", inv.id);
    res.json(invitationView(ctx, inv), 201);
  });

  const mailInvitation = (org: Organisation, inv: Invitation, password: string | undefined) => {
    // An invitation without an account (an external one) is taken up through its link.
    const signIn = !inv.userId
      ? `Accept the invitation: ${invitationView(ctx, inv).acceptUrl}`
      : password
        ? `Sign in with ${inv.email} and the temporary password ${password}. You will be asked to set a new password.`
        : `Sign in with ${inv.email} and your existing password.`;
    sendMail(ctx, {
      to: inv.email!,
      subject: `You're invited to ${org.name}`,
      text: `You have been invited to join ${org.name} on Corvanta.\n\n${signIn}\n\nThe invitation is open until ${inv.expiresAt}.`,
      kind: "invitation",
      organisationId: org.id,
      ...(password ? { temporaryPassword: password } : {}),
    });
  };

  /** The path's invitation of the organisation while it is pending (or expired), for a user manager. */
  const pendingInvitation = (req: Request, res: Reply, verb: string): { ok: OrgCaller; inv: Invitation } | undefined => {
    const ok = orgRight(ctx, req, res, USERS);
    if (!ok) return undefined;
    const inv = [...store.invitations.values()].find((i) => i.id === req.params.invitationId && i.organisationId === ok.org.id);
    if (!inv) return void res.error(404, "Invitation not found", "NOT_FOUND");
    if (inv.status !== "pending") return void res.error(409, `Only pending invitations can be ${verb} (this one is ${inv.status})`, "INVITATION_NOT_PENDING");
    return { ok, inv };
  };

  r.get("/organisations/:id/invitations", (req, res) => {
    const ok = orgRight(ctx, req, res, READ_INVITATIONS);
    if (!ok) return;
    const list = [...store.invitations.values()].filter((i) => i.organisationId === ok.org.id);
    res.json(list.sort((a, b) => b.createdAt.localeCompare(a.createdAt)).map((i) => invitationView(ctx, i)));
  });

  // A pending (or expired) invitation is mailed again and open for another week; an account the
  // invitation made gets a new temporary password (the first is not kept). Answers the invitation.
  r.post("/organisations/:id/invitations/:invitationId/resend", (req, res) => {
    const x = pendingInvitation(req, res, "resent");
    if (!x) return;
    const { ok, inv } = x;
    if (!inv.email) return res.error(409, "This invitation has no email address to send to", "INVITATION_NO_EMAIL");
    let password: string | undefined;
    const user = inv.userId ? store.users.get(inv.userId) : undefined;
    if (inv.createdUser && user?.mustChangePassword) {
      password = temporaryPassword();
      user.passwordHash = hashSecret(password);
    }
    inv.expiresAt = invitationExpiry();
    mailInvitation(ok.org, inv, password);
    adminAction(ctx, req, ok, "invitation.resent", { type: "invitation", id: inv.id }, { email: inv.email });
    syncOrg(ctx, ok.org.id, "organisation.invitation_updated", inv.id);
    res.json(invitationView(ctx, inv));
  });

  // A pending invitation is revoked (listed as "revoked"); the membership it made is taken back.
  r.delete("/organisations/:id/invitations/:invitationId", (req, res) => {
    const x = pendingInvitation(req, res, "revoked");
    if (!x) return;
    const { ok, inv } = x;
    inv.status = "revoked";
    if (inv.membershipId && store.memberships.get(inv.membershipId)?.userId !== ok.org.ownerId) store.memberships.delete(inv.membershipId);
    auditOrg(ctx, ok.org.id, ok.user.id, "organisation.invitation_revoked", inv.email ?? "", { type: "invitation", id: inv.id });
    adminAction(ctx, req, ok, "invitation.revoked", { type: "invitation", id: inv.id }, { email: inv.email });
    syncOrg(ctx, ok.org.id, "organisation.invitation_revoked", inv.id);
    res.json(invitationView(ctx, inv));
  });

  // Clears the member's authenticator and recovery codes and ends every session of theirs; they
  // enrol again at the next sign-in. Answers {ok: true}.
  r.post("/organisations/:id/members/:userId/mfa/reset", (req, res) => {
    const x = reissuable(req, res);
    if (!x) return;
    resetMfa(x.target);
    auditOrg(ctx, x.ok.org.id, x.ok.user.id, "user.mfa_reset", x.target.email, { type: "user", id: x.target.id });
    adminAction(ctx, req, x.ok, "member.mfa_reset", { type: "user", id: x.target.id });
    res.json({ ok: true });
  });

  // Body: {newEmail}. The account's sign-in address changes (in every organisation), its sessions
  // end, two-factor is reset and a temporary password goes to the new address. Answers {ok: true, email}.
  r.post("/organisations/:id/members/:userId/email", (req, res) => {
    const x = reissuable(req, res);
    if (!x) return;
    const email = typeof req.body?.newEmail === "string" ? req.body.newEmail.trim() : "";
    if (!EMAIL_RE.test(email)) return res.error(400, [email ? "newEmail must be an email" : "newEmail should not be empty"], "VALIDATION_FAILED");
    const holder = findUserByEmail(store, email);
    if (holder && holder.id !== x.target.id) return res.error(409, "Email already in use", "EMAIL_IN_USE");
    const was = x.target.email;
    const password = temporaryPassword();
    store.resetCodes.delete(was.toLowerCase());
    x.target.email = email;
    x.target.passwordHash = hashSecret(password);
    x.target.mustChangePassword = true;
    resetMfa(x.target);
    sendMail(ctx, {
      to: email,
      subject: "Your new sign-in details",
      text:
        `Your Corvanta sign-in email is now ${email}.\n\nSign in with the temporary password ${password}. ` +
        "You will be asked to set a new password and to set up two-factor authentication.",
      kind: "temporary-password",
      organisationId: x.ok.org.id,
      temporaryPassword: password,
    });
    auditOrg(ctx, x.ok.org.id, x.ok.user.id, "user.email_changed", email, { type: "user", id: x.target.id }, { from: was, to: email });
    adminAction(ctx, req, x.ok, "member.email_changed", { type: "user", id: x.target.id });
    syncOrg(ctx, x.ok.org.id, "user.updated", x.target.id);
    res.json({ ok: true, email });
  });
}

export function roleView(role: Role) {
  return {
    id: role.id,
    name: role.name,
    description: role.description,
    roleCategory: role.roleCategory,
    isDefault: !!role.isDefault,
    isSystem: !!role.isSystem,
    isSuperAdmin: role.isSuperAdmin,
    mfaRequired: !!role.mfaRequired,
    rolePermissions: role.permissions.map((permissionId) => ({ permissionId })),
    roleScopes: role.dataScopes.map(({ module, scope }) => ({ module, scope })),
  };
}
