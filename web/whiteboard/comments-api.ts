// Comment requests of a board and the members who can be mentioned.
import { useQuery } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { getMembers } from "@/api/members";
import { queryKeys } from "@/api/query";
import { useMainStore } from "@/store/main";
import { errorToast } from "@/store/toasts";
import type { Comment } from "./store/board-store";
import { boardStore } from "./store/instance";
import type { Mentionable } from "./mentions";
import { hasUser, withUser } from "./comment-rules";

const seg = encodeURIComponent;

export function useMentionable(): Mentionable[] {
  const org = useMainStore((s) => s.organisationId);
  const q = useQuery({ queryKey: queryKeys.members(org), queryFn: () => getMembers(org!), enabled: !!org, staleTime: 60_000 });
  return (q.data ?? []).map((m) => ({
    userId: m.userId,
    email: m.user?.email ?? "",
    name: [m.user?.firstName, m.user?.lastName].filter(Boolean).join(" ") || (m.user?.email ?? ""),
  }));
}

export async function postComment(canvasId: string, body: Record<string, unknown>): Promise<Comment | null> {
  try {
    const c = await apiRequest<Comment>(`/canvases/${seg(canvasId)}/comments`, { method: "POST", body });
    boardStore.getState().upsertComment(c);
    return c;
  } catch (e) {
    errorToast(e);
    return null;
  }
}

export async function patchComment(canvasId: string, id: string, body: Record<string, unknown>): Promise<void> {
  try {
    boardStore.getState().upsertComment(await apiRequest<Comment>(`/canvases/${seg(canvasId)}/comments/${seg(id)}`, { method: "PATCH", body }));
  } catch (e) {
    errorToast(e);
  }
}

/** Deletes a comment and its replies. */
export async function deleteComment(canvasId: string, c: Comment): Promise<void> {
  try {
    await apiRequest(`/canvases/${seg(canvasId)}/comments/${seg(c.id)}`, { method: "DELETE" });
    const st = boardStore.getState();
    st.removeComment(st.comments.filter((x) => x.id === c.id || x.parentId === c.id).map((x) => x.id));
    if (st.openThreadId === c.id) st.set({ openThreadId: null });
  } catch (e) {
    errorToast(e);
  }
}

/** A reply; whoever replies follows the thread from then on. */
export async function replyTo(canvasId: string, top: Comment, body: string, mentions: string[], me: string | null): Promise<boolean> {
  const r = await postComment(canvasId, { body, parentId: top.id, mentions });
  if (r && me && !hasUser(top.metadata, "followers", me)) {
    const now = boardStore.getState().comments.find((x) => x.id === top.id) ?? top;
    void patchComment(canvasId, top.id, { metadata: withUser(now.metadata ?? {}, "followers", me, true) });
  }
  return !!r;
}
