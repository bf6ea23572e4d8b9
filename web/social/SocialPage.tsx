// The social workspace: the section menu (the "Content" group folds; approvals and the inbox carry
// counts for those who act on them) and the section `socialTab` names when the member may see it.
import { useState } from "react";
import { ChevronDown, ChevronRight } from "lucide-react";
import { useMemberContext } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { lazyModule, useLoaded, type LazyModule } from "@/shell/lazy-module";
import { hasAreaPermission } from "@/api/permissions";
import { NO_PERMISSION, isGroup, sectionsOf, shownSection, visibleMenu, type Section } from "./access";
import { useConversations, usePendingApprovals } from "./queries";

// Sections load on first use and render without suspending: a suspended boundary would hold the
// loaded section back for up to 300 ms, and with it the section's first requests.
const SCREENS: Record<string, LazyModule> = {
  overview: lazyModule(() => import("./Overview")),
  compose: lazyModule(() => import("./Composer")),
  approvals: lazyModule(() => import("./Approvals")),
  campaigns: lazyModule(() => import("./Campaigns")),
  ideas: lazyModule(() => import("./Ideas")),
  media: lazyModule(() => import("./MediaLibrary")),
  accounts: lazyModule(() => import("./Accounts")),
  posts: lazyModule(() => import("./PostList").then((m) => ({ default: m.AllPosts }))),
  drafts: lazyModule(() => import("./PostList").then((m) => ({ default: m.Drafts }))),
  scheduled: lazyModule(() => import("./PostList").then((m) => ({ default: m.Scheduled }))),
  published: lazyModule(() => import("./PostList").then((m) => ({ default: m.Published }))),
  inbox: lazyModule(() => import("./Inbox")),
  brand: lazyModule(() => import("./Brand")),
  analytics: lazyModule(() => import("./Analytics")),
  calendar: lazyModule(() => import("./Calendar")),
};

function Loaded({ mod }: { mod: LazyModule }) {
  const Screen = useLoaded(mod);
  return Screen ? <Screen /> : <p className="text-sm text-text-muted">Loading…</p>;
}

function Later({ label }: { label: string }) {
  return (
    <div className="space-y-2">
      <h2 className="text-lg font-semibold">{label}</h2>
      <p className="text-sm text-text-muted">This section is not available in this version of the app yet.</p>
    </div>
  );
}

export default function SocialPage() {
  const member = useMemberContext()?.member ?? null;
  const tab = useMainStore((s) => s.socialTab);
  const setTab = useMainStore((s) => s.setSocialTab);
  const menu = visibleMenu(member);
  const shown = shownSection(menu, tab);
  const [folded, setFolded] = useState<Record<string, boolean>>({});
  // The menu's counts follow the menu's test.
  const pending = usePendingApprovals(hasAreaPermission(member, "social.post.approve"));
  const inbox = useConversations(hasAreaPermission(member, "social.inbox.view"));
  const badge: Record<string, number | undefined> = {
    approvals: pending.data?.length,
    inbox: inbox.data?.filter((c) => c.status !== "resolved").length,
  };

  if (!shown)
    return (
      <div data-testid="page" data-view="social" className="p-6">
        <p className="text-sm text-text-muted">{NO_PERMISSION}</p>
      </div>
    );
  const label = sectionsOf(menu).find((s) => s.id === shown)!.label;
  const Screen = SCREENS[shown];
  const item = (s: Section, inset = false) => (
    <li key={s.id}>
      <button
        type="button"
        aria-current={shown === s.id ? "page" : undefined}
        onClick={() => setTab(s.id)}
        className={`flex w-full items-center justify-between rounded-md px-2.5 py-1.5 text-left text-sm ${inset ? "pl-6" : ""} ${shown === s.id ? "bg-primary-subtle font-medium text-primary" : "text-text-secondary hover:bg-surface-elevated hover:text-text"}`}
      >
        <span>{s.label}</span>
        {badge[s.id] ? (
          <span className="rounded-full bg-primary px-1.5 text-xs font-medium text-on-primary" aria-label={`${badge[s.id]} open`}>
            {badge[s.id]}
          </span>
        ) : null}
      </button>
    </li>
  );
  return (
    <div data-testid="page" data-view="social" className="flex h-full min-h-0">
      <nav aria-label="Social sections" className="w-56 shrink-0 overflow-auto border-r border-border p-3">
        <h1 className="px-2 pb-2 text-lg font-semibold">Social</h1>
        <ul className="flex flex-col gap-px">
          {menu.map((e) =>
            isGroup(e) ? (
              <li key={e.group}>
                <button
                  type="button"
                  aria-expanded={!folded[e.group]}
                  onClick={() => setFolded((f) => ({ ...f, [e.group]: !f[e.group] }))}
                  className="flex w-full items-center gap-1 rounded-md px-2.5 py-1.5 text-left text-xs font-semibold uppercase tracking-wide text-text-muted hover:text-text"
                >
                  {folded[e.group] ? <ChevronRight size={14} /> : <ChevronDown size={14} />}
                  {e.label}
                </button>
                {folded[e.group] ? null : <ul className="flex flex-col gap-px">{e.items.map((s) => item(s, true))}</ul>}
              </li>
            ) : (
              item(e)
            ),
          )}
        </ul>
      </nav>
      <main className="min-w-0 flex-1 overflow-auto p-6" data-testid="social-section" data-section={shown}>
        {Screen ? <Loaded key={shown} mod={Screen} /> : <Later label={label} />}
      </main>
    </div>
  );
}
