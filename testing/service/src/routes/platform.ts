// /platform: the operators' read-only view across every organisation. Only a member holding
// `admin.system.settings` in the platform organisation, with that organisation selected, gets in
// (403 for everyone else: hiding the view in the app is no check).
import type { Ctx, Reply, Request } from "../context.ts";
import { hashSecret, newId, now, type Organisation, type User } from "../store.ts";
import { allowsAny } from "../permissions.ts";
import { invitationStatus } from "../invitations.ts";
import { homeData } from "../home-store.ts";
import { SEED_PASSWORD } from "../seed.ts";
import { clients as clientsOf } from "./org-clients.ts";

const MAX_TAKE = 100;
const RECENT_MS = 30 * 86_400_000;

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const { store } = ctx;

  const operator = (req: Request, res: Reply): User | undefined => {
    const user = ctx.auth.require(req, res);
    if (!user) return undefined;
    const orgId = ctx.auth.org(req, user);
    const org = orgId ? store.organisations.get(orgId) : undefined;
    if (!org?.isPlatformOrganisation || !allowsAny(store, org.id, user.id, ["admin.system.settings"]))
      return void res.error(403, "Insufficient permissions: requires admin.system.settings in the platform organisation", "FORBIDDEN");
    return user;
  };
  /** `take` (1–100, default 100) and `skip` (0 or more) of the query, else answers 400. */
  const page = (req: Request, res: Reply): { take: number; skip: number } | undefined => {
    const num = (k: string, dflt: number) => {
      const v = req.query.get(k);
      return v === null || v === "" ? dflt : /^\d+$/.test(v) ? Number(v) : NaN;
    };
    const take = num("take", MAX_TAKE);
    const skip = num("skip", 0);
    const problems: string[] = [];
    if (!(take >= 1)) problems.push("take must be a whole number of 1 or more");
    if (!(skip >= 0)) problems.push("skip must be a whole number of 0 or more");
    if (problems.length) return void res.error(400, problems, "VALIDATION_FAILED");
    return { take: Math.min(take, MAX_TAKE), skip };
  };
  const orgOf = (req: Request, res: Reply): Organisation | undefined => {
    const org = store.organisations.get(req.params.orgId ?? "");
    if (!org) return void res.error(404, "Organisation not found", "NOT_FOUND");
    return org;
  };

  const membersOf = (orgId: string) => [...store.memberships.values()].filter((m) => m.organisationId === orgId);
  const invitationsOf = (orgId: string) => [...store.invitations.values()].filter((i) => i.organisationId === orgId);
  const ownerOf = (o: Organisation) => {
    const u = store.users.get(o.ownerId);
    return u ? { id: u.id, name: `${u.firstName} ${u.lastName}`.trim() || null, email: u.email } : null;
  };
  const pendingOf = (orgId: string) => invitationsOf(orgId).filter((i) => invitationStatus(i) === "pending").length;
  const newestFirst = (a: Organisation, b: Organisation) => b.createdAt.localeCompare(a.createdAt) || a.name.localeCompare(b.name);

  r.get("/platform/overview", (req, res) => {
    if (!operator(req, res)) return;
    const orgs = [...store.organisations.values()];
    res.json({
      organisations: orgs.length,
      members: store.memberships.size,
      pendingInvitations: [...store.invitations.values()].filter((i) => invitationStatus(i) === "pending").length,
      recentOrganisations: orgs.filter((o) => Date.now() - Date.parse(o.createdAt) < RECENT_MS).length,
    });
  });

  // Query: search (name or slug, any case), take, skip. Newest first.
  r.get("/platform/organisations", (req, res) => {
    if (!operator(req, res)) return;
    const p = page(req, res);
    if (!p) return;
    const q = req.query.get("search")?.trim().toLowerCase() ?? "";
    const counts = new Map<string, number>();
    for (const m of store.memberships.values()) counts.set(m.organisationId, (counts.get(m.organisationId) ?? 0) + 1);
    const all = [...store.organisations.values()].filter((o) => !q || o.name.toLowerCase().includes(q) || o.slug.toLowerCase().includes(q)).sort(newestFirst);
    res.json({
      organisations: all.slice(p.skip, p.skip + p.take).map((o) => ({
        id: o.id,
        name: o.name,
        slug: o.slug,
        owner: ownerOf(o),
        memberCount: counts.get(o.id) ?? 0,
        pendingInvitations: pendingOf(o.id),
        createdAt: o.createdAt,
      })),
      total: all.length,
    });
  });

  r.get("/platform/organisations/:orgId", (req, res) => {
    if (!operator(req, res)) return;
    const o = orgOf(req, res);
    if (!o) return;
    const invitations: Record<string, number> = {};
    for (const i of invitationsOf(o.id)) invitations[invitationStatus(i)] = (invitations[invitationStatus(i)] ?? 0) + 1;
    const inOrg = (list: Iterable<{ organisationId: string }>) => [...list].filter((x) => x.organisationId === o.id).length;
    const home = homeData(ctx);
    res.json({
      id: o.id,
      name: o.name,
      slug: o.slug,
      createdAt: o.createdAt,
      owner: ownerOf(o),
      counts: {
        members: membersOf(o.id).length,
        invitations,
        roles: inOrg(store.roles.values()),
        workspaces: inOrg(store.workspaces.values()),
        clients: inOrg(clientsOf(ctx).values()),
        tickets: inOrg(home.tickets as Array<{ organisationId: string }>),
        assets: inOrg(home.assets),
      },
    });
  });

  // Query: take (100 at most), skip. Oldest membership first.
  r.get("/platform/organisations/:orgId/members", (req, res) => {
    if (!operator(req, res)) return;
    const o = orgOf(req, res);
    if (!o) return;
    const p = page(req, res);
    if (!p) return;
    const all = membersOf(o.id).sort((a, b) => a.createdAt.localeCompare(b.createdAt) || a.id.localeCompare(b.id));
    res.json({
      members: all.slice(p.skip, p.skip + p.take).map((m) => {
        const u = store.users.get(m.userId);
        const role = store.roles.get(m.roleId);
        return {
          membershipId: m.id,
          userId: m.userId,
          firstName: u?.firstName ?? null,
          lastName: u?.lastName ?? null,
          email: u?.email ?? null,
          role: role ? { id: role.id, name: role.name } : null,
          extraRoles: [],
          isOwner: o.ownerId === m.userId,
          isGuest: role?.roleCategory === "guest" || role?.roleCategory === "external",
          active: u?.active ?? false,
          joinedAt: m.createdAt,
        };
      }),
      total: all.length,
    });
  });

  // Query: status (accepted, pending, revoked, expired). Newest first.
  r.get("/platform/organisations/:orgId/invitations", (req, res) => {
    if (!operator(req, res)) return;
    const o = orgOf(req, res);
    if (!o) return;
    const status = req.query.get("status");
    res.json({
      invitations: invitationsOf(o.id)
        .filter((i) => !status || invitationStatus(i) === status)
        .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
        .map((i) => ({
          id: i.id,
          email: i.email,
          roleName: store.roles.get(i.roleId)?.name ?? null,
          status: invitationStatus(i),
          expiresAt: i.expiresAt,
          createdAt: i.createdAt,
        })),
    });
  });

  // Test controls. Body: {count, prefix?}: organisations "{prefix} {n}" (default "Generated"), each
  // with its owner, registered one a day apart back from now. Answers {organisations: [{id, name, slug}]}.
  r.post("/__control/platform/organisations", (req, res) => {
    const count = Number(req.body?.count ?? 0);
    if (!Number.isInteger(count) || count < 1 || count > 5000) return res.error(400, "count must be 1 to 5000", "BAD_COUNT");
    const prefix = typeof req.body?.prefix === "string" && req.body.prefix.trim() ? req.body.prefix.trim() : "Generated";
    const made = [];
    for (let n = 1; n <= count; n++) made.push(makeOrganisation(`${prefix} ${n}`, 0, n));
    res.json({ organisations: made.map(({ id, name, slug }) => ({ id, name, slug })) });
  });

  // Body: {members?: 250, name?: "Atlas Logistics"}: one organisation of that many members (the first
  // is its owner; every tenth a guest, every 25th deactivated) and an invitation of each status.
  // Answers {id, name, slug, members}.
  r.post("/__control/platform/large-organisation", (req, res) => {
    const members = Number(req.body?.members ?? 250);
    if (!Number.isInteger(members) || members < 1 || members > 10000) return res.error(400, "members must be 1 to 10000", "BAD_COUNT");
    const name = typeof req.body?.name === "string" && req.body.name.trim() ? req.body.name.trim() : "Atlas Logistics";
    const o = makeOrganisation(name, members, 0);
    res.json({ id: o.id, name: o.name, slug: o.slug, members });
  });

  let made = 0;
  let seedHash: string | undefined;
  /** An organisation with an owner, member and guest role and `size` members (at least its owner). */
  const makeOrganisation = (name: string, size: number, ageDays: number): Organisation => {
    const key = ++made;
    const slugBase = name
      .toLowerCase()
      .replace(/[^a-z0-9\s-]/g, "")
      .trim()
      .replace(/[\s-]+/g, "-");
    let slug = slugBase || `org-${key}`;
    for (let n = 2; [...store.organisations.values()].some((x) => x.slug === slug); n++) slug = `${slugBase}-${n}`;
    const created = new Date(Date.now() - ageDays * 86_400_000).toISOString();
    const org: Organisation = {
      id: newId(),
      name,
      slug,
      companyName: null,
      cin: null,
      gstin: null,
      address: null,
      timezone: "UTC",
      logoFileId: null,
      ownerId: "",
      isPlatformOrganisation: false,
      aiPolicy: null,
      emailProvider: null,
      createdAt: created,
    };
    store.organisations.set(org.id, org);
    const role = (roleName: string, category: string, permissions: string[], isSuperAdmin = false) => {
      const r = {
        id: newId(),
        organisationId: org.id,
        name: roleName,
        description: `${roleName} role`,
        roleCategory: category,
        permissions,
        dataScopes: [],
        isSuperAdmin,
        isSystem: isSuperAdmin,
        isDefault: roleName === "Member",
      };
      store.roles.set(r.id, r);
      return r;
    };
    const owner = role("Owner", "administrative", ["*"], true);
    const member = role("Member", "managerial", ["dashboard.view", "collaboration.*"]);
    const guest = role("Guest", "guest", ["collaboration.access"]);
    // One hash for all: every generated account signs in with the seed password.
    const hash = (seedHash ??= hashSecret(SEED_PASSWORD));
    const people = Math.max(size, 1);
    for (let n = 1; n <= people; n++) {
      const u: User = {
        id: newId(),
        email: `user${n}@${slug}.test`,
        passwordHash: hash,
        firstName: `Person ${String(n).padStart(3, "0")}`,
        lastName: name,
        avatarFileId: null,
        mustChangePassword: false,
        mfaEnabled: false,
        mfaSecret: null,
        pendingMfaSecret: null,
        mfaEnrollRequired: false,
        recoveryCodeHashes: [],
        active: n === 1 || n % 25 !== 0,
        isPlatformAdmin: false,
        preferences: {},
        createdAt: created,
      };
      store.users.set(u.id, u);
      if (n === 1) org.ownerId = u.id;
      const roleId = n === 1 ? owner.id : n % 10 === 0 ? guest.id : member.id;
      const joined = new Date(Date.parse(created) + n * 60_000).toISOString();
      const mid = newId();
      store.memberships.set(mid, { id: mid, organisationId: org.id, userId: u.id, roleId, createdAt: joined });
    }
    if (size > 0) {
      const states: Array<["pending" | "accepted" | "revoked", number]> = [
        ["pending", 7],
        ["accepted", 7],
        ["revoked", 7],
        ["pending", -1],
      ];
      states.forEach(([status, days], i) => {
        const token = newId() + newId();
        store.invitations.set(token, {
          id: newId(),
          token,
          organisationId: org.id,
          roleId: member.id,
          email: `invitee${i + 1}@${slug}.test`,
          status,
          expiresAt: new Date(Date.now() + days * 86_400_000).toISOString(),
          userId: null,
          membershipId: null,
          createdUser: false,
          invitedBy: org.ownerId,
          createdAt: now(),
        });
      });
    }
    return org;
  };
}
