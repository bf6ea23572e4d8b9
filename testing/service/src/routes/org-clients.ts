// The organisation's clients (outside companies projects are linked to): any member lists them;
// organisation settings or member managers add, edit and remove them.
import type { Ctx, Reply } from "../context.ts";
import { IDS } from "../seed.ts";
import { newId, now } from "../store.ts";
import { adminAction, orgMember, orgRight, syncOrg } from "../org-access.ts";

interface Client {
  id: string;
  organisationId: string;
  name: string;
  email: string | null;
  createdAt: string;
}

const MANAGE = ["admin.organization.settings", "admin.user.manage"];
const EMAIL_RE = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export function clients(ctx: Ctx): Map<string, Client> {
  let t = ctx.store.ext.get("clients") as Map<string, Client> | undefined;
  if (!t) {
    const at = now();
    const seeded: Client = {
      id: "c1000000-0000-4000-8000-000000000001",
      organisationId: IDS.orgMain,
      name: "Globex Corporation",
      email: "contact@globex.test",
      createdAt: at,
    };
    ctx.store.ext.set("clients", (t = new Map([[seeded.id, seeded]])));
  }
  return t;
}

/** The body's name and optional e-mail, or problems in the service's validation shape. */
function fields(body: any): { name: string; email: string | null } | string[] {
  const name = typeof body?.name === "string" ? body.name.trim() : "";
  const email = typeof body?.email === "string" ? body.email.trim() : "";
  const problems: string[] = [];
  if (!name) problems.push("name should not be empty");
  if (email && !EMAIL_RE.test(email)) problems.push("email must be an email");
  return problems.length ? problems : { name, email: email || null };
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const clientIn = (orgId: string, id: string | undefined, res: Reply) => {
    const c = clients(ctx).get(id ?? "");
    if (!c || c.organisationId !== orgId) return void res.error(404, "Client not found", "NOT_FOUND");
    return c;
  };

  r.get("/organisations/:id/clients", (req, res) => {
    const ok = orgMember(ctx, req, res);
    if (ok) res.json([...clients(ctx).values()].filter((c) => c.organisationId === ok.org.id));
  });

  // Body: {name, email?}. Answers the client.
  r.post("/organisations/:id/clients", (req, res) => {
    const ok = orgRight(ctx, req, res, MANAGE);
    if (!ok) return;
    const f = fields(req.body);
    if (Array.isArray(f)) return res.error(400, f, "VALIDATION_FAILED");
    const c: Client = { id: newId(), organisationId: ok.org.id, ...f, createdAt: now() };
    clients(ctx).set(c.id, c);
    adminAction(ctx, req, ok, "organisation.client_created", { type: "client", id: c.id }, { name: c.name });
    syncOrg(ctx, ok.org.id, "client.created", c.id);
    res.json(c, 201);
  });

  // Body: {name, email?}; an empty e-mail clears it. Answers the client.
  r.patch("/organisations/:id/clients/:clientId", (req, res) => {
    const ok = orgRight(ctx, req, res, MANAGE);
    if (!ok) return;
    const c = clientIn(ok.org.id, req.params.clientId, res);
    if (!c) return;
    const f = fields({ name: c.name, email: c.email, ...req.body });
    if (Array.isArray(f)) return res.error(400, f, "VALIDATION_FAILED");
    Object.assign(c, f);
    adminAction(ctx, req, ok, "organisation.client_updated", { type: "client", id: c.id }, { name: c.name });
    syncOrg(ctx, ok.org.id, "client.updated", c.id);
    res.json(c);
  });

  r.delete("/organisations/:id/clients/:clientId", (req, res) => {
    const ok = orgRight(ctx, req, res, MANAGE);
    if (!ok) return;
    const c = clientIn(ok.org.id, req.params.clientId, res);
    if (!c) return;
    clients(ctx).delete(c.id);
    adminAction(ctx, req, ok, "organisation.client_deleted", { type: "client", id: c.id }, { name: c.name });
    syncOrg(ctx, ok.org.id, "client.deleted", c.id);
    res.json({ ok: true });
  });
}
