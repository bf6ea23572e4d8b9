// Request authentication over the session tables: the bearer token of a request, and the `auth`
// surface every route module receives.
import type { Auth, Reply, Request } from "./context.ts";
import type { Sessions } from "./sessions.ts";
import { membershipOf, type Store, type User } from "./store.ts";

export function bearer(req: Request): string | undefined {
  const h = req.headers.authorization;
  if (typeof h !== "string") return undefined;
  const m = /^Bearer\s+(.+)$/i.exec(h.trim());
  return m ? m[1] : undefined;
}

export function makeAuth(store: Store, sessions: Sessions): Auth {
  const user = (req: Request) => sessions.verify(bearer(req))?.user;
  return {
    user,
    require(req: Request, res: Reply) {
      const u = user(req);
      if (!u) res.error(401, "Unauthorized", "UNAUTHORIZED");
      return u;
    },
    verify: (token) => sessions.verify(token)?.user,
    issue: (userId) => sessions.issue(userId),
    org(req: Request, u: User) {
      const h = req.headers["x-organisation-id"];
      if (typeof h !== "string" || !h) return undefined;
      return membershipOf(store, h, u.id) ? h : undefined;
    },
  };
}
