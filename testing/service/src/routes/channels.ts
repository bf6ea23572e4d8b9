// Channel lists of the selected organisation and direct conversations (found or created).
import type { Ctx } from "../context.ts";
import { newId, type Channel } from "../store.ts";

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const view = (c: Channel) => ({ id: c.id, name: c.name, type: c.type, workspaceId: c.workspaceId, memberIds: c.memberIds, createdAt: c.createdAt, updatedAt: c.createdAt });

  r.get("/channels", (req, res) => {
    const user = ctx.auth.require(req, res);
    if (!user) return;
    const orgId = ctx.auth.org(req, user);
    if (!orgId) return res.error(403, "You are not a member of this organisation", "FORBIDDEN");
    const list = [...ctx.store.channels.values()].filter((c) => c.organisationId === orgId && c.memberIds.includes(user.id));
    res.json(list.sort((a, b) => a.createdAt.localeCompare(b.createdAt)).map(view));
  });

  // The same set of people always gets the same conversation.
  r.post("/channels/direct", (req, res) => {
    const user = ctx.auth.require(req, res);
    if (!user) return;
    const orgId = ctx.auth.org(req, user);
    if (!orgId) return res.error(403, "You are not a member of this organisation", "FORBIDDEN");
    const ids: unknown = req.body?.memberIds;
    if (!Array.isArray(ids) || !ids.length || !ids.every((x) => typeof x === "string")) return res.error(400, ["memberIds must be a non-empty list of user ids"], "VALIDATION_ERROR");
    const members = [...new Set([user.id, ...(ids as string[])])].sort();
    const isMember = (uid: string) => [...ctx.store.memberships.values()].some((m) => m.organisationId === orgId && m.userId === uid);
    if (!members.every(isMember)) return res.error(404, "User not found", "NOT_FOUND");
    const same = (c: Channel) => c.type === "direct" && c.organisationId === orgId && [...c.memberIds].sort().join(",") === members.join(",");
    const found = [...ctx.store.channels.values()].find(same);
    if (found) return res.json(view(found));
    const names = members.map((id) => ctx.store.users.get(id)?.firstName ?? "").filter(Boolean);
    const workspaceId = [...ctx.store.workspaces.values()].find((w) => w.organisationId === orgId)?.id ?? "";
    const ch: Channel = { id: newId(), organisationId: orgId, workspaceId, name: names.join(", "), type: "direct", memberIds: members, createdAt: new Date().toISOString() };
    ctx.store.channels.set(ch.id, ch);
    res.json(view(ch), 201);
  });
}
