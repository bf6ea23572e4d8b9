// The statements the interface runs against the local database; values are always bound.
export const SQL = {
  enqueue: "INSERT INTO offline_queue (id, type, payload, organisation_id, retry_count, created_at) VALUES (?, ?, ?, ?, 0, ?)",
  list: "SELECT id, type, payload, organisation_id, created_at FROM offline_queue WHERE organisation_id = ? ORDER BY created_at",
  remove: "DELETE FROM offline_queue WHERE id = ?",
  cachePut:
    "INSERT INTO cache (key, organisation_id, value, cached_at) VALUES (?, ?, ?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value, cached_at = excluded.cached_at",
  cacheGet: "SELECT value FROM cache WHERE key = ? AND organisation_id = ?",
  cacheDelete: "DELETE FROM cache WHERE key = ? AND organisation_id = ?",
} as const;
