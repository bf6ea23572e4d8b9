// The organisation's drive (view "files"): locations, folders and files, search and filters,
// uploads, sharing, details, trash and storage.
import { useCallback, useEffect, useMemo, useRef, useState, type DragEvent, type MouseEvent } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useCachedData } from "@/shell/use-cached";
import { Clock, Download, HardDrive, Plus, Search, Share2, Star, Trash2, Upload, FolderUp, Users, LayoutGrid, List, X, ChevronRight } from "lucide-react";
import { queryKeys } from "@/api/query";
import { getMembers, type Member } from "@/api/members";
import { getDisplayTimeZone } from "@/api/timezone";
import { uploadFile } from "@/desktop/upload";
import { useMainStore } from "@/store/main";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { EmptyState, ErrorPanel, Spinner } from "@/ui/misc";
import { friendlyAuthMessage } from "@/api/errors";
import { downloadFile, type StoredFile } from "@/files/api";
import { PreviewDialog } from "@/files/PreviewDialog";
import { driveSize } from "@/files/sizes";
import { driveApi, type NodeType, type SharedDrive } from "./api";
import {
  applyFilters,
  canAddHere,
  filterCount,
  folderColour,
  locationTitle,
  MODIFIED_FILTERS,
  NO_FILTERS,
  newFileName,
  ownerInitials,
  ownerOf,
  searchQuery,
  sortFiles,
  sortFolders,
  SORTS,
  sourceLabel,
  strictest,
  templateFileName,
  TYPE_FILTERS,
  type DriveFile,
  type DriveFolder,
  type Filters,
  type LocationKind,
  type SortKey,
  type Template,
  type Visibility,
} from "./rules";
import { ItemMenu, type MenuAnchor, type MenuEntry } from "./ItemMenu";
import { Rows, itemKey, itemName, type Item } from "./Rows";
import { MoveDialog, NameDialog, NewDriveDialog, StorageDialog, TemplateDialog, type MoveTarget } from "./DriveDialogs";
import { ShareDialog } from "./ShareDialog";
import { DetailsPanel } from "./DetailsPanel";
import { UploadPanel } from "./UploadPanel";
import { uploadFolder, useUploads } from "./uploads";
import { useWelcomeDismissed } from "./welcome";

interface Crumb {
  id: string;
  name: string;
  visibility: Visibility;
}

interface Location {
  kind: LocationKind;
  driveId: string | null;
}

type DialogState =
  | { kind: "rename"; item: Item }
  | { kind: "move"; item: Item }
  | { kind: "share"; item: Item }
  | { kind: "newFolder" }
  | { kind: "newFile" }
  | { kind: "template" }
  | { kind: "newDrive" }
  | { kind: "storage" }
  | null;

const LOCATIONS: Array<[LocationKind, string, typeof HardDrive]> = [
  ["personal", "My Drive", HardDrive],
  ["sharedWithMe", "Shared with me", Users],
  ["recent", "Recent", Clock],
  ["starred", "Starred", Star],
  ["trash", "Trash", Trash2],
];

export default function DrivePage() {
  const qc = useQueryClient();
  const org = useMainStore((s) => s.organisationId);
  const userId = useCachedData<{ id?: string } | null>(queryKeys.me)?.id ?? "";
  const members = useQuery({
    queryKey: queryKeys.members(org),
    queryFn: () => getMembers(org!),
    enabled: !!org,
    staleTime: 60_000,
    meta: { suppressErrorToast: true },
  });
  const memberList: Member[] = useMemo(() => members.data ?? [], [members.data]);

  const [loc, setLoc] = useState<Location>({ kind: "personal", driveId: null });
  const [crumbs, setCrumbs] = useState<Crumb[]>([]);
  const [searchText, setSearchText] = useState("");
  const [debounced, setDebounced] = useState("");
  const [filters, setFilters] = useState<Filters>(NO_FILTERS);
  const [filtersOpen, setFiltersOpen] = useState(false);
  const [sort, setSort] = useState<SortKey>("name");
  const [view, setView] = useState<"list" | "grid">("list");
  const [selected, setSelected] = useState<Set<string>>(new Set());
  const [menu, setMenu] = useState<{ anchor: MenuAnchor; entries: MenuEntry[]; label: string } | null>(null);
  const [dialog, setDialog] = useState<DialogState>(null);
  const [detailsId, setDetailsId] = useState<string | null>(null);
  const [previewId, setPreviewId] = useState<string | null>(null);
  const [dragging, setDragging] = useState(false);
  const [welcomeDismissed, dismissWelcome] = useWelcomeDismissed();
  const fileInput = useRef<HTMLInputElement>(null);
  const folderInput = useRef<HTMLInputElement>(null);

  const folderId = crumbs.length ? crumbs[crumbs.length - 1]!.id : null;
  const base = ["drive", org ?? "none"] as const;

  const drives = useQuery({ queryKey: [...base, "drives"], queryFn: () => driveApi.getDrives(), enabled: !!org });
  const usage = useQuery({ queryKey: [...base, "usage"], queryFn: () => driveApi.getFileUsage(), enabled: !!org, meta: { suppressErrorToast: true } });
  const policy = useQuery({ queryKey: [...base, "policy"], queryFn: () => driveApi.getStoragePolicy(), enabled: !!org, meta: { suppressErrorToast: true } });
  const limit = policy.data?.maxFileSizeBytes ?? null;
  const sharedDrives: SharedDrive[] = drives.data?.shared ?? [];
  const drive = sharedDrives.find((d) => d.id === loc.driveId) ?? null;

  const content = useQuery({
    queryKey: [...base, "nodes", loc.kind, loc.driveId, folderId],
    enabled: !!org,
    meta: { suppressErrorToast: true },
    queryFn: async (): Promise<{ folders: DriveFolder[]; files: DriveFile[] }> => {
      switch (loc.kind) {
        case "trash":
          return driveApi.getTrash();
        case "starred":
          return driveApi.getStarred();
        case "recent":
          return { folders: [], files: await driveApi.getRecent() };
        case "sharedWithMe":
          return folderId ? driveApi.listDriveNodes({ folderId, driveId: null }) : driveApi.listDriveNodes({ sharedWithMe: true });
        case "personal":
          return driveApi.listDriveNodes({ folderId, driveId: null, personal: true });
        default:
          return driveApi.listDriveNodes({ folderId, driveId: loc.driveId });
      }
    },
  });

  useEffect(() => {
    const t = setTimeout(() => setDebounced(searchText), 300);
    return () => clearTimeout(t);
  }, [searchText]);
  const qs = searchQuery({ q: debounced, type: filters.type, modifiedDays: filters.modifiedDays });
  const search = useQuery({ queryKey: [...base, "search", qs], queryFn: () => driveApi.searchDrive(qs!), enabled: !!org && !!qs });

  const reload = useCallback(() => void qc.invalidateQueries({ queryKey: ["drive", org ?? "none"] }), [qc, org]);
  const uploads = useUploads(limit, reload);

  useEffect(() => setSelected(new Set()), [loc.kind, loc.driveId, folderId, qs]);

  const [title, subtitle] = locationTitle(loc.kind, drive);
  const here = canAddHere(loc.kind);
  const target = { folderId, driveId: loc.kind === "drive" ? loc.driveId : null };
  const pathVisibility = strictest(...crumbs.map((c) => c.visibility));
  const memberName = useCallback(
    (id: string | null | undefined) => {
      if (!id) return "";
      const u = memberList.find((m) => m.userId === id)?.user;
      return u ? [u.firstName, u.lastName].filter(Boolean).join(" ") || u.email : "";
    },
    [memberList],
  );
  const zone = getDisplayTimeZone();
  const dateText = (iso?: string | null) =>
    iso ? new Date(iso).toLocaleDateString(undefined, { timeZone: zone ?? undefined, year: "numeric", month: "short", day: "numeric" }) : "—";

  // What is shown: a search replaces the files and hides folders; filters apply to files.
  const searching = !!qs;
  const rawFiles = useMemo(() => (searching ? (search.data ?? []) : (content.data?.files ?? [])), [searching, search.data, content.data?.files]);
  const files = sortFiles(applyFilters(rawFiles, filters, userId), sort, (id) => memberName(id));
  const folders = searching ? [] : sortFolders(content.data?.folders ?? []);
  const items: Item[] = [
    ...folders.map((f): Item => ({
      type: "folder",
      node: f,
      visibility: strictest(pathVisibility, f.visibility),
      tint: folderColour(f, f.driveId ? (sharedDrives.find((d) => d.id === f.driveId)?.name ?? null) : null),
    })),
    ...files.map((f): Item => ({ type: "file", node: f, visibility: pathVisibility })),
  ];
  const owners = useMemo(() => [...new Set(rawFiles.map(ownerOf).filter((x): x is string => !!x))], [rawFiles]);
  const sources = useMemo(() => [...new Set(rawFiles.map((f) => f.resourceType).filter((x): x is string => !!x))], [rawFiles]);
  const nFilters = filterCount(filters);

  const go = (next: Location) => {
    setLoc(next);
    setCrumbs([]);
    setSearchText("");
    setDebounced("");
    setDetailsId(null);
  };
  const openFolder = (f: DriveFolder) => setCrumbs((c) => [...c, { id: f.id, name: f.name, visibility: f.visibility }]);

  /** Runs an action, shows its success text and reloads; failures show the error toast. */
  const run = async (fn: () => Promise<unknown>, ok?: string) => {
    try {
      await fn();
      if (ok) toast.success(ok);
    } catch (e) {
      errorToast(e, "Something went wrong");
      throw e;
    } finally {
      reload();
    }
  };
  const quiet = (p: Promise<unknown>) => void p.catch(() => {});

  const typeOf = (i: Item): NodeType => i.type;
  const download = async (f: DriveFile) => downloadFile({ id: f.id, originalName: f.originalName || "download" });
  const showDetails = async (f: DriveFile) => {
    setDetailsId(f.id);
    quiet(qc.fetchQuery({ queryKey: ["file", f.id], queryFn: () => driveApi.getFile(f.id) }));
  };

  const entriesFor = (item: Item): MenuEntry[] => {
    const t = typeOf(item);
    const id = item.node.id;
    if (loc.kind === "trash") {
      return [
        { label: "Restore", onSelect: () => quiet(run(() => driveApi.restoreNode(t, id))) },
        { label: "Delete forever", danger: true, onSelect: () => quiet(run(() => driveApi.purgeNode(t, id))) },
      ];
    }
    const star: MenuEntry =
      loc.kind === "starred" || item.node.starred
        ? { label: "Remove star", onSelect: () => quiet(run(() => driveApi.unstarNode(t, id))) }
        : { label: "Add to starred", onSelect: () => quiet(run(() => driveApi.starNode(t, id))) };
    const common: MenuEntry[] = [
      { label: "Rename", onSelect: () => setDialog({ kind: "rename", item }) },
      { label: "Move to…", onSelect: () => setDialog({ kind: "move", item }) },
    ];
    const tail: MenuEntry[] = [
      star,
      { label: "Share", onSelect: () => setDialog({ kind: "share", item }) },
      { label: "Move to trash", danger: true, onSelect: () => quiet(run(() => driveApi.trashNode(t, id))) },
    ];
    if (item.type === "folder") return [...common, { label: "Copy", onSelect: () => quiet(run(() => driveApi.copyNode(t, id), "Copy created")) }, ...tail];
    const f = item.node;
    return [
      { label: "Details", onSelect: () => void showDetails(f) },
      { label: "Preview", onSelect: () => setPreviewId(f.id) },
      { label: "Download", onSelect: () => void download(f) },
      ...common,
      { label: "Make a copy", onSelect: () => quiet(run(() => driveApi.copyNode(t, id), "Copy created")) },
      ...tail,
    ];
  };

  const onSelect = (item: Item, e: MouseEvent) => {
    if (e.ctrlKey || e.metaKey) {
      toggle(item);
      return;
    }
    if (item.type === "file") void showDetails(item.node);
  };
  const onOpen = (item: Item) => (item.type === "folder" ? openFolder(item.node) : setPreviewId(item.node.id));
  const toggle = (item: Item) =>
    setSelected((s) => {
      const n = new Set(s);
      const k = itemKey(item);
      if (n.has(k)) n.delete(k);
      else n.add(k);
      return n;
    });
  const toggleAll = () => setSelected((s) => (items.every((i) => s.has(itemKey(i))) ? new Set() : new Set(items.map(itemKey))));
  const selectedItems = items.filter((i) => selected.has(itemKey(i)));

  // Bulk actions run item after item.
  const bulk = async (each: (i: Item) => Promise<unknown>) => {
    for (const i of selectedItems) {
      try {
        await each(i);
      } catch (e) {
        errorToast(e, "Something went wrong");
      }
    }
    setSelected(new Set());
    reload();
  };
  const bulkDownload = async () => {
    for (const i of selectedItems) {
      if (i.type !== "file") continue;
      try {
        await download(i.node);
      } catch (e) {
        toast.error(i.node.originalName + ": " + friendlyAuthMessage(e, "Download failed"));
      }
    }
  };

  // "Empty trash" goes on past failures, then says how many items could not be deleted.
  const emptyTrash = async () => {
    const list = content.data;
    if (!list) return;
    let failed = 0;
    for (const f of list.files) await driveApi.purgeNode("file", f.id).catch(() => failed++);
    for (const f of list.folders) await driveApi.purgeNode("folder", f.id).catch(() => failed++);
    if (failed) toast.error(`${failed} ${failed === 1 ? "item" : "items"} could not be deleted.`);
    reload();
  };

  const addFiles = (list: FileList | File[] | null) => {
    if (!list || !here) return;
    uploads.add([...list], target);
  };
  const createFolder = (name: string, parentId: string | null, driveId: string | null) => driveApi.createDriveFolder(name, parentId, driveId);
  const addFolder = (list: FileList | null) => {
    if (!list || !here) return;
    void uploadFolder([...list], target, createFolder, uploads.add);
  };
  const uploadText = async (name: string, type: string, text: string) => {
    const file = new File([text], name, { type });
    if (limit != null && file.size > limit) throw new Error(`${name} is larger than the ${driveSize(limit)} upload limit.`);
    await uploadFile(file, undefined, target);
  };

  const newMenu = (e: MouseEvent) => {
    const r = (e.currentTarget as HTMLElement).getBoundingClientRect();
    setMenu({
      label: "New",
      anchor: { left: r.left, top: r.top, bottom: r.bottom },
      entries: [
        { label: "New folder", hint: "Organize your files", onSelect: () => setDialog({ kind: "newFolder" }) },
        ...(here
          ? [
              { label: "New file", hint: "Blank text document", onSelect: () => setDialog({ kind: "newFile" }) },
              { label: "Create from template", hint: "Meeting notes, briefs & more", onSelect: () => setDialog({ kind: "template" }) },
            ]
          : []),
      ],
    });
  };

  const moveTargets = (item: Item): MoveTarget[] => [
    { label: title + " (root)", folderId: null },
    ...folders.filter((f) => !(item.type === "folder" && f.id === item.node.id)).map((f) => ({ label: f.name, folderId: f.id })),
  ];

  const onDrop = (e: DragEvent) => {
    e.preventDefault();
    setDragging(false);
    if (here) addFiles(e.dataTransfer.files);
  };

  const used = usage.data?.organisation.usedBytes ?? 0;
  const cap = usage.data?.organisation.limitBytes ?? 0;
  const pct = cap > 0 ? Math.min(100, (used / cap) * 100) : 0;
  const hereName = crumbs.length ? `“${crumbs[crumbs.length - 1]!.name}”` : title;
  const trashCount = loc.kind === "trash" ? (content.data?.files.length ?? 0) + (content.data?.folders.length ?? 0) : 0;
  const loading = searching ? search.isLoading : content.isLoading;
  const error = searching ? search.error : content.error;

  const empty = (() => {
    if (searching || nFilters > 0) return <EmptyState title="No results" description="Try a different search term or clear the filters." />;
    if (loc.kind === "trash") return <EmptyState icon={<Trash2 size={32} />} title="Trash is empty" description="Items you delete will appear here." />;
    if (loc.kind === "starred") return <EmptyState icon={<Star size={32} />} title="No starred items" />;
    if (loc.kind === "recent") return <EmptyState icon={<Clock size={32} />} title="Nothing recent yet" />;
    if (loc.kind === "sharedWithMe" && !folderId) return <EmptyState icon={<Users size={32} />} title="Nothing shared with you yet" />;
    return (
      <EmptyState
        title="This folder is empty"
        description="Upload files or create a folder to get started."
        action={
          here ? (
            <Button onClick={() => fileInput.current?.click()}>
              <Upload size={14} /> Upload files
            </Button>
          ) : undefined
        }
      />
    );
  })();

  return (
    <div data-testid="page" data-view="files" className="flex h-full min-h-0">
      {/* locations, shared drives and storage */}
      <nav aria-label="Drive locations" className="flex w-56 shrink-0 flex-col gap-1 border-r border-border p-3 text-sm">
        {LOCATIONS.map(([kind, label, Icon]) => (
          <button
            key={kind}
            type="button"
            aria-current={loc.kind === kind ? "page" : undefined}
            className={`flex items-center gap-2 rounded px-2 py-1.5 text-left ${loc.kind === kind ? "bg-primary-subtle font-medium text-primary" : "hover:bg-surface-elevated"}`}
            onClick={() => go({ kind, driveId: null })}
          >
            <Icon size={16} /> {label}
          </button>
        ))}
        <div className="mt-3 flex items-center justify-between px-2 text-xs font-semibold uppercase text-text-muted">Shared drives</div>
        {sharedDrives.map((d) => (
          <button
            key={d.id}
            type="button"
            aria-current={loc.driveId === d.id ? "page" : undefined}
            className={`flex items-center gap-2 rounded px-2 py-1.5 text-left ${loc.driveId === d.id ? "bg-primary-subtle font-medium text-primary" : "hover:bg-surface-elevated"}`}
            onClick={() => go({ kind: "drive", driveId: d.id })}
          >
            <Share2 size={16} /> <span className="truncate">{d.name}</span>
          </button>
        ))}
        <button
          type="button"
          className="flex items-center gap-2 rounded px-2 py-1.5 text-left text-text-muted hover:bg-surface-elevated"
          onClick={() => setDialog({ kind: "newDrive" })}
        >
          <Plus size={16} /> New shared drive
        </button>
        <div className="mt-auto flex flex-col gap-1 border-t border-border pt-3" data-testid="storage">
          <span className="text-xs font-medium">Storage used</span>
          <div className="h-1.5 overflow-hidden rounded bg-surface-elevated">
            <div
              className={`h-full ${pct > 90 ? "bg-error" : "bg-primary"}`}
              ref={(el) => {
                if (el) el.style.width = pct + "%";
              }}
            />
          </div>
          <span className="text-xs text-text-muted">{`${driveSize(used)} of ${driveSize(cap)}`}</span>
          <span className="text-xs text-text-muted">{pct.toFixed(1) + "%"}</span>
          <button type="button" className="text-left text-xs text-primary hover:underline" onClick={() => setDialog({ kind: "storage" })}>
            <HardDrive size={12} className="mr-1 inline" /> Storage details
          </button>
        </div>
      </nav>

      <section
        className="relative flex min-w-0 flex-1 flex-col"
        onDragOver={(e) => {
          if (here) {
            e.preventDefault();
            setDragging(true);
          }
        }}
        onDragLeave={() => setDragging(false)}
        onDrop={onDrop}
      >
        <header className="flex flex-col gap-2 border-b border-border p-4">
          <nav aria-label="Breadcrumb" className="flex flex-wrap items-center gap-1 text-xs text-text-muted">
            <button type="button" className="hover:underline" onClick={() => go({ kind: "personal", driveId: null })}>
              Drive
            </button>
            <ChevronRight size={12} />
            <button type="button" className="hover:underline" onClick={() => setCrumbs([])}>
              {title}
            </button>
            {crumbs.map((c, i) => (
              <span key={c.id} className="flex items-center gap-1">
                <ChevronRight size={12} />
                <button type="button" className="hover:underline" onClick={() => setCrumbs((cs) => cs.slice(0, i + 1))}>
                  {c.name}
                </button>
              </span>
            ))}
          </nav>
          <div>
            <h1 className="text-xl font-semibold">{title}</h1>
            <p className="text-sm text-text-muted">{subtitle}</p>
          </div>
          <div className="flex flex-wrap items-center gap-2">
            {here ? (
              <>
                <Button size="sm" onClick={newMenu}>
                  <Plus size={14} /> New
                </Button>
                <Button size="sm" variant="secondary" onClick={() => fileInput.current?.click()}>
                  <Upload size={14} /> Upload
                </Button>
                <Button size="sm" variant="secondary" aria-label="Upload a folder" onClick={() => folderInput.current?.click()}>
                  <FolderUp size={14} /> Folder
                </Button>
              </>
            ) : null}
            <div className="relative ml-auto w-56 max-w-full">
              <Search size={14} className="absolute left-2 top-2.5 text-text-muted" />
              <input
                aria-label="Search in Drive"
                placeholder="Search in Drive"
                className="h-8 w-full rounded-md border border-border bg-background pl-7 pr-2 text-sm"
                value={searchText}
                onChange={(e) => setSearchText(e.target.value)}
              />
            </div>
            <Button size="sm" variant="secondary" aria-expanded={filtersOpen} onClick={() => setFiltersOpen((o) => !o)}>
              {" Filters" + (nFilters ? ` (${nFilters})` : "")}
            </Button>
            <select
              aria-label="Sort"
              className="h-8 rounded-md border border-border bg-background px-2 text-sm"
              value={sort}
              onChange={(e) => setSort(e.target.value as SortKey)}
            >
              {SORTS.map(([k, l]) => (
                <option key={k} value={k}>
                  {l}
                </option>
              ))}
            </select>
            <Button size="icon" variant={view === "grid" ? "secondary" : "ghost"} aria-label="Grid view" onClick={() => setView("grid")}>
              <LayoutGrid size={16} />
            </Button>
            <Button size="icon" variant={view === "list" ? "secondary" : "ghost"} aria-label="List view" onClick={() => setView("list")}>
              <List size={16} />
            </Button>
          </div>
          {filtersOpen ? (
            <div data-testid="filters" className="flex flex-wrap items-end gap-3 text-xs">
              <FilterSelect
                label="File type"
                value={filters.type}
                onChange={(v) => setFilters({ ...filters, type: v as Filters["type"] })}
                options={TYPE_FILTERS}
              />
              <FilterSelect
                label="Modified"
                value={String(filters.modifiedDays)}
                onChange={(v) => setFilters({ ...filters, modifiedDays: Number(v) })}
                options={MODIFIED_FILTERS.map(([d, l]) => [String(d), l])}
              />
              <FilterSelect
                label="Owner"
                value={filters.owner}
                onChange={(v) => setFilters({ ...filters, owner: v })}
                options={[["", "Anyone"], ...owners.map((o): [string, string] => [o, o === userId ? "You" : memberName(o) || o])]}
              />
              <FilterSelect
                label="Sharing"
                value={filters.sharing}
                onChange={(v) => setFilters({ ...filters, sharing: v as Filters["sharing"] })}
                options={[
                  ["all", "All files"],
                  ["mine", "Uploaded by me"],
                  ["shared", "Shared with me"],
                ]}
              />
              <FilterSelect
                label="Source"
                value={filters.source}
                onChange={(v) => setFilters({ ...filters, source: v })}
                options={[["", "Any source"], ...sources.map((s): [string, string] => [s, sourceLabel(s)])]}
              />
              <Button size="sm" variant="ghost" onClick={() => setFilters(NO_FILTERS)}>
                Clear filters
              </Button>
            </div>
          ) : null}
        </header>

        {selectedItems.length ? (
          <div data-testid="selection-bar" className="flex items-center gap-2 border-b border-border bg-primary-subtle px-4 py-2 text-sm">
            <span className="font-medium">{selectedItems.length + " selected"}</span>
            {loc.kind === "trash" ? (
              <Button size="sm" variant="ghost" onClick={() => bulk((i) => driveApi.purgeNode(i.type, i.node.id))}>
                <Trash2 size={14} /> Delete forever
              </Button>
            ) : (
              <>
                <Button size="sm" variant="ghost" onClick={bulkDownload}>
                  <Download size={14} /> Download
                </Button>
                <Button size="sm" variant="ghost" onClick={() => bulk((i) => driveApi.starNode(i.type, i.node.id))}>
                  <Star size={14} /> Star
                </Button>
                <Button size="sm" variant="ghost" onClick={() => bulk((i) => driveApi.trashNode(i.type, i.node.id))}>
                  <Trash2 size={14} /> Trash
                </Button>
              </>
            )}
            <Button size="icon" variant="ghost" aria-label="Clear selection" className="ml-auto" onClick={() => setSelected(new Set())}>
              <X size={14} />
            </Button>
          </div>
        ) : null}

        <div className="min-h-0 flex-1 overflow-auto">
          {loc.kind === "personal" && !folderId && !welcomeDismissed ? (
            <div data-testid="welcome" className="m-4 rounded-lg border border-border bg-surface p-4">
              <h2 className="font-semibold">Store, share and collaborate with your team</h2>
              <p className="text-sm text-text-muted">Keep your files organized, secure and accessible across your team.</p>
              <ul className="mt-2 grid grid-cols-2 gap-1 text-xs text-text-secondary">
                <li>
                  <HardDrive size={12} className="mr-1 inline" /> Team file storage
                </li>
                <li>
                  <Share2 size={12} className="mr-1 inline" /> Secure sharing and permissions
                </li>
                <li>
                  <Clock size={12} className="mr-1 inline" /> Version history
                </li>
                <li>
                  <Users size={12} className="mr-1 inline" /> Access anywhere
                </li>
              </ul>
              <Button size="sm" variant="ghost" className="mt-2" onClick={dismissWelcome}>
                Dismiss
              </Button>
            </div>
          ) : null}
          {loc.kind === "trash" && trashCount > 0 ? (
            <div className="flex items-center gap-3 px-4 pt-3 text-sm">
              <span className="text-text-muted">{`${trashCount} ${trashCount === 1 ? "item" : "items"} in trash`}</span>
              <Button size="sm" variant="secondary" onClick={emptyTrash}>
                Empty trash
              </Button>
            </div>
          ) : null}
          {loading ? (
            <Spinner label="Loading files" />
          ) : error ? (
            <ErrorPanel message={friendlyAuthMessage(error, "Couldn't load files")} onRetry={() => (searching ? search.refetch() : content.refetch())} />
          ) : items.length === 0 ? (
            empty
          ) : (
            <Rows
              items={items}
              view={view}
              selected={selected}
              ownerText={(f) => ownerInitials(ownerOf(f), userId, (id) => memberName(id) || undefined)}
              dateText={dateText}
              onOpen={onOpen}
              onSelect={onSelect}
              onToggle={toggle}
              onToggleAll={toggleAll}
              onMenu={(item, anchor) => setMenu({ anchor, entries: entriesFor(item), label: "Actions for " + itemName(item) })}
            />
          )}
        </div>

        {dragging && here ? (
          <div className="pointer-events-none absolute inset-0 z-10 flex flex-col items-center justify-center gap-1 border-2 border-dashed border-primary bg-primary-subtle">
            <p className="font-semibold">Drop files to upload</p>
            <p className="text-sm text-text-muted">{`They'll be added to ${hereName}`}</p>
          </div>
        ) : null}
        <UploadPanel rows={uploads.rows} onCancel={uploads.cancel} onRetry={uploads.retry} onClear={uploads.clearFinished} />
        <input
          ref={fileInput}
          type="file"
          multiple
          hidden
          data-testid="upload-input"
          onChange={(e) => {
            addFiles(e.target.files);
            e.target.value = "";
          }}
        />
        <input
          ref={folderInput}
          type="file"
          multiple
          hidden
          data-testid="folder-input"
          {...{ webkitdirectory: "" }}
          onChange={(e) => {
            addFolder(e.target.files);
            e.target.value = "";
          }}
        />
      </section>

      {detailsId ? (
        <DetailsPanel
          fileId={detailsId}
          userId={userId}
          members={memberList}
          ownerName={(id) => (id === userId ? "You" : memberName(id) || "Unknown")}
          locationText={(f: StoredFile) => (f.driveId ? "Shared drive" : f.folderId ? "Folder" : "My Drive")}
          dateText={dateText}
          onClose={() => setDetailsId(null)}
        />
      ) : null}

      {menu ? <ItemMenu anchor={menu.anchor} entries={menu.entries} label={menu.label} onClose={() => setMenu(null)} /> : null}
      {previewId ? <PreviewDialog fileId={previewId} open onOpenChange={(o) => !o && setPreviewId(null)} sizeText={driveSize} /> : null}

      {dialog?.kind === "rename" ? (
        <NameDialog
          title="Rename"
          label="Name"
          initial={itemName(dialog.item)}
          submit="Rename"
          onClose={() => setDialog(null)}
          onSubmit={(name) => run(() => driveApi.renameNode(dialog.item.type, dialog.item.node.id, name.trim()), "Renamed")}
        />
      ) : null}
      {dialog?.kind === "move" ? (
        <MoveDialog
          name={itemName(dialog.item)}
          targets={moveTargets(dialog.item)}
          onClose={() => setDialog(null)}
          onMove={(t) => run(() => driveApi.moveNode(dialog.item.type, dialog.item.node.id, t.folderId, target.driveId), "Moved to " + t.label)}
        />
      ) : null}
      {dialog?.kind === "share" ? (
        <ShareDialog
          type={dialog.item.type}
          id={dialog.item.node.id}
          name={itemName(dialog.item)}
          visibility={dialog.item.type === "folder" ? dialog.item.node.visibility : undefined}
          members={memberList}
          onClose={() => setDialog(null)}
          onVisibility={(v) => {
            setCrumbs((cs) => cs.map((c) => (c.id === dialog.item.node.id ? { ...c, visibility: v } : c)));
            reload();
          }}
        />
      ) : null}
      {dialog?.kind === "newFolder" ? (
        <NameDialog
          title="New folder"
          description={`Creates a folder in ${hereName}.`}
          label="Folder name"
          submit="Create"
          onClose={() => setDialog(null)}
          onSubmit={(name) => run(() => createFolder(name.trim() || "Untitled folder", folderId, target.driveId), "Folder created")}
        />
      ) : null}
      {dialog?.kind === "newFile" ? (
        <NameDialog
          title="New file"
          description="Creates a blank text file in the current folder."
          label="File name"
          placeholder="File name (e.g. notes.txt)"
          submit="Create"
          onClose={() => setDialog(null)}
          onSubmit={(name) => run(() => uploadText(newFileName(name), "text/plain", ""), "File created")}
        />
      ) : null}
      {dialog?.kind === "template" ? (
        <TemplateDialog
          onClose={() => setDialog(null)}
          onPick={(t: Template) => run(() => uploadText(templateFileName(t, new Date(), zone), "text/markdown", t.body), `Created from “${t.name}” template`)}
        />
      ) : null}
      {dialog?.kind === "newDrive" ? (
        <NewDriveDialog
          onClose={() => setDialog(null)}
          onCreate={(name, description) => run(() => driveApi.createDrive(name, description), "Shared drive created")}
        />
      ) : null}
      {dialog?.kind === "storage" ? <StorageDialog usage={usage.data} drives={sharedDrives} onClose={() => setDialog(null)} /> : null}
    </div>
  );
}

function FilterSelect({ label, value, options, onChange }: { label: string; value: string; options: Array<[string, string]>; onChange(v: string): void }) {
  return (
    <label className="flex flex-col gap-0.5 text-text-muted">
      {label}
      <select
        aria-label={label}
        className="h-8 rounded-md border border-border bg-background px-2 text-sm text-text"
        value={value}
        onChange={(e) => onChange(e.target.value)}
      >
        {options.map(([v, l]) => (
          <option key={v} value={v}>
            {l}
          </option>
        ))}
      </select>
    </label>
  );
}
