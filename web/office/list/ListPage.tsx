// The office list: tabs and storage, create cards, filters, rows or cards with their menus, bulk
// actions, uploads, folders and the dialogs.
import * as Menu from "@radix-ui/react-dropdown-menu";
import { ArrowRight, FileSpreadsheet, FileText, Folder as FolderIcon, LayoutGrid, List, MessageSquare, MoreHorizontal, Presentation, Star } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { copyText } from "@/native/clipboard";
import { serviceProfile } from "@/native/test-settings";
import { useHasPermission } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { friendlyAuthMessage } from "@/api/errors";
import { createDocument, docPath, runAll, useDocumentList, useFolders, type ListFilters, type OfficeDoc, type Template } from "../api";
import {
  accessLink,
  CREATE_RIGHT,
  DEFAULT_SORT,
  initials,
  KIND_LABEL,
  KIND_PLURAL,
  kindOf,
  modifiedLabel,
  nextSort,
  officeSize,
  plural,
  rightsOf,
  ROLE_LABEL,
  sortDocs,
  type Kind,
  type SortColumn,
} from "../rules";
import { MoveDialog, NameDialog, RequestDialog, ShareDialog, TemplateGallery, useMemberNames, VersionsDialog } from "./Dialogs";
import { OfficeUploadPanel, useOfficeUploads } from "./uploads";
import { StorageDialog } from "./StorageDialog";

const TABS: Array<[string, string]> = [
  ["recent", "Recent"],
  ["mine", "My Documents"],
  ["shared", "Shared with Me"],
  ["sharedByMe", "Shared by Me"],
  ["team", "Team Documents"],
  ["starred", "Starred"],
  ["trash", "Trash"],
];
const ITEM = "cursor-pointer rounded-md px-2 py-1.5 outline-none data-[highlighted]:bg-surface-elevated";
const INPUT = "h-9 rounded-md border border-border bg-background px-2 text-sm";
// The name column keeps room for a title however narrow the window; the owner is only an avatar.
const ROW_COLUMNS = "grid grid-cols-[2rem_minmax(8rem,1fr)_4rem_9.5rem_5rem_2rem]";
const ICON: Record<Kind, typeof FileText> = { doc: FileText, sheet: FileSpreadsheet, slides: Presentation };

type Open = { kind: "rename" | "move" | "share" | "versions"; doc: OfficeDoc } | { kind: "folder" | "templates" | "request" | "storage" } | null;

export default function ListPage() {
  const setView = useMainStore((s) => s.setActiveView);
  const canCreate = { doc: useHasPermission(CREATE_RIGHT.doc), sheet: useHasPermission(CREATE_RIGHT.sheet), slides: useHasPermission(CREATE_RIGHT.slides) };
  const canUpload = useHasPermission("collaboration.file.upload");
  const canShareRight = useHasPermission("office.file.share");
  const [tab, setTab] = useState("recent");
  const [kind, setKind] = useState("");
  const [search, setSearch] = useState("");
  const [q, setQ] = useState("");
  const [ownerId, setOwnerId] = useState("");
  const [editedAfter, setEditedAfter] = useState("");
  const [folderId, setFolderId] = useState<string | null>(null);
  const [sort, setSort] = useState(DEFAULT_SORT);
  const [grid, setGrid] = useState(false);
  const [selected, setSelected] = useState<Set<string>>(new Set());
  const [dialog, setDialog] = useState<Open>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const members = useMemberNames();
  const folders = useFolders();

  useEffect(() => {
    const t = setTimeout(() => setQ(search.trim()), 300);
    return () => clearTimeout(t);
  }, [search]);
  const filters: ListFilters = { view: tab, kind, q, ownerId, editedAfter, folderId };
  const list = useDocumentList(filters);
  useEffect(() => setSelected(new Set()), [JSON.stringify(filters)]); // eslint-disable-line react-hooks/exhaustive-deps
  const uploads = useOfficeUploads(useCallback(() => list.reload(), [list.reload])); // eslint-disable-line react-hooks/exhaustive-deps

  const open = (d: OfficeDoc) => {
    if (!d.deletedAt) setView("office-document", { officeDocumentId: d.id });
  };
  const create = (k: Kind, templateId?: string, title?: string) =>
    createDocument({ kind: k, title: title ?? `Untitled ${KIND_LABEL[k].toLowerCase()}`, templateId, folderId }).then((d) => open(d), errorToast);
  const docs = sortDocs(list.docs, sort, members.name);
  const bulk = async (what: "star" | "trash" | "restore" | "delete") => {
    const items = list.docs.filter((d) => selected.has(d.id));
    const calls = items.map((d) =>
      what === "star"
        ? { path: docPath(d.id, "/star"), method: d.starred ? "DELETE" : "POST" }
        : what === "trash"
          ? { path: docPath(d.id), method: "DELETE" }
          : what === "restore"
            ? { path: docPath(d.id, "/restore"), method: "POST" }
            : { path: docPath(d.id, "/permanent"), method: "DELETE" },
    );
    const { ok, failure } = await runAll(calls);
    const n = plural(ok, "item");
    if (ok)
      toast.success(
        what === "star" ? `Updated ${n}` : what === "trash" ? `Moved ${n} to trash` : what === "restore" ? `Restored ${n}` : `Deleted ${n} permanently`,
      );
    if (failure) toast.error(friendlyAuthMessage(failure, "Something went wrong. Please try again."));
    setSelected(new Set());
    list.reload();
  };
  const toggle = (id: string) =>
    setSelected((s) => {
      const n = new Set(s);
      if (n.has(id)) n.delete(id);
      else n.add(id);
      return n;
    });
  const folderRows = tab !== "trash" && !q ? (folders.data ?? []).filter((f) => f.parentId === folderId) : [];
  const anyCreate = canCreate.doc || canCreate.sheet || canCreate.slides;
  const sortButton = (c: SortColumn, label: string) => (
    <button
      className="text-left font-medium"
      aria-sort={sort.column === c ? (sort.dir === "asc" ? "ascending" : "descending") : undefined}
      onClick={() => setSort(nextSort(sort, c))}
    >
      {label}
    </button>
  );

  return (
    <div
      className="flex h-full min-h-0"
      onDragOver={(e) => canUpload && e.preventDefault()}
      onDrop={(e) => {
        if (!canUpload) return;
        e.preventDefault();
        uploads.add(e.dataTransfer.files);
      }}
    >
      <nav aria-label="Office lists" className="flex w-56 shrink-0 flex-col gap-0.5 border-r border-border p-3">
        <h2 className="px-2 font-semibold">Office</h2>
        <p className="px-2 pb-2 text-xs text-text-muted">Documents, sheets &amp; presentations</p>
        {TABS.map(([key, label]) => (
          <button
            key={key}
            onClick={() => {
              setTab(key);
              setFolderId(null);
            }}
            aria-current={tab === key ? "page" : undefined}
            className={`rounded-md px-2 py-1.5 text-left text-sm ${tab === key ? "bg-surface-elevated font-medium" : "text-text-muted hover:bg-surface-elevated"}`}
          >
            {label}
          </button>
        ))}
        <StorageLine onManage={() => setView("files")} />
      </nav>
      <div className="flex min-w-0 flex-1 flex-col gap-4 overflow-y-auto p-6">
        <header>
          <h1 className="text-xl font-semibold">Office</h1>
          <p className="text-sm text-text-muted">Create, edit and collaborate on documents, spreadsheets and presentations.</p>
        </header>
        <section aria-label="Create new" className="flex flex-wrap gap-2">
          {(
            [
              ["doc", "Write and collaborate"],
              ["sheet", "Analyze and track"],
              ["slides", "Present your ideas"],
            ] as const
          )
            .filter(([k]) => canCreate[k])
            .map(([k, sub]) => (
              <CreateCard key={k} title={KIND_LABEL[k]} sub={sub} onClick={() => void create(k)} />
            ))}
          {canUpload && <CreateCard title="Upload files" sub="From your device" onClick={() => fileInput.current?.click()} />}
          <CreateCard title="New Folder" sub="Organize your files" onClick={() => setDialog({ kind: "folder" })} />
          <input
            ref={fileInput}
            type="file"
            multiple
            hidden
            data-testid="office-upload-input"
            onChange={(e) => {
              uploads.add(e.target.files);
              e.target.value = "";
            }}
          />
        </section>
        <section aria-label="Filters" className="flex flex-wrap items-center gap-2">
          <input
            aria-label="Search documents"
            placeholder="Search documents by name or content…"
            value={search}
            onChange={(e) => setSearch(e.target.value)}
            className={INPUT + " w-72"}
          />
          <select aria-label="Type" value={kind} onChange={(e) => setKind(e.target.value)} className={INPUT}>
            <option value="">All types</option>
            {(Object.keys(KIND_PLURAL) as Kind[]).map((k) => (
              <option key={k} value={k}>
                {KIND_PLURAL[k]}
              </option>
            ))}
          </select>
          <select aria-label="Owner" value={ownerId} onChange={(e) => setOwnerId(e.target.value)} className={INPUT}>
            <option value="">All owners</option>
            {members.list.map((m) => (
              <option key={m.userId} value={m.userId}>
                {m.name}
              </option>
            ))}
          </select>
          <input
            type="date"
            aria-label="Edited after"
            title="Only show documents edited after this date"
            value={editedAfter}
            onChange={(e) => setEditedAfter(e.target.value)}
            className={INPUT}
          />
          <Button
            variant="ghost"
            size="sm"
            onClick={() => {
              setSearch("");
              setQ("");
              setKind("");
              setOwnerId("");
              setEditedAfter("");
            }}
          >
            Clear filters
          </Button>
          <span className="flex-1" />
          <Button variant="secondary" size="sm" onClick={() => setDialog({ kind: "templates" })}>
            Templates
          </Button>
          <Button variant="secondary" size="sm" onClick={() => setDialog({ kind: "request" })}>
            Request
          </Button>
          <Button variant="secondary" size="sm" onClick={() => setDialog({ kind: "storage" })}>
            Storage
          </Button>
          <Button variant="ghost" size="icon" aria-label="Grid" aria-pressed={grid} onClick={() => setGrid(true)}>
            <LayoutGrid size={16} />
          </Button>
          <Button variant="ghost" size="icon" aria-label="List" aria-pressed={!grid} onClick={() => setGrid(false)}>
            <List size={16} />
          </Button>
        </section>
        {folderId && (
          <button className="self-start text-sm text-primary" onClick={() => setFolderId(folders.data?.find((f) => f.id === folderId)?.parentId ?? null)}>
            ← Back
          </button>
        )}
        {selected.size > 0 && (
          <div role="toolbar" aria-label="Selection" className="flex items-center gap-2 rounded-md bg-surface-elevated p-2 text-sm">
            <span>{selected.size} selected</span>
            {tab === "trash" ? (
              <>
                <Button size="sm" onClick={() => void bulk("restore")}>
                  Restore
                </Button>
                <Button size="sm" variant="secondary" onClick={() => void bulk("delete")}>
                  Delete forever
                </Button>
              </>
            ) : (
              <>
                <Button size="sm" onClick={() => void bulk("star")}>
                  Star
                </Button>
                <Button size="sm" variant="secondary" onClick={() => void bulk("trash")}>
                  Move to trash
                </Button>
              </>
            )}
          </div>
        )}
        {folderRows.length > 0 && (
          <ul aria-label="Folders" className="flex flex-wrap gap-2">
            {folderRows.map((f) => (
              <li key={f.id}>
                <Button variant="secondary" size="sm" onClick={() => setFolderId(f.id)}>
                  <FolderIcon size={14} /> {f.name}
                </Button>
              </li>
            ))}
          </ul>
        )}
        {!list.loading && !list.error && docs.length === 0 ? (
          tab === "trash" ? (
            <Empty title="Trash is empty" text="Deleted documents will appear here." />
          ) : (
            <Empty
              title="No documents yet"
              text={anyCreate ? "Create your first document, spreadsheet or presentation." : "Documents shared with you will appear here."}
            />
          )
        ) : grid ? (
          <div className="grid gap-3 sm:grid-cols-2 xl:grid-cols-3" role="list" aria-label="Documents">
            {docs.map((d) => (
              <DocItem
                key={d.id}
                d={d}
                grid
                ownerName={members.name(d.ownerId)}
                selected={selected.has(d.id)}
                onSelect={() => toggle(d.id)}
                onOpen={() => open(d)}
                act={(k) => setDialog({ kind: k, doc: d })}
                reload={list.reload}
                canShare={canShareRight}
              />
            ))}
          </div>
        ) : (
          <div role="table" aria-label="Documents" className="flex flex-col text-sm">
            <div role="row" className={`${ROW_COLUMNS} gap-2 border-b border-border px-2 py-1 text-text-muted`}>
              <span />
              {sortButton("name", "Name")}
              {sortButton("owner", "Owner")}
              {sortButton("modified", "Last modified")}
              <span>Size</span>
              <span />
            </div>
            {docs.map((d) => (
              <DocItem
                key={d.id}
                d={d}
                ownerName={members.name(d.ownerId)}
                selected={selected.has(d.id)}
                onSelect={() => toggle(d.id)}
                onOpen={() => open(d)}
                act={(k) => setDialog({ kind: k, doc: d })}
                reload={list.reload}
                canShare={canShareRight}
              />
            ))}
          </div>
        )}
        {list.error != null && (
          <p role="alert" className="text-sm text-error-text">
            {friendlyAuthMessage(list.error, "Could not load documents")}
          </p>
        )}
        {list.more && (
          <Button variant="secondary" className="self-center" disabled={list.loading} onClick={list.loadMore}>
            Load more documents
          </Button>
        )}
      </div>
      <OfficeUploadPanel rows={uploads.rows} onCancel={uploads.cancel} onClear={uploads.clear} />
      {dialog?.kind === "folder" && (
        <NameDialog
          title="Create folder"
          label="Folder name"
          onClose={() => setDialog(null)}
          submit={(name) =>
            apiRequest<{ id: string }>("/office/folders", { method: "POST", body: { name, parentId: folderId } }).then((f) => {
              void folders.refetch();
              setFolderId(f.id);
            })
          }
        />
      )}
      {dialog?.kind === "rename" && (
        <NameDialog
          title="Rename document"
          label="Title"
          initial={dialog.doc.title}
          onClose={() => setDialog(null)}
          submit={(title) =>
            apiRequest(docPath(dialog.doc.id), { method: "PATCH", body: { title } }).then(() => {
              toast.success("Renamed");
              list.reload();
            })
          }
        />
      )}
      {dialog?.kind === "move" && <MoveDialog doc={dialog.doc} onClose={() => setDialog(null)} onMoved={list.reload} />}
      {dialog?.kind === "share" && <ShareDialog doc={dialog.doc} onClose={() => setDialog(null)} />}
      {dialog?.kind === "versions" && <VersionsDialog doc={dialog.doc} onClose={() => setDialog(null)} />}
      {dialog?.kind === "request" && <RequestDialog onClose={() => setDialog(null)} />}
      {dialog?.kind === "storage" && <StorageDialog onClose={() => setDialog(null)} />}
      {dialog?.kind === "templates" && (
        <TemplateGallery
          onClose={() => setDialog(null)}
          onUse={(t: Template) => {
            setDialog(null);
            void create(kindOf(t.kind), t.id, t.title);
          }}
        />
      )}
    </div>
  );
}

function CreateCard({ title, sub, onClick }: { title: string; sub: string; onClick(): void }) {
  return (
    <button onClick={onClick} className="flex w-44 flex-col rounded-lg border border-border bg-surface p-3 text-left hover:shadow-md">
      <span className="font-medium">{title}</span>
      <span className="text-xs text-text-muted">{sub}</span>
    </button>
  );
}

function Empty({ title, text }: { title: string; text: string }) {
  return (
    <div className="mx-auto mt-12 flex max-w-md flex-col items-center gap-2 text-center">
      <h2 className="text-lg font-semibold">{title}</h2>
      <p className="text-sm text-text-muted">{text}</p>
    </div>
  );
}

function StorageLine({ onManage }: { onManage(): void }) {
  const usage = useQuery({
    queryKey: ["office", "usage"],
    queryFn: () => apiRequest<{ organisation: { usedBytes: number; limitBytes: number } }>("/files/usage"),
    staleTime: 60_000,
  });
  const o = usage.data?.organisation;
  if (!o) return null;
  const pct = o.limitBytes ? (o.usedBytes / o.limitBytes) * 100 : 0;
  return (
    <div className="mt-auto flex flex-col gap-1 px-2 pt-4 text-xs text-text-muted">
      <span>
        {officeSize(o.usedBytes)} of {officeSize(o.limitBytes)} used
      </span>
      <div className="h-1.5 overflow-hidden rounded bg-surface-elevated">
        <div className="h-full bg-primary" style={{ width: `${Math.min(100, pct)}%` }} />
      </div>
      <span>{pct.toFixed(1)}%</span>
      <button className="flex items-center gap-1 text-primary" onClick={onManage}>
        Manage storage <ArrowRight size={12} />
      </button>
    </div>
  );
}

function DocItem({
  d,
  grid,
  ownerName,
  selected,
  onSelect,
  onOpen,
  act,
  reload,
  canShare,
}: {
  d: OfficeDoc;
  grid?: boolean;
  ownerName: string;
  selected: boolean;
  onSelect(): void;
  onOpen(): void;
  act(k: "rename" | "move" | "share" | "versions"): void;
  reload(): void;
  canShare: boolean;
}) {
  const Icon = ICON[kindOf(d.kind)];
  const r = rightsOf(d.role);
  const call = (path: string, method: string, done: string) =>
    apiRequest(path, { method }).then(() => {
      toast.success(done);
      reload();
    }, errorToast);
  const menu = (
    <Menu.Root modal={false}>
      <Menu.Trigger aria-label={`Document menu ${d.title}`}>
        <MoreHorizontal size={16} />
      </Menu.Trigger>
      <Menu.Portal>
        <Menu.Content align="end" className="z-50 min-w-44 rounded-lg border border-border bg-surface p-1 text-sm text-text shadow-lg">
          {d.deletedAt ? (
            <>
              <Menu.Item className={ITEM} onSelect={() => void call(docPath(d.id, "/restore"), "POST", "Restored")}>
                Restore
              </Menu.Item>
              <Menu.Item className={ITEM} onSelect={() => void call(docPath(d.id, "/permanent"), "DELETE", "Permanently deleted")}>
                Delete forever
              </Menu.Item>
            </>
          ) : (
            <>
              <Menu.Item className={ITEM} onSelect={onOpen}>
                Open
              </Menu.Item>
              {r.write && (
                <Menu.Item className={ITEM} onSelect={() => act("rename")}>
                  Rename
                </Menu.Item>
              )}
              <Menu.Item className={ITEM} onSelect={() => void call(docPath(d.id, "/duplicate"), "POST", "Duplicated")}>
                Make a copy
              </Menu.Item>
              {r.write && (
                <Menu.Item className={ITEM} onSelect={() => act("move")}>
                  Move to folder
                </Menu.Item>
              )}
              <Menu.Item
                className={ITEM}
                onSelect={() =>
                  void copyText(accessLink(serviceProfile().webAppOrigin, d.id)).then(() => toast.success("Link copied to clipboard"), errorToast)
                }
              >
                Copy link
              </Menu.Item>
              {canShare && r.manage && (
                <Menu.Item className={ITEM} onSelect={() => act("share")}>
                  Share
                </Menu.Item>
              )}
              <Menu.Item className={ITEM} onSelect={() => act("versions")}>
                Version history
              </Menu.Item>
              <Menu.Item
                className={ITEM}
                onSelect={() => void call(docPath(d.id, "/star"), d.starred ? "DELETE" : "POST", d.starred ? "Star removed" : "Starred")}
              >
                {d.starred ? "Remove star" : "Star"}
              </Menu.Item>
              {r.manage && (
                <Menu.Item className={ITEM} onSelect={() => void call(docPath(d.id), "DELETE", "Moved to trash")}>
                  Move to trash
                </Menu.Item>
              )}
            </>
          )}
        </Menu.Content>
      </Menu.Portal>
    </Menu.Root>
  );
  const title = (
    <button onClick={onOpen} disabled={!!d.deletedAt} aria-label={`Open ${d.title}`} className="flex min-w-0 items-center gap-2 text-left">
      <Icon size={16} className="shrink-0 text-primary" />
      <span className="truncate">{d.title}</span>
      {d.starred && <Star size={12} aria-label="Starred" className="fill-amber-400 text-amber-400" />}
      {(d._count?.comments ?? 0) > 0 && (
        <span className="flex items-center gap-0.5 text-xs text-text-muted">
          <MessageSquare size={12} />
          {d._count!.comments}
        </span>
      )}
      {d.deletedAt && <span className="rounded bg-surface-elevated px-1.5 text-xs">Trashed</span>}
    </button>
  );
  const check = <input type="checkbox" aria-label={`Select ${d.title}`} checked={selected} onChange={onSelect} />;
  if (grid)
    return (
      <article role="listitem" aria-label={d.title} className="flex flex-col gap-2 rounded-lg border border-border bg-surface p-3">
        <div className="flex items-center gap-2">
          {check}
          <span className="flex-1" />
          {menu}
        </div>
        {title}
        <span className="text-xs text-text-muted">
          {KIND_LABEL[kindOf(d.kind)]} · {ROLE_LABEL[d.role] ?? d.role}
        </span>
        <span className="text-xs text-text-muted">{modifiedLabel(d.lastEditedAt ?? d.updatedAt)}</span>
      </article>
    );
  return (
    <div role="row" aria-label={d.title} data-testid="office-row" className={`${ROW_COLUMNS} items-center gap-2 border-b border-border px-2 py-1.5`}>
      {check}
      {title}
      <span className="flex items-center gap-1 truncate text-text-muted" title={ownerName}>
        <span className="grid h-6 w-6 place-items-center rounded-full bg-surface-elevated text-[10px] font-semibold">{initials(ownerName)}</span>
      </span>
      <span className="text-text-muted">{modifiedLabel(d.lastEditedAt ?? d.updatedAt)}</span>
      <span className="text-text-muted">{officeSize(d.meta?.sizeBytes ?? 0)}</span>
      {menu}
    </div>
  );
}
