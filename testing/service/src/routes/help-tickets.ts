// Internal support tickets (raised by members, assigned to one of the organisation's support
// roles; the roles are listed by org-people.ts), kept in the home module's list. A ticket is seen by
// its requester, the holders of its role and super administrators; only the role's holders (and
// super administrators) move its status.
import type { Ctx, Reply, Request } from "../context.ts";
import { membershipOf, newId, now } from "../store.ts";
import { orgMember, syncOrg, auditOrg, type OrgCaller } from "../org-access.ts";
import { member } from "./home-data.ts";
import { homeData } from "../home-store.ts";
import { tables as fileTables } from "./files.ts";

const PRIORITIES = ["low", "medium", "high", "urgent"];
const STATUSES = ["new", "open", "pending", "solved"];
// Roles a ticket may go to, by their name in snake case ("HR Manager" is hr_manager).
const SUPPORT_ROLES = ["owner", "org_admin", "hr_admin", "hr_manager"];
export const roleKey = (name: string) =>
  name
    .trim()
    .toLowerCase()
    .replace(/[\s-]+/g, "_");

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const { store } = ctx;

  /** Whether the caller works the ticket (holds its role or super-administers), and whether they see it. */
  const access = (ok: OrgCaller, t: Record<string, unknown>) => {
    const m = membershipOf(store, ok.org.id, ok.user.id);
    const works = !!m && (store.roles.get(m.roleId)?.isSuperAdmin === true || (!!t.assigneeRoleId && t.assigneeRoleId === m.roleId));
    return { works, sees: works || t.requesterId === ok.user.id };
  };
  const ticketIn = (req: Request, res: Reply) => {
    const ok = orgMember(ctx, req, res);
    if (!ok) return undefined;
    const t = homeData(ctx).tickets.find((x) => x.id === req.params.ticketId && x.organisationId === ok.org.id);
    if (!t || !access(ok, t).sees) return void res.error(404, "Ticket not found", "NOT_FOUND");
    return { ok, t };
  };

  r.get("/organisations/:id/tickets", (req, res) => {
    const ok = orgMember(ctx, req, res);
    if (ok) res.json(homeData(ctx).tickets.filter((t) => t.organisationId === ok.org.id && access(ok, t).sees));
  });

  r.get("/organisations/:id/tickets/:ticketId", (req, res) => {
    const x = ticketIn(req, res);
    if (x) res.json(x.t);
  });

  // Body: {status}, one of new, open, pending, solved. Answers the ticket.
  r.patch("/organisations/:id/tickets/:ticketId", (req, res) => {
    const x = ticketIn(req, res);
    if (!x) return;
    if (!access(x.ok, x.t).works) return res.error(403, "Insufficient permissions: only the ticket's assigned role can change its status", "FORBIDDEN");
    const status = req.body?.status;
    if (!STATUSES.includes(status)) return res.error(400, ["status must be one of " + STATUSES.join(", ")], "VALIDATION_FAILED");
    if (x.t.status !== status) {
      x.t.status = status;
      x.t.updatedAt = now();
      auditOrg(
        ctx,
        x.ok.org.id,
        x.ok.user.id,
        "ticket.status_changed",
        String(x.t.subject),
        { type: "ticket", id: String(x.t.id) },
        { subject: x.t.subject, status },
      );
      syncOrg(ctx, x.ok.org.id, "ticket.updated", String(x.t.id));
    }
    res.json(x.t);
  });

  r.post("/organisations/:id/tickets", (req, res) => {
    const m = member(ctx, req, res);
    if (!m) return;
    if (m.orgId !== req.params.id) return res.error(403, "You are not a member of this organisation", "FORBIDDEN");
    const b = req.body && typeof req.body === "object" ? req.body : {};
    const text = (v: unknown) => (typeof v === "string" ? v.trim() : "");
    const problems: string[] = [];
    if (!text(b.subject)) problems.push("subject should not be empty");
    if (!text(b.description)) problems.push("description should not be empty");
    const priority = b.priority ?? "medium";
    if (!PRIORITIES.includes(priority)) problems.push("priority must be one of " + PRIORITIES.join(", "));
    const role = ctx.store.roles.get(text(b.assigneeRoleId));
    if (!role || role.organisationId !== m.orgId || !SUPPORT_ROLES.includes(roleKey(role.name)))
      problems.push("assigneeRoleId must name a support role of this organisation");
    const files = fileTables(ctx).files;
    const attachments = Array.isArray(b.attachments) ? b.attachments : b.attachments === undefined ? [] : null;
    if (!attachments) problems.push("attachments must be a list");
    const listed = (attachments ?? []).map((a: any) => {
      const f = files.get(String(a?.fileId ?? ""));
      if (!f || f.uploadedBy !== m.user.id) problems.push(`attachment ${String(a?.fileId)} is not a file you uploaded`);
      return {
        fileId: String(a?.fileId ?? ""),
        name: String(a?.name ?? f?.originalName ?? ""),
        size: Number(a?.size ?? f?.size ?? 0),
        mimeType: String(a?.mimeType ?? f?.mimeType ?? ""),
      };
    });
    if (problems.length) return res.error(400, problems, "VALIDATION_FAILED");
    const ticket = {
      id: newId(),
      organisationId: m.orgId,
      subject: text(b.subject),
      description: text(b.description),
      category: text(b.category) || "Other",
      priority,
      status: "open",
      requesterId: m.user.id,
      assigneeRoleId: role!.id,
      assigneeRole: { name: role!.name, description: role!.description },
      attachments: listed,
      createdAt: now(),
    };
    homeData(ctx).tickets.unshift(ticket);
    res.json(ticket, 201);
  });
}
