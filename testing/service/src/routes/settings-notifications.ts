// Notification preferences of the caller, per organisation and event type; a POST changes only
// the flags it carries.
import type { Ctx } from "../context.ts";

const FLAGS = ["inApp", "desktop", "email", "push"] as const;

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const prefs = new Map<string, Record<string, boolean>>();
  ctx.onReset(() => prefs.clear());
  const keyOf = (userId: string, orgId: string | undefined, eventType: string) => `${userId}|${orgId ?? ""}|${eventType}`;

  r.get("/notifications/preferences/:eventType", (req, res) => {
    const u = ctx.auth.require(req, res);
    if (!u) return;
    res.json({ eventType: req.params.eventType, ...(prefs.get(keyOf(u.id, ctx.auth.org(req, u), req.params.eventType!)) ?? {}) });
  });

  r.post("/notifications/preferences/:eventType", (req, res) => {
    const u = ctx.auth.require(req, res);
    if (!u) return;
    const body = req.body && typeof req.body === "object" && !Array.isArray(req.body) ? req.body : {};
    const changed = FLAGS.filter((f) => f in body);
    if (!changed.length || changed.some((f) => typeof body[f] !== "boolean"))
      return res.error(400, "Give at least one of inApp, desktop, email, push as a boolean", "VALIDATION_FAILED");
    const key = keyOf(u.id, ctx.auth.org(req, u), req.params.eventType!);
    const next = { ...(prefs.get(key) ?? {}) };
    for (const f of changed) next[f] = body[f];
    prefs.set(key, next);
    res.json({ eventType: req.params.eventType, ...next });
  });
}
