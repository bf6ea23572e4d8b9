// One code workspace: header, explorer, tabs and editor with the bottom panel and status bar, and
// the right panel (Comments, Git with pull requests, Members, Links, Activity), the side-by-side diff
// in place of the editor, and the shortcut pages.
import * as Menu from "@radix-ui/react-dropdown-menu";
import { ChevronDown, ChevronRight, PanelRight, X } from "lucide-react";
import { useMemo, useState, type ReactNode } from "react";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { useComments, useCodeMutations, useFiles, useSuggestions, useTaskLinks, useWorkspace, type Comment, type Workspace } from "./api";
import { makeAnchors, resolveLines } from "./anchors";
import { CodeEditor } from "./CodeEditor";
import { CommentsPanel, type Pending } from "./CommentsPanel";
import type { LineMarker } from "./editor/markers";
import type { Problem } from "./editor/problems";
import { Explorer, type ShortcutItem } from "./Explorer";
import { BottomPanel } from "./terminal/BottomPanel";
import { AiAssistant, AiInsights } from "./AiInsights";
import { AgentPanel } from "./agent/AgentPanel";
import { DiffView, type DiffTarget } from "./DiffView";
import { GitPanel } from "./GitPanel";
import { isActive, useExecutions } from "./exec-api";
import { usePullRequests } from "./pr-api";
import { isFinished, type PullRequest } from "./pr-rules";
import type { PrUi } from "./PullRequests";
import { RepoMenus } from "./RepoMenus";
import { FileIcon } from "./FileIcon";
import { fileName } from "./language";
import { initials, useMe, usePeople } from "./people";
import { ROLE_LABELS, rightsOf } from "./rights";
import { ActivityPanel, LinksPanel, MembersPanel } from "./SidePanels";
import { useOpenTabs, useWorkspaceSession } from "./workspace-session";
import { useSessionTick } from "./session-tick";

const ITEM = "cursor-pointer rounded-md px-2 py-1.5 outline-none data-[highlighted]:bg-surface-elevated";
type RightTab = "comments" | "ai" | "agent" | "git" | "members" | "links" | "activity";

export default function WorkspacePage() {
  const id = useMainStore((s) => s.activeCodeWorkspaceId);
  return (
    <div data-testid="page" data-view="code-workspace" className="h-full min-h-0">
      {id ? <WorkspaceView key={id} id={id} /> : <div className="p-6 text-sm text-text-muted">No workspace selected.</div>}
    </div>
  );
}

function WorkspaceView({ id }: { id: string }) {
  const ws = useWorkspace(id);
  const setView = useMainStore((s) => s.setActiveView);
  const back = () => setView("code");
  if (ws.isError) {
    const msg = ws.error instanceof Error && ws.error.message ? ws.error.message : "It may have been removed.";
    return (
      <div className="flex flex-col items-start gap-3 p-6">
        <h1 className="text-lg font-semibold">Workspace unavailable</h1>
        <p className="text-sm text-text-muted">{msg}</p>
        <Button variant="secondary" onClick={back}>
          Back to Code
        </Button>
      </div>
    );
  }
  if (!ws.data) return <div className="p-6 text-sm text-text-muted">Loading…</div>;
  return <Loaded w={ws.data} />;
}

function Loaded({ w }: { w: Workspace }) {
  const me = useMe();
  const people = usePeople();
  const rights = rightsOf(w, me?.id);
  const files = useWorkspaceSession(w.id, me);
  const tabs = useOpenTabs(files);
  const listing = useFiles(w.id);
  const comments = useComments(w.id);
  const suggestions = useSuggestions(w.id);
  const links = useTaskLinks(w.id);
  const m = useCodeMutations(w.id);
  const setView = useMainStore((s) => s.setActiveView);
  const [rightTab, setRightTab] = useState<RightTab>("comments");
  const [panelOpen, setPanelOpen] = useState(true);
  const [bottom, setBottom] = useState<string | null>(null);
  const [problems, setProblems] = useState<Problem[]>([]);
  const [pending, setPending] = useState<Pending | null>(null);
  const [menu, setMenu] = useState<{ x: number; y: number; startLine: number; endLine: number; text: string } | null>(null);
  const [prUi, setPrUi] = useState<PrUi>({ form: false, expanded: null });
  // The main area shows the editor unless a diff or one of the shortcut pages is up.
  const [mainPage, setMainPage] = useState<{ diff: DiffTarget } | { empty: "Deployments" | "Environments" } | null>(null);
  const prs = usePullRequests(w.id, !!w.repository);
  const openPrs = (prs.data ?? []).filter((p) => !isFinished(p));
  const execs = useExecutions(w.id);

  const active = tabs?.active ?? null;
  const state = active ? tabs?.states[active] : undefined;
  const session = active ? (files?.sessions.get(active) ?? null) : null;

  const linesOf = (c: Comment) => {
    const s = files?.sessions.get(c.path);
    return resolveLines(c, s?.doc ?? null, s?.text ?? null);
  };
  // What the shared text and the room's presence change on screen: the lines of the threads on
  // this file (markers and the comments panel), who else is editing, and the sync state.
  useSessionTick(session, () =>
    JSON.stringify([(comments.data ?? []).filter((c) => c.path === active && !c.parentId).map(linesOf), session?.peers().slice(0, 6), session?.synced]),
  );
  // Recomputed on every render (the shared text moves anchors); kept by value so the editor is
  // only told when the marked lines change.
  const raw: LineMarker[] = [];
  if (active) {
    for (const c of comments.data ?? []) {
      if (c.path !== active || c.parentId || c.status !== "open") continue;
      const r = linesOf(c);
      for (let l = r.startLine; l <= r.endLine; l++) raw.push({ line: l, kind: "comment" });
    }
    for (const s of suggestions.data ?? []) {
      if (s.path !== active || s.status !== "open") continue;
      for (let l = s.startLine; l <= s.endLine; l++) raw.push({ line: l, kind: "suggestion" });
    }
  }
  const markerKey = JSON.stringify(raw);
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const markers = useMemo(() => raw, [markerKey]);

  const dirty = new Set(
    Object.entries(tabs?.states ?? {})
      .filter(([, s]) => s.dirty)
      .map(([p]) => p),
  );
  const editing = session ? session.peers().slice(0, 6) : [];
  const showPanel = (t: RightTab, focus?: string) => {
    setRightTab(t);
    setPanelOpen(true);
    // The section asked for comes into view once the tab has drawn.
    if (focus)
      requestAnimationFrame(() => document.querySelector(`[aria-label="Workspace panel"] [aria-label="${focus}"]`)?.scrollIntoView({ block: "start" }));
  };
  const openFile = (p: string) => {
    setMainPage(null);
    void files?.open(p);
  };
  const shortcuts: ShortcutItem[] = [
    { label: "Source Control", count: dirty.size, onClick: () => showPanel("git") },
    { label: "Pull Requests", count: openPrs.length, onClick: () => showPanel("git", "Pull requests") },
    { label: "Issues", count: links.data?.length ?? 0, onClick: () => showPanel("links") },
    { label: "Branches", onClick: () => showPanel("git", "Branch") },
    { label: "CI / CD", count: (execs.data ?? []).filter(isActive).length, onClick: () => setBottom("Output") },
    { label: "Deployments", onClick: () => setMainPage({ empty: "Deployments" }) },
    { label: "Environments", onClick: () => setMainPage({ empty: "Environments" }) },
  ];
  const startPending = (kind: Pending["kind"]) => {
    if (!menu || !active) return;
    const anchors = session ? makeAnchors(session.text, menu.startLine, menu.endLine) : {};
    setPending({ kind, path: active, startLine: menu.startLine, endLine: menu.endLine, originalText: menu.text, ...anchors });
    setMenu(null);
    setRightTab("comments");
    setPanelOpen(true);
  };

  return (
    <div className="flex h-full min-h-0 flex-col">
      <Header
        w={w}
        canEdit={rights.edit}
        repoMenus={
          <RepoMenus
            w={w}
            canEdit={rights.edit}
            manage={rights.manage}
            files={files}
            m={m}
            onSourceControl={() => showPanel("git")}
            onNewBranch={() => showPanel("git")}
          />
        }
        editing={editing}
        name={people.name}
        prMenu={
          w.repository && (
            <PrMenu
              open={openPrs}
              canEdit={rights.edit}
              onCreate={() => {
                setPrUi({ form: true, expanded: null });
                showPanel("git", "Pull requests");
              }}
              onPick={(id) => {
                setPrUi({ form: false, expanded: id });
                showPanel("git", "Pull requests");
              }}
            />
          )
        }
        onPanel={(t) => {
          setRightTab(t);
          setPanelOpen(true);
        }}
        panelOpen={panelOpen}
        togglePanel={() => setPanelOpen((o) => !o)}
        onShare={() => {
          setRightTab("links");
          setPanelOpen(true);
        }}
        onBack={() => setView("code")}
      />
      <div className="flex min-h-0 flex-1">
        <Explorer
          entries={listing.data ?? []}
          dirty={dirty}
          active={active}
          canEdit={rights.edit}
          mutations={m}
          onOpen={openFile}
          onRenamed={(f, t) => files?.renamed(f, t)}
          onDeleted={(p) => files?.deleted(p)}
          shortcuts={shortcuts}
        />
        <main className="flex min-w-0 flex-1 flex-col">
          <div role="tablist" aria-label="Open files" className="flex shrink-0 overflow-x-auto border-b border-border">
            {(tabs?.tabs ?? []).map((p) => (
              <div
                key={p}
                role="tab"
                aria-selected={p === active}
                aria-label={p}
                className={`group flex items-center gap-1 border-r border-border px-2 py-1.5 text-sm ${p === active ? "bg-surface-elevated" : ""}`}
              >
                <button
                  className="flex items-center gap-1"
                  onClick={() => {
                    setMainPage(null);
                    files?.activate(p);
                  }}
                >
                  <FileIcon path={p} />
                  {fileName(p)}
                </button>
                {tabs?.states[p]?.dirty && <span aria-label="Unsaved changes" className="h-1.5 w-1.5 rounded-full bg-amber-400" />}
                <button aria-label={`Close ${p}`} onClick={() => void files?.close(p)} className="text-text-muted hover:text-text">
                  <X size={12} />
                </button>
              </div>
            ))}
          </div>
          {state?.conflict && active && (
            <div role="alert" className="flex items-center gap-2 bg-amber-500/15 px-3 py-1.5 text-sm">
              <span className="mr-auto">This file changed on the server since you opened it.</span>
              <Button size="sm" variant="secondary" onClick={() => void files?.reload(active)}>
                Reload
              </Button>
            </div>
          )}
          <div className="relative min-h-0 flex-1" onClick={() => setMenu(null)}>
            {mainPage && "diff" in mainPage ? (
              <DiffView key={JSON.stringify(mainPage.diff)} workspaceId={w.id} target={mainPage.diff} onClose={() => setMainPage(null)} />
            ) : mainPage ? (
              <div className="mx-auto mt-16 flex max-w-sm flex-col items-center gap-2 text-center">
                <h2 className="text-lg font-semibold">{mainPage.empty}</h2>
                <p className="text-sm text-text-muted">Nothing to show for this workspace yet.</p>
              </div>
            ) : active && state && !state.loading ? (
              <CodeEditor
                key={active + (session ? ":live" : ":rest")}
                path={active}
                state={state}
                session={session}
                readOnly={!rights.edit}
                markers={markers}
                onEdit={(t) => {
                  if (!session) files?.edited(active, t);
                }}
                onSave={() => void files?.save(active)}
                onProblems={setProblems}
                onGlyph={() => {
                  setRightTab("comments");
                  setPanelOpen(true);
                }}
                onContext={(r) => setMenu(r)}
              />
            ) : active ? (
              <div className="p-6 text-sm text-text-muted">Loading…</div>
            ) : (
              <div className="mx-auto mt-16 flex max-w-sm flex-col items-center gap-2 text-center">
                <h2 className="text-lg font-semibold">{(listing.data ?? []).length ? "Select a file to edit" : "Nothing here yet"}</h2>
                <p className="text-sm text-text-muted">
                  {(listing.data ?? []).length
                    ? "Pick a file from the explorer on the left."
                    : rights.edit
                      ? "Create a file or folder in the explorer to start building."
                      : "Files added by editors will appear here."}
                </p>
              </div>
            )}
            {menu && (
              <div
                role="menu"
                aria-label="Line actions"
                className="fixed z-50 min-w-40 rounded-lg border border-border bg-surface p-1 text-sm text-text shadow-lg"
                ref={(el) => {
                  if (el) {
                    el.style.left = `${menu.x}px`;
                    el.style.top = `${menu.y}px`;
                  }
                }}
                onClick={(e) => e.stopPropagation()}
              >
                <button
                  role="menuitem"
                  className="block w-full rounded px-2 py-1.5 text-left hover:bg-surface-elevated"
                  onClick={() => startPending("comment")}
                >
                  Add comment
                </button>
                <button
                  role="menuitem"
                  className="block w-full rounded px-2 py-1.5 text-left hover:bg-surface-elevated"
                  onClick={() => startPending("suggest")}
                >
                  Suggest change
                </button>
              </div>
            )}
          </div>
          <BottomPanel workspaceId={w.id} canEdit={rights.edit} open={bottom} setOpen={setBottom} problems={active ? problems : []} name={people.name} />
          <footer
            aria-label="Status bar"
            className="flex shrink-0 items-center gap-3 overflow-hidden whitespace-nowrap border-t border-border px-3 py-1 text-xs text-text-muted"
          >
            <button onClick={() => setBottom(bottom === "Terminal" ? null : "Terminal")}>Terminal</button>
            {active && state ? (
              <>
                <span>{active}</span>
                <span>{state.language}</span>
                <span data-testid="save-state">{state.collab ? (session?.synced ? "Live" : "Syncing…") : state.dirty ? "Unsaved" : "Saved"}</span>
                {rights.edit && <span>⌘S to save</span>}
              </>
            ) : (
              <span>{(listing.data ?? []).filter((f) => f.kind !== "folder").length} items</span>
            )}
            {!rights.edit && <span className="ml-auto">Read-only</span>}
          </footer>
        </main>
        {panelOpen && (
          <aside aria-label="Workspace panel" className="flex w-80 shrink-0 flex-col border-l border-border">
            <div role="tablist" className="flex flex-wrap gap-1 border-b border-border p-1 text-xs">
              <PanelTab on={rightTab === "comments"} onClick={() => setRightTab("comments")}>
                Comments {(comments.data ?? []).filter((c) => !c.parentId && c.status === "open").length || ""}
              </PanelTab>
              <PanelTab on={rightTab === "ai"} onClick={() => setRightTab("ai")}>
                AI Insights {(suggestions.data ?? []).filter((x) => x.status === "open").length || ""}
              </PanelTab>
              <PanelTab on={rightTab === "agent"} onClick={() => setRightTab("agent")}>
                Agent
              </PanelTab>
              <PanelTab on={rightTab === "git"} onClick={() => setRightTab("git")}>
                Git
              </PanelTab>
              <PanelTab on={rightTab === "members"} onClick={() => setRightTab("members")}>
                Members
              </PanelTab>
              <PanelTab on={rightTab === "links"} onClick={() => setRightTab("links")}>
                Links
              </PanelTab>
              <PanelTab on={rightTab === "activity"} onClick={() => setRightTab("activity")}>
                Activity
              </PanelTab>
            </div>
            <div className="min-h-0 flex-1 overflow-y-auto">
              {rightTab === "comments" && (
                <CommentsPanel
                  comments={comments.data ?? []}
                  suggestions={suggestions.data ?? []}
                  activePath={active}
                  meId={me?.id ?? null}
                  canDecide={rights.decide}
                  pending={pending}
                  onPendingDone={() => setPending(null)}
                  linesOf={linesOf}
                  name={people.name}
                  onOpen={openFile}
                  m={m}
                />
              )}
              {rightTab === "ai" && <AiInsights workspaceId={w.id} activePath={active} onOpen={openFile} />}
              {rightTab === "agent" && <AgentPanel workspaceId={w.id} canEdit={rights.edit} onOpen={openFile} />}
              {rightTab === "git" && (
                <GitPanel
                  w={w}
                  canEdit={rights.edit}
                  manage={rights.manage}
                  files={files}
                  m={m}
                  onDiff={(diff) => setMainPage({ diff })}
                  prs={{
                    meId: me?.id ?? null,
                    mayDecide: rights.edit || rights.role === "reviewer",
                    members: w.members,
                    name: people.name,
                    ui: prUi,
                    setUi: setPrUi,
                  }}
                />
              )}
              {rightTab === "members" && <MembersPanel w={w} manage={rights.manage} m={m} />}
              {rightTab === "links" && <LinksPanel w={w} canEdit={rights.edit} manage={rights.manage} m={m} />}
              {rightTab === "activity" && <ActivityPanel workspaceId={w.id} name={people.name} />}
            </div>
            <AiAssistant workspaceId={w.id} activePath={active} onOpen={openFile} />
          </aside>
        )}
      </div>
    </div>
  );
}

function PanelTab({ on, onClick, disabled, children }: { on?: boolean; onClick?: () => void; disabled?: boolean; children: ReactNode }) {
  return (
    <button
      role="tab"
      aria-selected={!!on}
      disabled={disabled}
      onClick={onClick}
      className={`rounded px-2 py-1 disabled:opacity-50 ${on ? "bg-surface-elevated font-medium" : "text-text-muted"}`}
    >
      {children}
    </button>
  );
}

function Header({
  w,
  canEdit,
  repoMenus,
  prMenu,
  editing,
  name,
  onPanel,
  panelOpen,
  togglePanel,
  onShare,
  onBack,
}: {
  w: Workspace;
  canEdit: boolean;
  repoMenus: ReactNode;
  prMenu: ReactNode;
  editing: Array<{ id: string; name: string; color: string }>;
  name(id: string): string;
  onPanel(t: RightTab): void;
  panelOpen: boolean;
  togglePanel(): void;
  onShare(): void;
  onBack(): void;
}) {
  const shown = w.members.slice(0, 5);
  return (
    <header className="flex shrink-0 items-center gap-2 border-b border-border px-3 py-2 text-sm">
      <button onClick={onBack} className="text-text-muted hover:text-text">
        Code
      </button>
      <ChevronRight size={14} className="text-text-muted" />
      <h1 className="font-semibold">{w.name}</h1>
      {repoMenus}
      {!canEdit && <span className="rounded bg-surface-elevated px-1.5 py-0.5 text-xs">Read-only</span>}
      <div aria-label="Editing" className="ml-auto flex items-center -space-x-1">
        {editing.map((p, i) => (
          <span
            key={i}
            title={`${p.name} is editing`}
            data-editing={p.name}
            className="grid h-6 w-6 place-items-center rounded-full border-2 border-surface text-[10px] font-semibold text-white"
            ref={(el) => {
              if (el) el.style.backgroundColor = p.color;
            }}
          >
            {initials(p.name)}
          </span>
        ))}
      </div>
      <div aria-label="Members" className="flex items-center gap-0.5">
        {shown.map((x) => (
          <span
            key={x.userId}
            title={`${name(x.userId)} — ${ROLE_LABELS[x.role]}`}
            className="grid h-6 w-6 place-items-center rounded-full bg-surface-elevated text-[10px] font-semibold"
          >
            {initials(name(x.userId))}
          </span>
        ))}
        {w.members.length > 5 && <span className="text-xs text-text-muted">+{w.members.length - 5}</span>}
      </div>
      <span className="rounded bg-surface-elevated px-1.5 py-0.5 text-xs">{w.mode === "review" ? "Review" : "Live"}</span>
      <Button size="sm" variant="secondary" onClick={onShare}>
        Share
      </Button>
      {prMenu}
      <Menu.Root modal={false}>
        <Menu.Trigger asChild>
          <Button size="sm" variant="ghost">
            <PanelRight size={14} /> Panels
          </Button>
        </Menu.Trigger>
        <Menu.Portal>
          <Menu.Content align="end" className="z-50 min-w-40 rounded-lg border border-border bg-surface p-1 text-sm text-text shadow-lg">
            <Menu.Item className={ITEM} onSelect={() => onPanel("members")}>
              Members
            </Menu.Item>
            <Menu.Item className={ITEM} onSelect={() => onPanel("links")}>
              Links & CI
            </Menu.Item>
            <Menu.Item className={ITEM} onSelect={() => onPanel("activity")}>
              Activity
            </Menu.Item>
            <Menu.Item className={ITEM} onSelect={togglePanel}>
              {panelOpen ? "Hide panel" : "Show panel"}
            </Menu.Item>
            <Menu.Item className={ITEM} onSelect={onBack}>
              Back to Code
            </Menu.Item>
          </Menu.Content>
        </Menu.Portal>
      </Menu.Root>
    </header>
  );
}

/** The header's "Create PR" with the open pull requests (up to 6) beside it. */
function PrMenu({ open, canEdit, onCreate, onPick }: { open: PullRequest[]; canEdit: boolean; onCreate(): void; onPick(id: string): void }) {
  return (
    <div className="flex items-center">
      {canEdit && (
        <Button size="sm" onClick={onCreate}>
          Create PR
        </Button>
      )}
      <Menu.Root modal={false}>
        <Menu.Trigger asChild>
          <Button size="sm" variant="ghost" aria-label="Open pull requests">
            <ChevronDown size={14} />
          </Button>
        </Menu.Trigger>
        <Menu.Portal>
          <Menu.Content align="end" className="z-50 min-w-56 rounded-lg border border-border bg-surface p-1 text-sm text-text shadow-lg">
            <Menu.Label className="px-2 py-1 text-xs font-semibold uppercase text-text-muted">Open pull requests</Menu.Label>
            {open.length === 0 && <div className="px-2 py-1 text-xs text-text-muted">No open pull requests.</div>}
            {open.slice(0, 6).map((p) => (
              <Menu.Item key={p.id} className={ITEM} onSelect={() => onPick(p.id)}>
                #{p.number} {p.title}
              </Menu.Item>
            ))}
          </Menu.Content>
        </Menu.Portal>
      </Menu.Root>
    </div>
  );
}
