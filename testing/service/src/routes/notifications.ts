// /notifications of the caller in the selected organisation: list, unread count, marking read.
import type { Ctx, Reply, Request } from "../context.ts";
import type { Notification, User } from "../store.ts";

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const scope = (req: Request, res: Reply): { user: User; mine: Notification[] } | undefined => {
    const user = ctx.auth.require(req, res);
    if (!user) return undefined;
    const orgId = ctx.auth.org(req, user);
    const mine = [...ctx.store.notifications.values()]
      .filter((n) => n.userId === user.id && (!orgId || n.organisationId === orgId))
      .sort((a, b) => b.createdAt.localeCompare(a.createdAt));
    return { user, mine };
  };

  r.get("/notifications", (req, res) => {
    const s = scope(req, res);
    if (!s) return;
    let list = s.mine;
    if (req.query.get("unread") === "true") list = list.filter((n) => !n.read);
    const limit = Number(req.query.get("limit") ?? 50);
    res.json(list.slice(0, Number.isFinite(limit) && limit > 0 ? limit : 50).map(view));
  });

  r.get("/notifications/count/unread", (req, res) => {
    const s = scope(req, res);
    if (s) res.json({ count: s.mine.filter((n) => !n.read).length });
  });

  r.patch("/notifications/read-all", (req, res) => {
    const s = scope(req, res);
    if (!s) return;
    for (const n of s.mine) n.read = true;
    res.json({ ok: true });
  });

  r.patch("/notifications/:id/read", (req, res) => {
    const s = scope(req, res);
    if (!s) return;
    const n = s.mine.find((x) => x.id === req.params.id);
    if (!n) return res.error(404, "Notification not found", "NOT_FOUND");
    n.read = true;
    res.json(view(n));
  });

  // Test helper: add a notification for a user (the realtime module may also push it).
  r.post("/__control/notifications", (req, res) => {
    const b = req.body ?? {};
    const count = typeof b.count === "number" ? b.count : 1;
    for (let i = 0; i < count; i++) {
      const id = crypto.randomUUID();
      ctx.store.notifications.set(id, {
        id,
        userId: String(b.userId),
        organisationId: String(b.organisationId),
        type: String(b.resourceType ?? b.type ?? "mention"),
        title: String(b.title ?? "Notification"),
        body: String(b.body ?? ""),
        link: typeof b.link === "string" ? b.link : null,
        actorId: typeof b.actorId === "string" ? b.actorId : null,
        resourceId: typeof b.resourceId === "string" ? b.resourceId : null,
        read: b.read === true,
        createdAt: new Date().toISOString(),
      });
    }
    res.json({ ok: true }, 201);
  });
}

function view(n: Notification) {
  return {
    id: n.id,
    title: n.title,
    body: n.body,
    resourceType: n.type,
    resourceId: n.resourceId ?? null,
    actorId: n.actorId ?? null,
    link: n.link,
    read: n.read,
    createdAt: n.createdAt,
  };
}
