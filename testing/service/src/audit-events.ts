// The organisation's workspace events (what the modules' activity leaves behind) as the audit log
// reads them: filtered by the query's keys and paged by take/skip.
import type { Request } from "./context.ts";

/** The `take`/`skip` page of a list (50 by default, at most 200). */
export function page<T>(req: Request, list: T[]): T[] {
  const take = Math.min(200, Math.max(1, Math.floor(Number(req.query.get("take") ?? 50)) || 50));
  const skip = Math.max(0, Math.floor(Number(req.query.get("skip") ?? 0)) || 0);
  return list.slice(skip, skip + take);
}

/** The `from`/`to` bounds (inclusive); absent or unparsable means open. */
export function timeRange(req: Request): [number, number] {
  const from = Date.parse(req.query.get("from") ?? "");
  const to = Date.parse(req.query.get("to") ?? "");
  return [Number.isNaN(from) ? -Infinity : from, Number.isNaN(to) ? Infinity : to];
}

/** The module of an event type: its first part after the "corvanta." prefix. */
export function eventModule(eventType: string): string {
  return eventType.replace(/^corvanta\./, "").split(".")[0] ?? "";
}

/** One page of events matching module, actorId, resourceType (any part, any case), from and to. */
export function auditPage(req: Request, events: Array<Record<string, unknown>>): Array<Record<string, unknown>> {
  const q = (k: string) => req.query.get(k) || null;
  const module = q("module");
  const actorId = q("actorId");
  const type = q("resourceType")?.toLowerCase() ?? null;
  const [from, to] = timeRange(req);
  const hits = events.filter((e) => {
    const t = Date.parse(String(e.timestamp));
    return (
      (!module || eventModule(String(e.eventType)) === module) &&
      (!actorId || e.actorId === actorId) &&
      (!type ||
        String(e.resourceType ?? "")
          .toLowerCase()
          .includes(type)) &&
      t >= from &&
      t <= to
    );
  });
  return page(req, hits).map(({ organisationId: _o, ...e }) => e);
}
