// /organisations: list, creation, profile, workspaces, members, member context, e-mail provider
// and invitations. Every organisation path requires membership of that organisation.
import type { Ctx, Reply, Request } from "../context.ts";
import { membershipOf, newId, now, organisationsOf, type Organisation, type User } from "../store.ts";

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const { store } = ctx;

  // The caller and the organisation of the path, or an answer already sent.
  const member = (req: Request, res: Reply): { user: User; org: Organisation } | undefined => {
    const user = ctx.auth.require(req, res);
    if (!user) return undefined;
    const org = store.organisations.get(req.params.id ?? "");
    if (!org) return void res.error(404, "Organisation not found", "NOT_FOUND");
    if (!membershipOf(store, org.id, user.id)) return void res.error(403, "You are not a member of this organisation", "FORBIDDEN");
    return { user, org };
  };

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
    for (const o of store.organisations.values()) {
      if (o.slug === slug) return res.error(409, "Organisation with this slug already exists", "ORGANISATION_EXISTS");
    }
    const org: Organisation = {
      id: newId(),
      name,
      slug,
      companyName: null,
      cin: null,
      gstin: null,
      address: null,
      timezone: null,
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
    };
    store.roles.set(role.id, role);
    const m = { id: newId(), organisationId: org.id, userId: user.id, roleId: role.id, createdAt: now() };
    store.memberships.set(m.id, m);
    res.json({ organisation: orgView(org) }, 201);
  });

  r.patch("/organisations/:id/profile", (req, res) => {
    const ok = member(req, res);
    if (!ok) return;
    const b = req.body ?? {};
    for (const k of ["companyName", "cin", "gstin", "address", "timezone"] as const) {
      if (typeof b[k] === "string") ok.org[k] = b[k];
    }
    res.json(orgView(ok.org));
  });

  r.get("/organisations/:id/workspaces", (req, res) => {
    const ok = member(req, res);
    if (ok) res.json([...store.workspaces.values()].filter((w) => w.organisationId === ok.org.id));
  });

  r.post("/organisations/:id/workspaces", (req, res) => {
    const ok = member(req, res);
    if (!ok) return;
    const name = typeof req.body?.name === "string" ? req.body.name.trim() : "";
    if (!name) return res.error(400, ["name should not be empty"], "VALIDATION_FAILED");
    const w = { id: newId(), organisationId: ok.org.id, name, createdAt: now() };
    store.workspaces.set(w.id, w);
    res.json(w, 201);
  });

  r.get("/organisations/:id/members", (req, res) => {
    const ok = member(req, res);
    if (!ok) return;
    const list = [...store.memberships.values()]
      .filter((m) => m.organisationId === ok.org.id)
      .map((m) => {
        const role = store.roles.get(m.roleId);
        const u = store.users.get(m.userId);
        return {
          id: m.id,
          userId: m.userId,
          createdAt: m.createdAt,
          role: role ? { id: role.id, name: role.name, description: role.description, roleCategory: role.roleCategory } : null,
          user: u ? { id: u.id, email: u.email, firstName: u.firstName, lastName: u.lastName, avatarFileId: u.avatarFileId } : null,
        };
      });
    res.json(list);
  });

  r.get("/organisations/:id/me/context", (req, res) => {
    const ok = member(req, res);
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
      ...(ok.org.aiPolicy ? { aiPolicy: ok.org.aiPolicy } : {}),
      isPlatformOrganisation: ok.org.isPlatformOrganisation,
    });
  });

  r.get("/organisations/:id/email-provider", (req, res) => {
    const ok = member(req, res);
    if (!ok) return;
    if (!ok.org.emailProvider) return res.empty(200);
    const { pass: _secret, ...visible } = ok.org.emailProvider as Record<string, unknown>;
    res.json(visible);
  });

  r.patch("/organisations/:id/email-provider", (req, res) => {
    const ok = member(req, res);
    if (!ok) return;
    const b = req.body ?? {};
    const problems: string[] = [];
    if (typeof b.host !== "string" || !b.host.trim()) problems.push("host should not be empty");
    if (typeof b.port !== "number" || b.port < 1 || b.port > 65535) problems.push("port must be a number");
    if (typeof b.from !== "string" || !b.from.trim()) problems.push("from should not be empty");
    if (problems.length) return res.error(400, problems, "VALIDATION_FAILED");
    ok.org.emailProvider = {
      host: b.host,
      port: b.port,
      secure: !!b.secure,
      from: b.from,
      enabled: b.enabled !== false,
      user: b.user ?? "",
      pass: b.pass ?? "",
    };
    res.json({ ok: true });
  });

  r.post("/organisations/invitations/accept", (req, res) => {
    const user = ctx.auth.require(req, res);
    if (!user) return;
    const inv = store.invitations.get(typeof req.body?.token === "string" ? req.body.token.trim() : "");
    if (!inv || inv.accepted) return res.error(404, "Invitation not found or already used", "INVITATION_NOT_FOUND");
    if (inv.email && inv.email.toLowerCase() !== user.email.toLowerCase())
      return res.error(403, "This invitation was sent to another email address", "FORBIDDEN");
    if (!membershipOf(store, inv.organisationId, user.id)) {
      const m = { id: newId(), organisationId: inv.organisationId, userId: user.id, roleId: inv.roleId, createdAt: now() };
      store.memberships.set(m.id, m);
    }
    inv.accepted = true;
    res.json({ organisationId: inv.organisationId });
  });
}

function orgView(o: Organisation) {
  return {
    id: o.id,
    name: o.name,
    slug: o.slug,
    companyName: o.companyName,
    cin: o.cin,
    gstin: o.gstin,
    address: o.address,
    timezone: o.timezone,
    isPlatformOrganisation: o.isPlatformOrganisation,
    createdAt: o.createdAt,
  };
}
