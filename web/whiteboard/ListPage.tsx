// The whiteboard list: side tabs, search, sort, board cards with their menu, templates and the new
// board dialog.
import * as Menu from "@radix-ui/react-dropdown-menu";
import { MoreHorizontal, Plus, Star } from "lucide-react";
import { useState, type FormEvent } from "react";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { askConfirm } from "@/ui/confirm";
import { Dialog } from "@/ui/dialog";
import { ErrorPanel, SkeletonRows } from "@/ui/misc";
import { useBoardMutations, useBoards, useTemplates, type Board, type Template } from "./api";
import { boardCountLine, collaboratorChips } from "./wording";

const TABS: Array<[string, string]> = [
  ["recent", "Recent"],
  ["mine", "My Whiteboards"],
  ["team", "Team Whiteboards"],
  ["project", "Project Whiteboards"],
  ["meeting", "Meeting Whiteboards"],
  ["shared", "Shared With Me"],
  ["templates", "Templates"],
  ["archived", "Archived"],
];
const SORTS: Array<[string, string]> = [
  ["recent", "Recent"],
  ["name", "Name"],
  ["created", "Created"],
  ["favorites", "Favorites"],
];
const ITEM = "cursor-pointer rounded-md px-2 py-1.5 outline-none data-[highlighted]:bg-surface-elevated";

export default function ListPage() {
  const [tab, setTab] = useState("recent");
  const [search, setSearch] = useState("");
  const [sort, setSort] = useState("recent");
  const [creating, setCreating] = useState(false);
  const boards = useBoards(tab, search.trim(), sort);
  const setView = useMainStore((s) => s.setActiveView);
  const m = useBoardMutations();
  const open = (id: string) => setView("canvas-board", { canvasId: id });
  return (
    <div className="flex h-full min-h-0">
      <nav aria-label="Whiteboard lists" className="flex w-52 shrink-0 flex-col gap-0.5 border-r border-border p-3">
        {TABS.map(([key, label]) => (
          <button
            key={key}
            onClick={() => setTab(key)}
            aria-current={tab === key ? "page" : undefined}
            className={`rounded-md px-2 py-1.5 text-left text-sm ${tab === key ? "bg-surface-elevated font-medium" : "text-text-muted hover:bg-surface-elevated"}`}
          >
            {label}
          </button>
        ))}
      </nav>
      <div className="flex min-w-0 flex-1 flex-col gap-4 overflow-y-auto p-6">
        <header className="flex flex-wrap items-center gap-2">
          <h1 className="mr-auto text-xl font-semibold">Whiteboards</h1>
          <input
            aria-label="Search whiteboards"
            placeholder="Search whiteboards…"
            value={search}
            onChange={(e) => setSearch(e.target.value)}
            className="w-64 min-w-0 shrink rounded-md border border-border bg-surface px-2 py-1.5 text-sm text-text"
          />
          <select
            aria-label="Sort"
            value={sort}
            onChange={(e) => setSort(e.target.value)}
            className="rounded-md border border-border bg-surface px-2 py-1.5 text-sm text-text"
          >
            {SORTS.map(([v, l]) => (
              <option key={v} value={v}>
                {l}
              </option>
            ))}
          </select>
          <Button className="shrink-0 whitespace-nowrap" onClick={() => setCreating(true)}>
            <Plus size={16} /> New Whiteboard
          </Button>
        </header>
        {tab === "templates" ? (
          <Templates
            onUse={(t) => m.create.mutate({ name: t.name, visibility: "team", templateId: t.builtin ? t.key : t.id }, { onSuccess: (b) => open(b.id) })}
          />
        ) : boards.isLoading ? (
          <SkeletonRows rows={4} />
        ) : boards.isError ? (
          <ErrorPanel onRetry={() => void boards.refetch()} />
        ) : !boards.data?.length ? (
          <div className="mx-auto mt-16 flex max-w-md flex-col items-center gap-3 text-center">
            <h2 className="text-lg font-semibold">No whiteboards yet</h2>
            <p className="text-sm text-text-muted">Think together, build visually. Create your first whiteboard to start mapping ideas to work.</p>
            <Button onClick={() => setCreating(true)}>Create Whiteboard</Button>
          </div>
        ) : (
          <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-3">
            {boards.data.map((b) => (
              <BoardCard key={b.id} board={b} onOpen={() => open(b.id)} />
            ))}
          </div>
        )}
      </div>
      <NewBoardDialog open={creating} onClose={() => setCreating(false)} onCreated={open} />
    </div>
  );
}

function BoardCard({ board: b, onOpen }: { board: Board; onOpen: () => void }) {
  const m = useBoardMutations();
  const remove = () =>
    void askConfirm({ title: `Delete "${b.name}"? This cannot be undone.`, confirmLabel: "Delete" }).then((ok) => ok && m.remove.mutate(b.id));
  const chips = collaboratorChips(b.collaboratorIds);
  return (
    <article aria-label={b.name} className="overflow-hidden rounded-lg border border-border bg-surface">
      <button onClick={onOpen} className="block h-24 w-full" style={{ background: b.coverColor || "#eef4ff" }} aria-label={`Open ${b.name}`} />
      <div className="flex items-start gap-2 p-3">
        <div className="min-w-0 flex-1">
          <button onClick={onOpen} className="block truncate text-left font-medium">
            {b.name}
          </button>
          <p className="text-xs text-text-muted">{boardCountLine(b.objectCount, b.updatedAt)}</p>
          <div className="mt-2 flex items-center gap-1">
            {chips.shown.map((c) => (
              <span key={c} className="grid h-6 w-6 place-items-center rounded-full bg-surface-elevated text-[10px] font-semibold">
                {c}
              </span>
            ))}
            {chips.more > 0 && <span className="text-xs text-text-muted">+{chips.more}</span>}
            {b.status === "archived" && <span className="ml-2 rounded bg-surface-elevated px-1.5 py-0.5 text-xs">Archived</span>}
          </div>
        </div>
        <button
          aria-label={b.isFavorite ? "Unfavourite" : "Favourite"}
          aria-pressed={b.isFavorite}
          onClick={() => m.favorite.mutate({ id: b.id, on: !b.isFavorite })}
        >
          <Star size={16} className={b.isFavorite ? "fill-amber-400 text-amber-400" : "text-text-muted"} />
        </button>
        <Menu.Root modal={false}>
          <Menu.Trigger aria-label={`Whiteboard menu ${b.name}`}>
            <MoreHorizontal size={16} />
          </Menu.Trigger>
          <Menu.Portal>
            <Menu.Content align="end" className="z-50 min-w-40 rounded-lg border border-border bg-surface p-1 text-sm text-text shadow-lg">
              <Menu.Item className={ITEM} onSelect={onOpen}>
                Open
              </Menu.Item>
              <Menu.Item className={ITEM} onSelect={() => m.duplicate.mutate(b.id)}>
                Duplicate
              </Menu.Item>
              <Menu.Item className={ITEM} onSelect={() => m.update.mutate({ id: b.id, patch: { status: b.status === "archived" ? "active" : "archived" } })}>
                {b.status === "archived" ? "Unarchive" : "Archive"}
              </Menu.Item>
              <Menu.Item className={ITEM} onSelect={remove}>
                Delete
              </Menu.Item>
            </Menu.Content>
          </Menu.Portal>
        </Menu.Root>
      </div>
    </article>
  );
}

function Templates({ onUse }: { onUse: (t: Template) => void }) {
  const t = useTemplates();
  if (t.isLoading) return <SkeletonRows rows={3} />;
  if (t.isError) return <ErrorPanel onRetry={() => void t.refetch()} />;
  const groups = new Map<string, Template[]>();
  for (const x of t.data ?? []) groups.set(x.category, [...(groups.get(x.category) ?? []), x]);
  return (
    <div className="flex flex-col gap-6">
      {[...groups].map(([cat, list]) => (
        <section key={cat} aria-label={cat}>
          <h2 className="mb-2 text-sm font-semibold text-text-muted">{cat}</h2>
          <div className="grid gap-3 sm:grid-cols-2 xl:grid-cols-3">
            {list.map((x) => (
              <button key={x.id} onClick={() => onUse(x)} className="rounded-lg border border-border bg-surface p-3 text-left hover:shadow-md">
                <span className="font-medium">{x.name}</span>
                {x.builtin && <span className="ml-2 rounded bg-surface-elevated px-1.5 py-0.5 text-xs">Built-in</span>}
                <p className="text-xs text-text-muted">{x.description}</p>
              </button>
            ))}
          </div>
        </section>
      ))}
    </div>
  );
}

const VISIBILITY: Array<[string, string]> = [
  ["private", "Private — only me & invited people"],
  ["team", "Team — organisation members"],
  ["organisation", "Organisation — everyone"],
];

function NewBoardDialog({ open, onClose, onCreated }: { open: boolean; onClose: () => void; onCreated: (id: string) => void }) {
  const [name, setName] = useState("");
  const [template, setTemplate] = useState("");
  const [visibility, setVisibility] = useState("team");
  const templates = useTemplates();
  const m = useBoardMutations();
  const submit = (e: FormEvent) => {
    e.preventDefault();
    const t = templates.data?.find((x) => x.id === template);
    m.create.mutate(
      { name: name.trim() || "Untitled Whiteboard", visibility, templateId: t ? (t.builtin ? t.key : t.id) : undefined },
      {
        onSuccess: (b) => {
          onClose();
          setName("");
          onCreated(b.id);
        },
      },
    );
  };
  return (
    <Dialog open={open} onOpenChange={(o) => !o && onClose()} title="New Whiteboard" description="Think together. Build visually.">
      <form onSubmit={submit} className="flex flex-col gap-3 text-sm">
        <label className="flex flex-col gap-1">
          Name
          <input
            autoFocus
            value={name}
            onChange={(e) => setName(e.target.value)}
            placeholder="e.g. Product Launch Plan"
            className="rounded-md border border-border bg-surface px-2 py-1.5"
          />
        </label>
        <label className="flex flex-col gap-1">
          Template
          <select value={template} onChange={(e) => setTemplate(e.target.value)} className="rounded-md border border-border bg-surface px-2 py-1.5">
            <option value="">Blank Whiteboard</option>
            {templates.data?.map((t) => (
              <option key={t.id} value={t.id}>
                {t.name}
              </option>
            ))}
          </select>
        </label>
        <label className="flex flex-col gap-1">
          Visibility
          <select value={visibility} onChange={(e) => setVisibility(e.target.value)} className="rounded-md border border-border bg-surface px-2 py-1.5">
            {VISIBILITY.map(([v, l]) => (
              <option key={v} value={v}>
                {l}
              </option>
            ))}
          </select>
        </label>
        <div className="flex justify-end gap-2">
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" disabled={m.create.isPending}>
            Create
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
