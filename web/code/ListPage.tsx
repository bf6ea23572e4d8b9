// The code workspace list: Overview with counts and recent workspaces, My Workspaces, Archived,
// search, cards and the new-workspace dialog.
import { Plus, Trash2 } from "lucide-react";
import { useState, type FormEvent } from "react";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { askConfirm } from "@/ui/confirm";
import { Dialog } from "@/ui/dialog";
import { ErrorPanel, SkeletonRows } from "@/ui/misc";
import { useListMutations, useWorkspaces, type Workspace } from "./api";
import { initials, useMe, usePeople } from "./people";
import { roleOf } from "./rights";
import { formatDateTime } from "@/ui/dates";

const TABS: Array<[string, string]> = [
  ["overview", "Overview"],
  ["mine", "My Workspaces"],
  ["archived", "Archived"],
];

export default function ListPage() {
  const [tab, setTab] = useState("overview");
  const [search, setSearch] = useState("");
  const [creating, setCreating] = useState(false);
  const list = useWorkspaces(search.trim(), tab === "archived" ? "archived" : "active");
  const me = useMe();
  const setView = useMainStore((s) => s.setActiveView);
  const open = (id: string) => setView("code-workspace", { codeWorkspaceId: id });
  const all = list.data ?? [];
  // The server lists every archived workspace the user belongs to; the tab shows the ones they own.
  const shown = tab === "archived" ? all.filter((w) => roleOf(w, me?.id) === "owner") : tab === "overview" ? all.slice(0, 4) : all;
  return (
    <div className="flex h-full min-h-0 flex-col gap-4 overflow-y-auto p-6">
      <header className="flex items-center gap-2">
        <h1 className="mr-auto text-xl font-semibold">Code</h1>
        <input
          aria-label="Search workspaces"
          placeholder="Search workspaces…"
          value={search}
          onChange={(e) => setSearch(e.target.value)}
          className="w-64 rounded-md border border-border bg-surface px-2 py-1.5 text-sm text-text"
        />
        <Button onClick={() => setCreating(true)}>
          <Plus size={16} /> New Workspace
        </Button>
      </header>
      <nav aria-label="Workspace lists" className="flex gap-1 border-b border-border">
        {TABS.map(([k, l]) => (
          <button
            key={k}
            onClick={() => setTab(k)}
            aria-current={tab === k ? "page" : undefined}
            className={`px-3 py-2 text-sm ${tab === k ? "border-b-2 border-primary font-medium" : "text-text-muted"}`}
          >
            {l}
          </button>
        ))}
      </nav>
      {tab === "overview" && (
        <section aria-label="Overview" className="flex flex-col gap-3">
          <div>
            <h2 className="text-lg font-semibold">Collaborative engineering</h2>
            <p className="text-sm text-text-muted">
              Open a shared workspace, edit code together in real time, review changes, and ship pull requests — without leaving Corvanta.
            </p>
          </div>
          <div className="grid grid-cols-3 gap-3">
            <Count label="Active workspaces" value={all.length} />
            <Count label="Members collaborating" value={new Set(all.flatMap((w) => w.members.map((m) => m.userId))).size} />
            <Count label="Connected repositories" value={all.filter((w) => w.repositoryId).length} />
          </div>
          {all.length > 0 && <h3 className="text-sm font-semibold text-text-muted">Recent workspaces</h3>}
        </section>
      )}
      {/* Until the user is known, the owned archived ones are not: no empty text before that. */}
      {list.isLoading || (tab === "archived" && !me) ? (
        <SkeletonRows rows={3} />
      ) : list.isError ? (
        <ErrorPanel onRetry={() => void list.refetch()} />
      ) : !shown.length ? (
        tab === "archived" ? (
          <div className="mx-auto mt-10 flex max-w-md flex-col items-center gap-2 text-center">
            <h2 className="text-lg font-semibold">No archived workspaces</h2>
            <p className="text-sm text-text-muted">Archived workspaces you own will show up here.</p>
          </div>
        ) : (
          <div className="mx-auto mt-10 flex max-w-md flex-col items-center gap-3 text-center">
            <h2 className="text-lg font-semibold">No workspaces yet</h2>
            <p className="text-sm text-text-muted">
              {tab === "overview"
                ? "Create your first code workspace to start collaborating on a repository with your team."
                : "A workspace is a shared coding environment — create one to start building together."}
            </p>
            <Button onClick={() => setCreating(true)}>Create Workspace</Button>
          </div>
        )
      ) : (
        <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-3">
          {shown.map((w) => (
            <Card key={w.id} w={w} onOpen={() => open(w.id)} />
          ))}
        </div>
      )}
      <NewWorkspaceDialog open={creating} onClose={() => setCreating(false)} onCreated={open} />
    </div>
  );
}

function Count({ label, value }: { label: string; value: number }) {
  return (
    <div className="rounded-lg border border-border bg-surface p-3">
      <div className="text-2xl font-semibold">{value}</div>
      <div className="text-xs text-text-muted">{label}</div>
    </div>
  );
}

function Card({ w, onOpen }: { w: Workspace; onOpen: () => void }) {
  const people = usePeople();
  const m = useListMutations();
  const remove = () =>
    void askConfirm({ title: `Delete "${w.name}"? This cannot be undone.`, confirmLabel: "Delete" }).then((ok) => ok && m.remove.mutate(w.id));
  const shown = w.members.slice(0, 4);
  return (
    <article aria-label={w.name} className="flex flex-col gap-2 rounded-lg border border-border bg-surface p-3">
      <div className="flex items-start gap-2">
        <button onClick={onOpen} className="min-w-0 flex-1 truncate text-left font-medium">
          {w.name}
        </button>
        <span className="rounded bg-surface-elevated px-1.5 py-0.5 text-xs">{w.mode === "review" ? "Review" : "Live"}</span>
        {w.status === "active" && (
          <button aria-label={`Delete ${w.name}`} onClick={remove} className="text-text-muted hover:text-text">
            <Trash2 size={14} />
          </button>
        )}
      </div>
      <p className="text-xs text-text-muted">
        {w.repository?.name ?? "Local workspace"} · {w.defaultBranch ?? w.repository?.defaultBranch ?? "main"}
      </p>
      <div className="flex items-center gap-1">
        {shown.map((x) => (
          <span
            key={x.userId}
            title={people.name(x.userId)}
            className="grid h-6 w-6 place-items-center rounded-full bg-surface-elevated text-[10px] font-semibold"
          >
            {initials(people.name(x.userId))}
          </span>
        ))}
        {w.members.length > 4 && <span className="text-xs text-text-muted">+{w.members.length - 4}</span>}
        <span className="ml-auto text-xs text-text-muted">{formatDateTime(w.updatedAt)}</span>
      </div>
    </article>
  );
}

function NewWorkspaceDialog({ open, onClose, onCreated }: { open: boolean; onClose: () => void; onCreated: (id: string) => void }) {
  const [name, setName] = useState("");
  const [description, setDescription] = useState("");
  const [mode, setMode] = useState<"live" | "review">("live");
  const m = useListMutations();
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (!name.trim()) return;
    m.create.mutate(
      { name: name.trim(), description, mode },
      {
        onSuccess: (w) => {
          onClose();
          setName("");
          setDescription("");
          onCreated(w.id);
        },
      },
    );
  };
  const MODES: Array<["live" | "review", string, string]> = [
    ["live", "Live", "Everyone with edit access writes code together."],
    ["review", "Review", "Reviewers comment and suggest; they can't edit directly."],
  ];
  return (
    <Dialog open={open} onOpenChange={(o) => !o && onClose()} title="New code workspace">
      <form onSubmit={submit} className="flex flex-col gap-3 text-sm">
        <label className="flex flex-col gap-1">
          Name
          <input
            autoFocus
            value={name}
            onChange={(e) => setName(e.target.value)}
            placeholder="Payment Service"
            className="rounded-md border border-border bg-surface px-2 py-1.5"
          />
        </label>
        <label className="flex flex-col gap-1">
          Description
          <textarea
            value={description}
            onChange={(e) => setDescription(e.target.value)}
            placeholder="What are you building together?"
            className="rounded-md border border-border bg-surface px-2 py-1.5"
          />
        </label>
        <fieldset className="flex flex-col gap-2">
          <legend className="mb-1">Collaboration mode</legend>
          {MODES.map(([v, l, d]) => (
            <label key={v} className={`flex cursor-pointer flex-col rounded-md border p-2 ${mode === v ? "border-primary" : "border-border"}`}>
              <span className="flex items-center gap-2">
                <input type="radio" name="mode" checked={mode === v} onChange={() => setMode(v)} />
                {l}
              </span>
              <span className="text-xs text-text-muted">{d}</span>
            </label>
          ))}
        </fieldset>
        <div className="flex justify-end gap-2">
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" disabled={!name.trim() || m.create.isPending}>
            Create
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
