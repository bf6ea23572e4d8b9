// The post actions every row, drawer and bulk bar offers: one table of what each needs (a
// permission) and where it applies (statuses), asked through `offeredActions`.
import type { PostStatus } from "./api";

export type ActionId = "submit" | "publish" | "cancel" | "edit" | "delete" | "duplicate";

export interface PostAction {
  id: ActionId;
  label: string;
  permission: string;
  /** Whether the action fits a post in this status. */
  fits(status: PostStatus): boolean;
}

const among =
  (...list: PostStatus[]) =>
  (s: PostStatus) =>
    list.includes(s);
const except =
  (...list: PostStatus[]) =>
  (s: PostStatus) =>
    !list.includes(s);

export const POST_ACTIONS: PostAction[] = [
  { id: "submit", label: "Submit for approval", permission: "social.post.submit", fits: among("draft", "changes_requested", "rejected") },
  { id: "publish", label: "Publish now", permission: "social.post.publish", fits: among("approved", "scheduled", "failed", "partially_failed") },
  { id: "cancel", label: "Cancel schedule", permission: "social.post.cancel", fits: among("scheduled", "publishing") },
  { id: "edit", label: "Edit", permission: "social.post.edit", fits: except("publishing", "published", "cancelled") },
  { id: "delete", label: "Delete", permission: "social.post.delete", fits: except("publishing") },
  { id: "duplicate", label: "Duplicate", permission: "social.post.create", fits: () => true },
];

/** The actions offered on a post in `status` to a member for whom `may` answers the action test. */
export function offeredActions(status: PostStatus, may: (permission: string) => boolean): PostAction[] {
  return POST_ACTIONS.filter((a) => a.fits(status) && may(a.permission) && (a.id !== "edit" || status !== "scheduled" || may("social.team.manage")));
}
