// What the current user may do in a workspace: the member entry's role, else owner for its creator.
export type CodeRole = "owner" | "admin" | "editor" | "reviewer" | "viewer";
export const ROLE_LABELS: Record<CodeRole, string> = { owner: "Owner", admin: "Admin", editor: "Editor", reviewer: "Reviewer", viewer: "Viewer" };

export interface WorkspaceRights {
  mode: "live" | "review";
  createdBy: string;
  members: Array<{ userId: string; role: CodeRole }>;
}

export function roleOf(w: WorkspaceRights, userId: string | null | undefined): CodeRole | null {
  if (!userId) return null;
  const m = w.members.find((x) => x.userId === userId);
  if (m) return m.role;
  return w.createdBy === userId ? "owner" : null;
}

export function rightsOf(w: WorkspaceRights, userId: string | null | undefined) {
  const role = roleOf(w, userId);
  const manage = role === "owner" || role === "admin";
  const edit = manage || (role === "editor" && w.mode !== "review");
  return { role, manage, edit, decide: edit };
}
