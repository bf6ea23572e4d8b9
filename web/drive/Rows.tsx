// Folders and files as a list (with check boxes) or a grid.
import type { MouseEvent, ReactNode } from "react";
import { Folder, MoreHorizontal, Star } from "lucide-react";
import { FileIcon } from "@/files/FileIcon";
import { driveSize } from "@/files/sizes";
import { FOLDER_TINTS, VISIBILITY_MARK, type DriveFile, type DriveFolder, type Visibility } from "./rules";

export type Item = { type: "folder"; node: DriveFolder; visibility: Visibility; tint: number } | { type: "file"; node: DriveFile; visibility: Visibility };

export const itemKey = (i: Item) => `${i.type}:${i.node.id}`;
export const itemName = (i: Item) => (i.type === "folder" ? i.node.name : i.node.originalName);

export interface RowsProps {
  items: Item[];
  view: "list" | "grid";
  selected: Set<string>;
  ownerText(file: DriveFile): string;
  dateText(iso?: string | null): string;
  onOpen(item: Item): void;
  onSelect(item: Item, e: MouseEvent): void;
  onToggle(item: Item): void;
  onToggleAll(): void;
  onMenu(item: Item, anchor: { left: number; top: number; bottom: number }): void;
}

function Mark({ v }: { v: Visibility }) {
  const m = VISIBILITY_MARK[v];
  if (!m) return null;
  return (
    <span title={m[1]} aria-label={m[1]} className="rounded bg-surface-elevated px-1.5 py-0.5 text-[10px] font-medium uppercase text-text-secondary">
      {m[0]}
    </span>
  );
}

function ItemIcon({ item, size = 18 }: { item: Item; size?: number }) {
  if (item.type === "folder") {
    return (
      // The tint is the SVG's stroke attribute, not a style attribute (which the policy refuses).
      <Folder size={size} aria-hidden color={FOLDER_TINTS[item.tint]} data-tint={item.tint} />
    );
  }
  return <FileIcon file={item.node} size={size} />;
}

export function Rows(p: RowsProps) {
  const menuButton = (item: Item) => (
    <button
      type="button"
      aria-label={`More actions for ${itemName(item)}`}
      className="rounded p-1 text-text-muted hover:bg-surface-elevated"
      onClick={(e) => {
        e.stopPropagation();
        const r = (e.currentTarget as HTMLElement).getBoundingClientRect();
        p.onMenu(item, { left: r.left, top: r.top, bottom: r.bottom });
      }}
    >
      <MoreHorizontal size={16} />
    </button>
  );
  const common = (item: Item) => ({
    "data-testid": "drive-item",
    "data-name": itemName(item),
    "data-selected": p.selected.has(itemKey(item)) ? "true" : "false",
    onClick: (e: MouseEvent) => p.onSelect(item, e),
    onDoubleClick: () => p.onOpen(item),
    onContextMenu: (e: MouseEvent) => {
      e.preventDefault();
      p.onMenu(item, { left: e.clientX, top: e.clientY, bottom: e.clientY });
    },
  });
  const star = (item: Item): ReactNode => (item.node.starred ? <Star size={12} className="fill-amber-400 text-amber-400" aria-label="Starred" /> : null);

  if (p.view === "grid") {
    return (
      <div className="grid grid-cols-[repeat(auto-fill,minmax(160px,1fr))] gap-3 p-4">
        {p.items.map((item) => (
          <div
            key={itemKey(item)}
            {...common(item)}
            className={`group relative flex cursor-default flex-col gap-2 rounded-lg border p-3 ${p.selected.has(itemKey(item)) ? "border-primary bg-primary-subtle" : "border-border bg-surface hover:bg-surface-elevated"}`}
          >
            <div className="flex h-16 items-center justify-center">
              <ItemIcon item={item} size={36} />
            </div>
            <div className="flex items-center gap-1">
              <span className="min-w-0 flex-1 truncate text-sm font-medium">{itemName(item)}</span>
              {star(item)}
              {menuButton(item)}
            </div>
            <div className="flex items-center gap-1 text-xs text-text-muted">
              {item.type === "file" ? driveSize(item.node.size) : "Folder"}
              <Mark v={item.visibility} />
            </div>
          </div>
        ))}
      </div>
    );
  }
  const all = p.items.length > 0 && p.items.every((i) => p.selected.has(itemKey(i)));
  return (
    <table className="w-full text-sm">
      <thead className="text-left text-xs text-text-muted">
        <tr className="border-b border-border">
          <th className="w-8 px-3 py-2">
            <input type="checkbox" aria-label="Select all" checked={all} onChange={p.onToggleAll} />
          </th>
          <th className="py-2">Name</th>
          <th className="whitespace-nowrap py-2 pr-4">Owner</th>
          <th className="whitespace-nowrap py-2 pr-4">Modified</th>
          <th className="whitespace-nowrap py-2 pr-4">Size</th>
          <th className="w-10" />
        </tr>
      </thead>
      <tbody>
        {p.items.map((item) => (
          <tr
            key={itemKey(item)}
            {...common(item)}
            className={`border-b border-border ${p.selected.has(itemKey(item)) ? "bg-primary-subtle" : "hover:bg-surface-elevated"}`}
          >
            <td className="px-3 py-2" onClick={(e) => e.stopPropagation()}>
              <input type="checkbox" aria-label={`Select ${itemName(item)}`} checked={p.selected.has(itemKey(item))} onChange={() => p.onToggle(item)} />
            </td>
            <td className="py-2">
              <div className="flex items-center gap-2">
                <ItemIcon item={item} />
                <span className="truncate">{itemName(item)}</span>
                {star(item)}
                <Mark v={item.visibility} />
              </div>
            </td>
            <td className="whitespace-nowrap py-2 pr-4 text-text-muted">{item.type === "file" ? p.ownerText(item.node) : "—"}</td>
            <td className="whitespace-nowrap py-2 pr-4 text-text-muted">
              {p.dateText(item.node.updatedAt ?? (item.type === "file" ? item.node.createdAt : null))}
            </td>
            <td className="whitespace-nowrap py-2 pr-4 text-text-muted">{item.type === "file" ? driveSize(item.node.size) : "—"}</td>
            <td className="py-2">{menuButton(item)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
