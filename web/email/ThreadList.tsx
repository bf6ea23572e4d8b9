// The thread list of a folder, a label or a search: cursor pages of 50, rows with hover actions,
// selection with bulk actions (optimistic, restored exactly on failure), snooze and labels.
import { useState } from "react";
import { useQueryClient, type InfiniteData } from "@tanstack/react-query";
import { Archive, Clock, MailOpen, Mail, Paperclip, Star, Tag, Trash2 } from "lucide-react";
import { getDisplayTimeZone } from "@/api/timezone";
import { Button } from "@/ui/button";
import { afterThreadChange, mail, useLabels, useThreads, type ListKey } from "./api";
import { bulkTransform, listDate, senderSummary, snoozeInstant, type BulkAction } from "./rules";
import type { ComposeSeed, ThreadPage, ThreadSummary } from "./types";

type Pages = InfiniteData<ThreadPage, string>;

/** The optimistic bulk change over every cached list page, undone exactly when the call fails. */
function useBulk(folder: string) {
  const qc = useQueryClient();
  return async (action: BulkAction | "star" | "unstar", ids: string[]) => {
    const key = { queryKey: ["email", "threads"] };
    await qc.cancelQueries(key);
    const saved = qc.getQueriesData<Pages>(key);
    const set = new Set(ids);
    for (const [k, data] of saved) {
      if (!data) continue;
      const pages =
        action === "star" || action === "unstar"
          ? data.pages.map((p) => ({ ...p, threads: p.threads.map((t) => (set.has(t.id) ? { ...t, isStarred: action === "star" } : t)) }))
          : bulkTransform(data.pages, set, action, folder);
      qc.setQueryData<Pages>(k, { ...data, pages });
    }
    try {
      if (action === "star" || action === "unstar") await mail.threadAction(ids[0]!, action);
      else await mail.bulk(action, { threadIds: ids });
    } catch {
      for (const [k, data] of saved) qc.setQueryData(k, data);
    }
    void afterThreadChange(qc);
  };
}

const SNOOZE_CHOICES: Array<[string, number]> = [
  ["tomorrow 8:00", 1],
  ["+3 days", 3],
  ["next week", 7],
];

function SnoozeChooser({ ids, onDone }: { ids: string[]; onDone(): void }) {
  const qc = useQueryClient();
  const snooze = async (days: number) => {
    const until = snoozeInstant(new Date(), days, getDisplayTimeZone()).toISOString();
    for (const id of ids) await mail.snooze(id, until).catch(() => {});
    onDone();
    void afterThreadChange(qc);
  };
  return (
    <div role="dialog" aria-label="Snooze until" className="absolute z-20 mt-1 flex flex-col gap-1 rounded-md border border-border bg-surface p-2 shadow-lg">
      <span className="text-xs font-semibold">Snooze until:</span>
      {SNOOZE_CHOICES.map(([label, days]) => (
        <Button key={label} size="sm" variant="ghost" onClick={() => void snooze(days)}>
          {label}
        </Button>
      ))}
      <Button size="sm" variant="secondary" onClick={onDone}>
        Cancel
      </Button>
    </div>
  );
}

function LabelMenu({ mailboxId, ids, onDone }: { mailboxId: string; ids: string[]; onDone(): void }) {
  const labels = useLabels(mailboxId);
  const qc = useQueryClient();
  const [name, setName] = useState("");
  const user = (labels.data ?? []).filter((l) => !l.role);
  const apply = async (labelId: string) => {
    await mail.applyLabel(ids, [labelId]).catch(() => {});
    onDone();
    void afterThreadChange(qc);
  };
  const create = async () => {
    const n = name.trim();
    if (!n) return;
    try {
      const label = await mail.createLabel(mailboxId, n);
      void qc.invalidateQueries({ queryKey: ["email", "labels"] });
      await apply(label.id);
    } catch {
      onDone();
    }
  };
  return (
    <div role="dialog" aria-label="Label as" className="absolute z-20 mt-1 flex w-56 flex-col gap-1 rounded-md border border-border bg-surface p-2 shadow-lg">
      <span className="text-xs font-semibold">Label as</span>
      {user.length === 0 ? <span className="text-xs text-text-muted">No labels yet</span> : null}
      {user.map((l) => (
        <Button key={l.id} size="sm" variant="ghost" className="justify-start" onClick={() => void apply(l.id)}>
          {l.name}
        </Button>
      ))}
      <form onSubmit={(e) => (e.preventDefault(), void create())}>
        <input
          aria-label="New label"
          placeholder="New label…"
          className="w-full rounded-md border border-border bg-background px-2 py-1 text-sm"
          value={name}
          onChange={(e) => setName(e.target.value)}
        />
      </form>
    </div>
  );
}

interface RowProps {
  t: ThreadSummary;
  selected: boolean;
  onSelect(v: boolean): void;
  onOpen(): void;
  onBulk(action: BulkAction | "star" | "unstar"): void;
  menu: "snooze" | "labels" | null;
  onMenu(m: "snooze" | "labels" | null): void;
  mailboxId: string;
  /** The threads a menu acts on: the selection, else this row. */
  targets: string[];
  hovered: boolean;
  onHover(): void;
}

function Row({ t, selected, onSelect, onOpen, onBulk, menu, onMenu, mailboxId, targets, hovered, onHover }: RowProps) {
  const now = new Date();
  const zone = getDisplayTimeZone();
  const active = hovered || menu !== null;
  const hoverIcon = (label: string, icon: React.ReactNode, run: () => void) => (
    <button type="button" aria-label={label} title={label} className="rounded p-1 hover:bg-surface-elevated" onClick={(e) => (e.stopPropagation(), run())}>
      {icon}
    </button>
  );
  return (
    <li
      data-testid="thread-row"
      data-thread-id={t.id}
      className={`group relative flex cursor-pointer items-center gap-2 border-b border-border px-3 py-2 text-sm hover:bg-surface-elevated ${t.isRead ? "" : "font-semibold"}`}
      onClick={onOpen}
      onFocus={onHover}
    >
      <input type="checkbox" aria-label="Select" checked={selected} onClick={(e) => e.stopPropagation()} onChange={(e) => onSelect(e.target.checked)} />
      <button
        type="button"
        aria-label={t.isStarred ? "Unstar" : "Star"}
        aria-pressed={t.isStarred}
        onClick={(e) => (e.stopPropagation(), onBulk(t.isStarred ? "unstar" : "star"))}
      >
        <Star size={15} className={t.isStarred ? "fill-yellow-400 text-yellow-500" : "text-text-muted"} />
      </button>
      <span title="Important" className={t.isImportant ? "text-amber-500" : "invisible"}>
        ›
      </span>
      <span className="w-44 shrink-0 truncate">
        {senderSummary(t.senders)}
        {t.messageCount > 1 ? <span className="font-normal text-text-muted"> ({t.messageCount})</span> : null}
      </span>
      <span className="min-w-0 flex-1 truncate">
        {t.subject || "(no subject)"}
        <span className="font-normal text-text-muted"> — {t.snippet}</span>
      </span>
      <span className={`${active ? "hidden" : "flex"} shrink-0 items-center gap-1 text-xs font-normal text-text-muted`}>
        {t.hasAttachments ? <Paperclip size={13} aria-label="Has attachments" /> : null}
        {t.snoozedUntil ? <Clock size={13} aria-label="Snoozed" /> : null}
        <span>{listDate(t.lastMessageAt, now, zone)}</span>
      </span>
      {active ? (
        <span className="flex shrink-0 items-center gap-0.5 font-normal" data-testid="hover-actions">
          {hoverIcon("Archive", <Archive size={14} />, () => onBulk("archive"))}
          {hoverIcon("Delete", <Trash2 size={14} />, () => onBulk("trash"))}
          {t.isRead
            ? hoverIcon("Mark as unread", <Mail size={14} />, () => onBulk("unread"))
            : hoverIcon("Mark as read", <MailOpen size={14} />, () => onBulk("read"))}
          {hoverIcon("Snooze", <Clock size={14} />, () => onMenu(menu === "snooze" ? null : "snooze"))}
          {hoverIcon("Labels", <Tag size={14} />, () => onMenu(menu === "labels" ? null : "labels"))}
        </span>
      ) : null}
      {menu ? (
        <div className="absolute right-2 top-full" onClick={(e) => e.stopPropagation()}>
          {menu === "snooze" ? (
            <SnoozeChooser ids={[t.id]} onDone={() => onMenu(null)} />
          ) : (
            <LabelMenu mailboxId={mailboxId} ids={targets} onDone={() => onMenu(null)} />
          )}
        </div>
      ) : null}
    </li>
  );
}

export function ThreadList({ list, onOpenThread, onCompose }: { list: ListKey; onOpenThread(id: string): void; onCompose(seed: ComposeSeed): void }) {
  const threads = useThreads(list, true);
  const [selected, setSelected] = useState<Set<string>>(new Set());
  const [rowMenu, setRowMenu] = useState<{ id: string; menu: "snooze" | "labels" } | null>(null);
  // The hover actions are built only for the row under the pointer (or with the focus): fifty rows
  // of five icon buttons each were most of a folder switch's work. The list follows the pointer
  // itself, so a row redrawn under a resting pointer still counts as hovered.
  const [hoverId, setHoverId] = useState<string | null>(null);
  const [barMenu, setBarMenu] = useState<"snooze" | null>(null);
  const bulk = useBulk(list.folder);
  const rows = (threads.data?.pages ?? []).flatMap((p) => p.threads);
  const ids = [...selected].filter((id) => rows.some((t) => t.id === id));
  const allSelected = rows.length > 0 && ids.length === rows.length;
  const run = (action: BulkAction, chosen = ids) => {
    setSelected(new Set());
    void bulk(action, chosen);
  };
  const body = () => {
    if (threads.isLoading) return <p className="p-4 text-sm text-text-muted">Loading mail…</p>;
    if (threads.isError)
      return (
        <p role="alert" className="p-4 text-sm text-red-500">
          Couldn't load mail — check the mailbox connection.
        </p>
      );
    if (rows.length === 0) return <p className="p-4 text-sm text-text-muted">{list.search ? `No results for "${list.search}"` : "Nothing here yet"}</p>;
    return (
      <ul
        data-testid="thread-list"
        onMouseOver={(e) => {
          const id = (e.target as Element).closest("[data-thread-id]")?.getAttribute("data-thread-id") ?? null;
          if (id !== hoverId) setHoverId(id);
        }}
        onMouseLeave={() => setHoverId(null)}
      >
        {rows.map((t) => (
          <Row
            key={t.id}
            t={t}
            mailboxId={list.mailboxId!}
            targets={ids.length ? ids : [t.id]}
            hovered={hoverId === t.id}
            onHover={() => setHoverId(t.id)}
            selected={selected.has(t.id)}
            onSelect={(v) =>
              setSelected((s) => {
                const n = new Set(s);
                if (v) n.add(t.id);
                else n.delete(t.id);
                return n;
              })
            }
            onOpen={() => onOpenThread(t.id)}
            onBulk={(a) => (a === "star" || a === "unstar" ? void bulk(a, [t.id]) : run(a, [t.id]))}
            menu={rowMenu?.id === t.id ? rowMenu.menu : null}
            onMenu={(m) => {
              setRowMenu(m ? { id: t.id, menu: m } : null);
              if (!m && rowMenu?.menu === "labels" && ids.length) setSelected(new Set());
            }}
          />
        ))}
      </ul>
    );
  };
  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <div role="toolbar" aria-label="List actions" className="relative flex flex-wrap items-center gap-1 border-b border-border px-3 py-1.5">
        <input
          type="checkbox"
          aria-label="Select all"
          checked={allSelected}
          onChange={() => setSelected(allSelected ? new Set() : new Set(rows.map((t) => t.id)))}
        />
        <Button size="sm" variant="ghost" disabled>
          Select type
        </Button>
        {ids.length ? (
          <>
            <Button size="sm" variant="ghost" onClick={() => run("archive")}>
              Archive
            </Button>
            <Button size="sm" variant="ghost" onClick={() => run("spam")}>
              Report spam
            </Button>
            <Button size="sm" variant="ghost" onClick={() => run("trash")}>
              Delete
            </Button>
            <Button size="sm" variant="ghost" onClick={() => run("read")}>
              Mark as read
            </Button>
            <Button size="sm" variant="ghost" onClick={() => run("unread")}>
              Mark as unread
            </Button>
            <Button size="sm" variant="ghost" onClick={() => setBarMenu(barMenu ? null : "snooze")}>
              Snooze until tomorrow
            </Button>
            <Button size="sm" variant="ghost" onClick={() => onCompose({})}>
              Add to task
            </Button>
            <Button size="sm" variant="ghost" disabled>
              More
            </Button>
          </>
        ) : null}
        <span className="flex-1" />
        <span data-testid="loaded-count" className="text-xs text-text-muted">
          {rows.length}
          {threads.hasNextPage ? "+" : ""}
        </span>
        <Button size="sm" variant="ghost" disabled aria-label="Previous page">
          ‹
        </Button>
        <Button
          size="sm"
          variant="ghost"
          aria-label="Next page"
          disabled={!threads.hasNextPage || threads.isFetchingNextPage}
          onClick={() => void threads.fetchNextPage()}
        >
          ›
        </Button>
        {barMenu ? (
          <div className="absolute left-40 top-full">
            <SnoozeChooser ids={ids} onDone={() => (setBarMenu(null), setSelected(new Set()))} />
          </div>
        ) : null}
      </div>
      <div className="min-h-0 flex-1 overflow-auto">{body()}</div>
    </div>
  );
}
