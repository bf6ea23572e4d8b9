// Who sees which section of the social workspace, and who may act inside it. The menu uses the
// area's looser test (a grant ending in ".*" covers everything it begins); actions use a narrower
// one, so a member granted "social.post.*" sees the content sections but may not act on posts.
import { hasAreaPermission, type MemberContext } from "@/api/permissions";

export const NO_PERMISSION = "You do not have permission to view the Social Engine.";

export interface Section {
  id: string;
  label: string;
  permissions: string[];
}
export interface MenuGroup {
  group: string;
  label: string;
  items: Section[];
}
export type MenuEntry = Section | MenuGroup;

const s = (id: string, label: string, ...permissions: string[]): Section => ({ id, label, permissions });

/** The menu in its order; "Content" folds. */
export const MENU: MenuEntry[] = [
  s("overview", "Workspace", "social.dashboard.view"),
  s("calendar", "Calendar", "social.post.view"),
  {
    group: "content",
    label: "Content",
    items: [
      s("posts", "All Posts", "social.post.view"),
      s("compose", "Compose", "social.post.create"),
      s("drafts", "Drafts", "social.post.view"),
      s("scheduled", "Scheduled", "social.post.view"),
      s("published", "Published", "social.post.view"),
    ],
  },
  s("approvals", "Approvals", "social.post.approve", "social.post.view"),
  s("campaigns", "Campaigns", "social.campaign.view"),
  s("ideas", "Content Ideas", "social.idea.view"),
  s("inbox", "Social Inbox", "social.inbox.view"),
  s("brand", "Brand Visibility", "social.brand.view"),
  s("analytics", "Analytics", "social.analytics.view"),
  s("media", "Media Library", "social.media.view"),
  s("accounts", "Social Accounts", "social.account.view"),
];

export const isGroup = (e: MenuEntry): e is MenuGroup => "group" in e;

/** The menu as the member may see it: sections they hold any permission of, groups with a listed child. */
export function visibleMenu(m: MemberContext | null | undefined): MenuEntry[] {
  const listed = (x: Section) => x.permissions.some((p) => hasAreaPermission(m, p));
  return MENU.flatMap((e): MenuEntry[] => {
    if (!isGroup(e)) return listed(e) ? [e] : [];
    const items = e.items.filter(listed);
    return items.length ? [{ ...e, items }] : [];
  });
}

export const sectionsOf = (menu: MenuEntry[]): Section[] => menu.flatMap((e) => (isGroup(e) ? e.items : [e]));

/** The section `wanted` names when listed, else the first listed one; null when none is. */
export function shownSection(menu: MenuEntry[], wanted: string | null | undefined): string | null {
  const all = sectionsOf(menu);
  return (all.find((x) => x.id === wanted) ?? all[0])?.id ?? null;
}

/** The action test: "*", the exact permission, or "social.*". */
export function mayAct(m: MemberContext | null | undefined, permission: string): boolean {
  return !!m && m.permissions.some((g) => g === "*" || g === permission || g === "social.*");
}
