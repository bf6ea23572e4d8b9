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

const seg = encodeURIComponent;

export function useMentionable(): Mentionable[] {
  const org = useMainStore((s) => s.organisationId);
  const q = useQuery({ queryKey: queryKeys.members(org), queryFn: () => getMembers(org!), enabled: !!org, staleTime: 60_000 });
  return (q.data ?? []).map((m) => ({
    userId: m.userId, email: m.user?.email ?? "", name: [m.user?.firstName, m.user?.lastName].filter(Boolean).join(" ") || (m.user?.email ?? ""),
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
