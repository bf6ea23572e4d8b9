// /organisations: list, creation, profile, workspaces, member context, the organisation's mail
// server, deletion and invitation acceptance. Every organisation path requires membership of that
// organisation; changes require the rights the service asks for (403 otherwise). Members, roles and
// invitations are in org-people.ts, clients in org-clients.ts.
import type { Ctx } from "../context.ts";
import { membershipOf, newId, now, organisationsOf, type Organisation } from "../store.ts";
import { adminAction, orgMember, orgRight, syncOrg, auditOrg } from "../org-access.ts";
import { fullAiPolicy } from "../org-policies.ts";
import { invitationStatus } from "../invitations.ts";
import { outbox, sendMail } from "../outbox.ts";
import { tables as fileTables } from "./files.ts";

const SETTINGS = ["admin.organization.settings"];
const NEW_WORKSPACE = ["admin.organization.settings", "collaboration.workspace.manage", "collaboration.workspace.create"];
// The security and notification views read the mail server's state besides the settings.
const READ_MAIL_SERVER = ["admin.organization.settings", "admin.user.manage", "admin.role.manage"];
const PROFILE_TEXTS = ["companyName", "cin", "gstin", "address", "timezone"] as const;
const EMAIL_RE = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const { store } = ctx;

  r.get("/organisations", (req, res) => {
    const user = ctx.auth.require(req, res);
    if (user) res.json(organisationsOf(store, user.id).map(orgView));
  });

  r.post("/organisations", (req, res) => {
    const user = ctx.auth.require(req, res);
    if (!user) return;
    const name = typeof req.body?.name === "string" ? req.body.name.trim() : "";
    const slug = typeof req.body?.slug === "string" ? req.body.slug.trim() : "";
    const problems: string[] = [];
    if (!name) problems.push("name should not be empty");
    if (!slug) problems.push("slug should not be empty");
    else if (!/^[a-z0-9]+(-[a-z0-9]+)*$/.test(slug)) problems.push("slug must be a slug");
    if (problems.length) return res.error(400, problems, "VALIDATION_FAILED");
    if (slugTaken(ctx, slug)) return res.error(409, "Organisation with this slug already exists", "ORGANISATION_EXISTS");
    const org: Organisation = {
      id: newId(),
      name,
      slug,
      companyName: null,
      cin: null,
      gstin: null,
      address: null,
      timezone: null,
      logoFileId: null,
      ownerId: user.id,
      isPlatformOrganisation: false,
      aiPolicy: null,
      emailProvider: null,
      createdAt: now(),
    };
    store.organisations.set(org.id, org);
    const role = {
      id: newId(),
      organisationId: org.id,
      name: "Owner",
      description: "Owner of the organisation",
      roleCategory: "administrative",
      permissions: ["*"],
      dataScopes: [{ module: "*", scope: "organisation" }],
      isSuperAdmin: true,
      isSystem: true,
    };
    store.roles.set(role.id, role);
    const m = { id: newId(), organisationId: org.id, userId: user.id, roleId: role.id, createdAt: now() };
    store.memberships.set(m.id, m);
    res.json({ organisation: orgView(org) }, 201);
  });

  // Body: any of companyName, cin, gstin, address, timezone (text, or null/"" to clear) and
  // logoFileId (a file uploaded to this organisation, or null to remove). Answers the organisation.
  r.patch("/organisations/:id/profile", (req, res) => {
    const ok = orgRight(ctx, req, res, SETTINGS);
    if (!ok) return;
    const b = req.body && typeof req.body === "object" ? req.body : {};
    const problems: string[] = [];
    const next: Partial<Record<(typeof PROFILE_TEXTS)[number] | "logoFileId", string | null>> = {};
    for (const k of PROFILE_TEXTS) {
      if (b[k] === undefined) continue;
      if (b[k] !== null && typeof b[k] !== "string") problems.push(`${k} must be a string`);
      else next[k] = b[k]?.trim() || null;
    }
    if (next.timezone && !validZone(next.timezone)) problems.push("timezone must be a valid IANA time zone");
    if (b.logoFileId !== undefined) {
      const f = typeof b.logoFileId === "string" ? fileTables(ctx).files.get(b.logoFileId) : undefined;
      if (b.logoFileId === null) next.logoFileId = null;
      else if (!f || f.status !== "ready" || f.trashedAt || (f.organisationId !== ok.org.id && f.resourceId !== ok.org.id))
        problems.push("logoFileId must name a file uploaded to this organisation");
      else next.logoFileId = f.id;
    }
    if (problems.length) return res.error(400, problems, "VALIDATION_FAILED");
    Object.assign(ok.org, next);
    adminAction(ctx, req, ok, "organisation.profile_updated", { type: "organisation", id: ok.org.id }, { fields: Object.keys(next) });
    syncOrg(ctx, ok.org.id, "organisation.updated", ok.org.id);
    res.json(orgView(ok.org));
  });

  r.get("/organisations/:id/workspaces", (req, res) => {
    const ok = orgMember(ctx, req, res);
    if (ok) res.json([...store.workspaces.values()].filter((w) => w.organisationId === ok.org.id));
  });

  r.post("/organisations/:id/workspaces", (req, res) => {
    const ok = orgRight(ctx, req, res, NEW_WORKSPACE);
    if (!ok) return;
    const name = typeof req.body?.name === "string" ? req.body.name.trim() : "";
    if (!name) return res.error(400, ["name should not be empty"], "VALIDATION_FAILED");
    const w = { id: newId(), organisationId: ok.org.id, name, createdAt: now() };
    store.workspaces.set(w.id, w);
    adminAction(ctx, req, ok, "organisation.workspace_created", { type: "workspace", id: w.id }, { name });
    syncOrg(ctx, ok.org.id, "workspace.created", w.id);
    res.json(w, 201);
  });

  r.get("/organisations/:id/me/context", (req, res) => {
    const ok = orgMember(ctx, req, res);
    if (!ok) return;
    const m = membershipOf(store, ok.org.id, ok.user.id)!;
    const role = store.roles.get(m.roleId);
    res.json({
      id: ok.user.id,
      organisationId: ok.org.id,
      permissions: role?.permissions ?? [],
      dataScopes: role?.dataScopes ?? [],
      isSuperAdmin: role?.isSuperAdmin ?? false,
      roleName: role?.name ?? "",
      roleCategory: role?.roleCategory ?? "",
      // A member holds one role; tickets routed to it are theirs to work.
      roleIds: role ? [role.id] : [],
      ...(ok.org.aiPolicy ? { aiPolicy: fullAiPolicy(ok.org.aiPolicy) } : {}),
      isPlatformOrganisation: ok.org.isPlatformOrganisation,
    });
  });

  // The stored server without its password, or an empty answer when none is stored.
  r.get("/organisations/:id/email-provider", (req, res) => {
    const ok = orgRight(ctx, req, res, READ_MAIL_SERVER);
    if (!ok) return;
    if (!ok.org.emailProvider) return res.empty(200);
    res.json(mailServerView(ok.org.emailProvider));
  });

  // Body: {host, port, secure, from, enabled, user?, pass?}; a user or password left out (or empty)
  // keeps the stored one. Answers the stored server without its password.
  r.patch("/organisations/:id/email-provider", (req, res) => {
    const ok = orgRight(ctx, req, res, SETTINGS);
    if (!ok) return;
    const b = req.body ?? {};
    const problems: string[] = [];
    if (typeof b.host !== "string" || !b.host.trim()) problems.push("host should not be empty");
    if (typeof b.port !== "number" || !Number.isInteger(b.port) || b.port < 1 || b.port > 65535) problems.push("port must be a number");
    if (typeof b.from !== "string" || !b.from.trim()) problems.push("from should not be empty");
    if (problems.length) return res.error(400, problems, "VALIDATION_FAILED");
    const before = ok.org.emailProvider ?? {};
    const filled = (v: unknown) => typeof v === "string" && v !== "";
    ok.org.emailProvider = {
      host: b.host.trim(),
      port: b.port,
      secure: !!b.secure,
      from: b.from.trim(),
      enabled: b.enabled !== false,
      user: filled(b.user) ? b.user.trim() : (before.user ?? ""),
      pass: filled(b.pass) ? b.pass : (before.pass ?? ""),
    };
    auditOrg(ctx, ok.org.id, ok.user.id, "organisation.email_provider_updated", ok.org.name, { type: "organisation", id: ok.org.id });
    adminAction(
      ctx,
      req,
      ok,
      "email_provider.updated",
      { type: "organisation", id: ok.org.id },
      { host: ok.org.emailProvider.host, enabled: ok.org.emailProvider.enabled },
    );
    res.json(mailServerView(ok.org.emailProvider));
  });

  // Body: {to}. Sends a test mail through the stored server: {ok: true, to}, or 502 when the
  // server refuses it (POST /__control/outbox/mail-server {fails: true} makes it refuse).
  r.post("/organisations/:id/email-provider/test", (req, res) => {
    const ok = orgRight(ctx, req, res, SETTINGS);
    if (!ok) return;
    const to = typeof req.body?.to === "string" ? req.body.to.trim() : "";
    if (!EMAIL_RE.test(to)) return res.error(400, ["to must be an email"], "VALIDATION_FAILED");
    const server = ok.org.emailProvider;
    if (!server) return res.error(400, "No email provider is configured for this organisation", "EMAIL_PROVIDER_MISSING");
    if (server.enabled === false) return res.error(400, "The email provider is disabled", "EMAIL_PROVIDER_DISABLED");
    if (outbox(ctx).serverFails()) return res.error(502, "The test email could not be delivered", "EMAIL_TEST_FAILED");
    adminAction(ctx, req, ok, "email_provider.tested", { type: "organisation", id: ok.org.id }, { to });
    sendMail(ctx, {
      to,
      subject: `Test email from ${ok.org.name}`,
      text: `This is a test email from ${ok.org.name}, sent through ${String(server.host)}:${String(server.port)}.`,
      kind: "email-provider-test",
      organisationId: ok.org.id,
    });
    res.json({ ok: true, to });
  });

  // Body: {confirmName}, equal to the organisation's name byte for byte. Only the owner may delete.
  // Answers {ok: true, id}; the members' apps get an "organisation.deleted" sync first.
  r.delete("/organisations/:id", (req, res) => {
    const ok = orgMember(ctx, req, res);
    if (!ok) return;
    if (ok.org.ownerId !== ok.user.id) return res.error(403, "Only the organisation owner can delete this organisation", "FORBIDDEN");
    if (req.body?.confirmName !== ok.org.name) return res.error(400, "confirmName does not match the organisation name", "CONFIRM_NAME_MISMATCH");
    const id = ok.org.id;
    syncOrg(ctx, id, "organisation.deleted", id);
    for (const table of [store.memberships, store.roles, store.workspaces, store.channels, store.notifications, store.invitations] as Array<
      Map<string, { organisationId: string }>
    >) {
      for (const [k, v] of table) if (v.organisationId === id) table.delete(k);
    }
    store.organisations.delete(id);
    res.json({ ok: true, id });
  });

  r.post("/organisations/invitations/accept", (req, res) => {
    const user = ctx.auth.require(req, res);
    if (!user) return;
    const inv = store.invitations.get(typeof req.body?.token === "string" ? req.body.token.trim() : "");
    if (!inv || invitationStatus(inv) !== "pending") return res.error(404, "Invitation not found or already used", "INVITATION_NOT_FOUND");
    if ((inv.email && inv.email.toLowerCase() !== user.email.toLowerCase()) || (inv.userId && inv.userId !== user.id))
      return res.error(403, "This invitation was sent to another email address", "FORBIDDEN");
    if (!membershipOf(store, inv.organisationId, user.id)) {
      const m = { id: newId(), organisationId: inv.organisationId, userId: user.id, roleId: inv.roleId, createdAt: now() };
      store.memberships.set(m.id, m);
    }
    inv.status = "accepted";
    inv.userId = user.id;
    syncOrg(ctx, inv.organisationId, "organisation.invitation_accepted", inv.id);
    res.json({ organisationId: inv.organisationId });
  });
}

function mailServerView(p: Record<string, unknown>) {
  const { pass: _secret, ...visible } = p;
  return visible;
}

function validZone(zone: string): boolean {
  try {
    new Intl.DateTimeFormat("en", { timeZone: zone });
    return true;
  } catch {
    return false;
  }
}

function slugTaken(ctx: Ctx, slug: string): boolean {
  for (const o of ctx.store.organisations.values()) if (o.slug === slug) return true;
  return false;
}

function orgView(o: Organisation) {
  return {
    id: o.id,
    name: o.name,
    slug: o.slug,
    ownerId: o.ownerId,
    companyName: o.companyName,
    cin: o.cin,
    gstin: o.gstin,
    address: o.address,
    timezone: o.timezone,
    logoFileId: o.logoFileId,
    isPlatform: o.isPlatformOrganisation,
    isPlatformOrganisation: o.isPlatformOrganisation,
    createdAt: o.createdAt,
  };
}
