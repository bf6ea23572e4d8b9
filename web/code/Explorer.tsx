// The explorer: the file tree with inline fields for new entries and renames, and the shortcuts.
import { ChevronDown, ChevronRight, FilePlus, FolderPlus, Pencil, Trash2 } from "lucide-react";
import { useRef, useState } from "react";
import { toast } from "@/store/toasts";
import type { useCodeMutations } from "./api";
import { buildTree, nameError, renamedPath, type FileEntry, type TreeNode } from "./tree";
import { FileIcon } from "./FileIcon";

type Field = { kind: "new-file" | "new-folder"; parent: string } | { kind: "rename"; path: string };

interface Props {
  entries: FileEntry[];
  dirty: Set<string>;
  active: string | null;
  canEdit: boolean;
  mutations: ReturnType<typeof useCodeMutations>;
  onOpen(path: string): void;
  onRenamed(from: string, to: string): void;
  onDeleted(path: string): void;
  shortcuts: ShortcutItem[];
}

export function Explorer(p: Props) {
  const [collapsed, setCollapsed] = useState<Set<string>>(new Set());
  const [field, setField] = useState<Field | null>(null);
  const tree = buildTree(p.entries);
  const toggle = (path: string) =>
    setCollapsed((c) => {
      const n = new Set(c);
      if (n.has(path)) n.delete(path);
      else n.add(path);
      return n;
    });

  const commit = (value: string) => {
    const f = field;
    setField(null);
    if (!f) return;
    const name = value.trim();
    if (f.kind === "rename") {
      const cur = f.path.slice(f.path.lastIndexOf("/") + 1);
      if (!name || name === cur) return;
      const to = renamedPath(f.path, name);
      p.mutations.rename.mutate(
        { from: f.path, to },
        {
          onSuccess: () => {
            p.onRenamed(f.path, to);
            toast.success(`Renamed ${f.path} → ${to}`);
          },
        },
      );
      return;
    }
    if (!name) return;
    const path = (f.parent ? f.parent + "/" : "") + name;
    const kind = f.kind === "new-file" ? "file" : "folder";
    p.mutations.createEntry.mutate(
      { path, kind },
      {
        onSuccess: () => {
          if (kind === "file") p.onOpen(path);
        },
      },
    );
  };

  const row = (n: TreeNode, depth: number) => {
    const open = !collapsed.has(n.path);
    const renaming = field?.kind === "rename" && field.path === n.path;
    return (
      <li key={n.path}>
        {renaming ? (
          <InlineField depth={depth} initial={n.name} placeholder={n.folder ? "folder name" : "file.ts"} onCommit={commit} onCancel={() => setField(null)} />
        ) : (
          <div
            className={`group flex items-center gap-1 rounded px-1 py-0.5 text-sm ${p.active === n.path ? "bg-surface-elevated" : "hover:bg-surface-elevated"}`}
          >
            <button
              className="flex min-w-0 flex-1 items-center gap-1 text-left"
              onClick={() => (n.folder ? toggle(n.path) : p.onOpen(n.path))}
              aria-label={n.path}
              aria-expanded={n.folder ? open : undefined}
              data-depth={depth}
            >
              <span
                className="shrink-0"
                ref={(el) => {
                  if (el) el.style.paddingLeft = `${depth * 12}px`;
                }}
              />
              {n.folder ? open ? <ChevronDown size={14} /> : <ChevronRight size={14} /> : <FileIcon path={n.path} />}
              <span className="truncate">{n.name}</span>
              {p.dirty.has(n.path) && <span aria-label="Unsaved changes" className="ml-1 h-1.5 w-1.5 rounded-full bg-amber-400" />}
            </button>
            {p.canEdit && (
              <span className="hidden shrink-0 items-center gap-1 group-hover:flex group-focus-within:flex">
                {n.folder && (
                  <button aria-label={`New file in ${n.path}`} onClick={() => setField({ kind: "new-file", parent: n.path })}>
                    <FilePlus size={12} />
                  </button>
                )}
                <button aria-label={`Rename ${n.path}`} onClick={() => setField({ kind: "rename", path: n.path })}>
                  <Pencil size={12} />
                </button>
                <button aria-label={`Delete ${n.path}`} onClick={() => p.mutations.remove.mutate(n.path, { onSuccess: () => p.onDeleted(n.path) })}>
                  <Trash2 size={12} />
                </button>
              </span>
            )}
          </div>
        )}
        {n.folder && open && (
          <ul>
            {field && field.kind !== "rename" && field.parent === n.path && (
              <li>
                <InlineField
                  depth={depth + 1}
                  placeholder={field.kind === "new-file" ? "file.ts" : "folder name"}
                  onCommit={commit}
                  onCancel={() => setField(null)}
                />
              </li>
            )}
            {n.children.map((c) => row(c, depth + 1))}
          </ul>
        )}
      </li>
    );
  };

  return (
    <aside aria-label="Explorer" className="flex w-60 shrink-0 flex-col border-r border-border">
      <div className="flex items-center gap-1 px-2 py-2 text-xs font-semibold uppercase text-text-muted">
        <span className="mr-auto">Explorer</span>
        {p.canEdit && (
          <>
            <button aria-label="New file" title="New file" onClick={() => setField({ kind: "new-file", parent: "" })}>
              <FilePlus size={14} />
            </button>
            <button aria-label="New folder" title="New folder" onClick={() => setField({ kind: "new-folder", parent: "" })}>
              <FolderPlus size={14} />
            </button>
          </>
        )}
      </div>
      <ul className="min-h-0 flex-1 overflow-y-auto px-1">
        {field && field.kind !== "rename" && field.parent === "" && (
          <li>
            <InlineField depth={0} placeholder={field.kind === "new-file" ? "file.ts" : "folder name"} onCommit={commit} onCancel={() => setField(null)} />
          </li>
        )}
        {tree.map((n) => row(n, 0))}
        {!tree.length && !field && (
          <li className="px-2 py-3 text-xs text-text-muted">{p.canEdit ? "Empty workspace — create your first file." : "No files yet."}</li>
        )}
      </ul>
      <nav aria-label="Workspace shortcuts" className="flex flex-col border-t border-border py-1 text-sm">
        {p.shortcuts.map((x) => (
          <Shortcut key={x.label} {...x} />
        ))}
      </nav>
    </aside>
  );
}

export interface ShortcutItem {
  label: string;
  count?: number;
  onClick?: () => void;
}
function Shortcut({ label, count, onClick }: ShortcutItem) {
  return (
    <button onClick={onClick} disabled={!onClick} className="flex items-center px-3 py-1 text-left text-text-muted enabled:hover:text-text disabled:opacity-60">
      <span className="mr-auto">{label}</span>
      {!!count && <span className="rounded bg-surface-elevated px-1.5 text-xs">{count}</span>}
    </button>
  );
}

export function InlineField({
  depth,
  initial = "",
  placeholder,
  onCommit,
  onCancel,
}: {
  depth: number;
  initial?: string;
  placeholder: string;
  onCommit(v: string): void;
  onCancel(): void;
}) {
  const [value, setValue] = useState(initial);
  const error = value.trim() ? nameError(value) : null;
  const done = useRef(false);
  const finish = (commitIt: boolean) => {
    if (done.current) return;
    done.current = true;
    if (commitIt && !error) onCommit(value);
    else onCancel();
  };
  return (
    <div
      className="px-1 py-0.5"
      ref={(el) => {
        if (el) el.style.paddingLeft = `${depth * 12 + 4}px`;
      }}
    >
      <input
        autoFocus
        value={value}
        placeholder={placeholder}
        aria-label={placeholder}
        aria-invalid={!!error}
        onChange={(e) => setValue(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter") {
            e.preventDefault();
            if (!error) finish(true);
          } else if (e.key === "Escape") finish(false);
        }}
        // A blur because the whole window lost focus (another window came to the front) is not the
        // user leaving the field: it stays open, as it is, for their return.
        onBlur={() => {
          if (document.hasFocus()) finish(true);
        }}
        className={`w-full rounded border bg-surface px-1 py-0.5 text-sm ${error ? "border-red-500" : "border-border"}`}
      />
      {error && (
        <p role="alert" className="text-xs text-red-500">
          {error}
        </p>
      )}
    </div>
  );
}
