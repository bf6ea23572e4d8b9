// Reads what the pages have already fetched, watching the cache without an observer of its own: an
// observer without a query function would become the query's options, and the next invalidation
// of that key would fail with "Missing queryFn".
import { useCallback, useSyncExternalStore } from "react";
import { hashKey, useQueryClient } from "@tanstack/react-query";

export function useCachedData<T>(key: readonly unknown[]): T | undefined {
  const qc = useQueryClient();
  const hash = hashKey(key);
  const subscribe = useCallback((changed: () => void) => qc.getQueryCache().subscribe((e) => e.query.queryHash === hash && changed()), [qc, hash]);
  return useSyncExternalStore(subscribe, () => qc.getQueryCache().get(hash)?.state.data as T | undefined);
}
