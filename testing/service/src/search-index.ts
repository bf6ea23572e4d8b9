// Search providers: each module that owns searchable records adds one; GET /search asks them all.
import type { Ctx } from "./context.ts";
import type { User } from "./store.ts";

export interface SearchResult {
  id: string;
  resourceType: string;
  /** Absent for records named by their text (messages): the app shows the start of `content`. */
  title?: string;
  content?: string;
  createdAt?: string;
  metadata?: Record<string, unknown>;
}

export interface SearchQuery {
  q: string;
  types: string[];
  workspaceId?: string;
  authorId?: string;
  from?: Date;
  to?: Date;
  orgId: string;
  user: User;
}

export type SearchProvider = (ctx: Ctx, query: SearchQuery) => SearchResult[];

// Per double, so two doubles in one process (tests) do not share providers.
const providers = new WeakMap<Ctx, SearchProvider[]>();

export function addSearchProvider(ctx: Ctx, p: SearchProvider): void {
  const list = providers.get(ctx) ?? [];
  list.push(p);
  providers.set(ctx, list);
}

export function runSearch(ctx: Ctx, query: SearchQuery): SearchResult[] {
  return (providers.get(ctx) ?? []).flatMap((p) => p(ctx, query));
}
