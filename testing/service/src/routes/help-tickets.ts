// Internal support tickets (raised by members, assigned to one of the organisation's support
// roles; the roles are listed by org-people.ts). Tickets share the home module's list, which also answers
// GET /organisations/:id/tickets.
import type { Ctx } from "../context.ts";
import { newId, now } from "../store.ts";
import { member } from "./home-data.ts";
import { homeData } from "../home-store.ts";
import { tables as fileTables } from "./files.ts";

const PRIORITIES = ["low", "medium", "high", "urgent"];
// Roles a ticket may go to, by their name in snake case ("HR Manager" is hr_manager).
const SUPPORT_ROLES = ["owner", "org_admin", "hr_admin", "hr_manager"];
export const roleKey = (name: string) =>
  name
    .trim()
    .toLowerCase()
    .replace(/[\s-]+/g, "_");

export function register(ctx: Ctx): void {
  const r = ctx.router;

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
