// The drafts store's shape: draft key → {value, updatedAt}; an older bare text reads as its value.
export interface Draft {
  value: string;
  updatedAt: string;
}

export function readDrafts(raw: unknown): Record<string, Draft> {
  let v = raw;
  if (typeof v === "string") {
    try {
      v = JSON.parse(v);
    } catch {
      return {};
    }
  }
  if (!v || typeof v !== "object" || Array.isArray(v)) return {};
  const out: Record<string, Draft> = {};
  for (const [key, entry] of Object.entries(v as Record<string, unknown>)) {
    if (typeof entry === "string") out[key] = { value: entry, updatedAt: "" };
    else if (entry && typeof entry === "object" && typeof (entry as Draft).value === "string") {
      const e = entry as Draft;
      out[key] = { value: e.value, updatedAt: typeof e.updatedAt === "string" ? e.updatedAt : "" };
    }
  }
  return out;
}

export const channelDraftKey = (channelId: string) => "channel:" + channelId;
export const threadDraftKey = (channelId: string, parentId: string) => "thread:" + channelId + ":" + parentId;

/** The channel a draft key belongs to, and for a thread reply the thread's parent message. */
export function draftTarget(key: string): { channelId: string; thread: boolean; parentId?: string } | null {
  const parts = key.split(":");
  if (parts[0] === "channel" && parts[1]) return { channelId: parts[1], thread: false };
  if (parts[0] === "thread" && parts[1]) return { channelId: parts[1], thread: true, ...(parts[2] ? { parentId: parts[2] } : {}) };
  return null;
}
