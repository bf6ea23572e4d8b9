// GET /search over every registered provider; this module provides channels, workspaces,
// organisations and members of the caller's selected organisation.
import type { Ctx } from "../context.ts";
import { addSearchProvider, runSearch, type SearchResult } from "../search-index.ts";
import { organisationsOf } from "../store.ts";

export function register(ctx: Ctx): void {
  addSearchProvider(ctx, (c, q) => {
    const text = q.q.toLowerCase();
    const hit = (...fields: Array<string | null | undefined>) => !text || fields.some((f) => f?.toLowerCase().includes(text));
    const out: SearchResult[] = [];
    for (const ch of c.store.channels.values()) {
      if (ch.organisationId !== q.orgId || ch.type === "direct" || !ch.memberIds.includes(q.user.id)) continue;
      if (q.workspaceId && ch.workspaceId !== q.workspaceId) continue;
      if (hit(ch.name)) out.push({ id: ch.id, resourceType: "channel", title: ch.name, createdAt: ch.createdAt, metadata: { workspaceId: ch.workspaceId } });
    }
    for (const w of c.store.workspaces.values()) {
      if (w.organisationId === q.orgId && hit(w.name)) out.push({ id: w.id, resourceType: "workspace", title: w.name, createdAt: w.createdAt });
    }
    for (const o of organisationsOf(c.store, q.user.id)) {
      if (hit(o.name, o.slug)) out.push({ id: o.id, resourceType: "organisation", title: o.name, createdAt: o.createdAt });
    }
    for (const m of c.store.memberships.values()) {
      if (m.organisationId !== q.orgId) continue;
      const u = c.store.users.get(m.userId);
      if (u && hit(u.firstName, u.lastName, u.email)) {
        out.push({ id: u.id, resourceType: "user", title: `${u.firstName} ${u.lastName}`.trim() || u.email, content: u.email, createdAt: u.createdAt });
      }
    }
    return out;
  });

  ctx.router.get("/search", (req, res) => {
    const user = ctx.auth.require(req, res);
    if (!user) return;
    const orgId = ctx.auth.org(req, user);
    if (!orgId) return res.error(403, "You are not a member of this organisation", "FORBIDDEN");
    const date = (v: string | null) => (v && !Number.isNaN(Date.parse(v)) ? new Date(v) : undefined);
    const q = {
      q: (req.query.get("q") ?? "").trim(),
      types: req.query.getAll("type"),
      workspaceId: req.query.get("workspaceId") ?? undefined,
      authorId: req.query.get("authorId") ?? undefined,
      from: date(req.query.get("from")),
      to: date(req.query.get("to")),
      orgId,
      user,
    };
    const results = runSearch(ctx, q).filter((r) => {
      if (q.types.length && !q.types.includes(r.resourceType)) return false;
      const at = r.createdAt ? Date.parse(r.createdAt) : NaN;
      if (q.from && !(at >= q.from.getTime())) return false;
      if (q.to && !(at <= q.to.getTime())) return false;
      if (q.authorId && r.metadata?.authorId !== undefined && r.metadata.authorId !== q.authorId) return false;
      return true;
    });
    res.json({ results, total: results.length });
  });
}
