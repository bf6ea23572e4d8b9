// Global search: cached lists, members, administration sections, server results and recent
// searches. Every text from the service is rendered as text, never as markup.
import { openDirectChannel } from "@/api/direct";
import { useEffect, useMemo, useRef, useState } from "react";
import * as D from "@radix-ui/react-dialog";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { getMembers } from "@/api/members";
import { queryKeys } from "@/api/query";
import { displayName } from "@/api/users";
import type { Workspace } from "@/api/orgs";
import { useMainStore } from "@/store/main";
import { isViewAllowed } from "@/store/views";
import { errorToast } from "@/store/toasts";
import { CHIPS, loadRecent, mapServerResult, rememberSearch, resultCountText, type Chip, type SearchEntry, type ServerResult } from "./search-results";
import {
  adminEntries,
  localEntries,
  mergeAndFilter,
  searchQuery,
  type CachedChannel,
  type CachedFile,
  type CachedMeeting,
  type CachedProject,
  type SearchFilters,
} from "./search-local";
import { useMemberContext } from "./member-context";
import { useCachedData } from "./use-cached";

// Reads a list another page cached, following its updates, without ever fetching it here.
function useCached<T>(key: readonly unknown[]): T[] | undefined {
  const data = useCachedData<unknown>(key);
  return Array.isArray(data) ? (data as T[]) : undefined;
}

export function GlobalSearch() {
  const open = useMainStore((s) => s.searchOpen);
  const setOpen = useMainStore((s) => s.setSearchOpen);
  const orgId = useMainStore((s) => s.organisationId);
  const setActiveView = useMainStore((s) => s.setActiveView);
  const setActiveWorkspace = useMainStore((s) => s.setActiveWorkspace);
  const ctx = useMemberContext()?.member ?? null;
  const meUserId = useCachedData<{ id?: string } | null>(queryKeys.me)?.id ?? null;
  const qc = useQueryClient();
  const [filters, setFilters] = useState<SearchFilters>({});
  const [text, setText] = useState("");
  const [chip, setChip] = useState<Chip>("All");
  const [server, setServer] = useState<SearchEntry[]>([]);
  const [searching, setSearching] = useState(false);
  const [highlight, setHighlight] = useState(0);
  const [recent, setRecent] = useState<string[]>([]);
  const latest = useRef(0);
  const members = useQuery({ queryKey: queryKeys.members(orgId), queryFn: () => getMembers(orgId!), enabled: open && !!orgId, staleTime: 60_000 });
  const workspaces = useCached<Workspace>(queryKeys.workspaces(orgId));
  const channels = useCached<CachedChannel>(queryKeys.channels(orgId));
  const projects = useCached<CachedProject>(queryKeys.projects(orgId));
  const meetings = useCached<CachedMeeting>(queryKeys.meetings(orgId));
  const files = useCached<CachedFile>(queryKeys.files(orgId));

  // Every opening starts from an empty text; what was typed last time is not kept.
  useEffect(() => {
    if (!open) return;
    setText("");
    setHighlight(0);
    setServer([]);
  }, [open]);
  useEffect(() => {
    if (!open) return;
    let live = true;
    setRecent([]);
    void loadRecent(orgId, meUserId).then((list) => live && setRecent(list));
    return () => {
      live = false;
    };
  }, [open, orgId, meUserId]);
  useEffect(() => {
    setServer([]);
    setHighlight(0);
    setFilters({});
  }, [orgId]);

  useEffect(() => {
    const query = open ? searchQuery(text, chip, filters) : null;
    const n = ++latest.current;
    if (query === null) {
      setServer([]);
      setSearching(false);
      return;
    }
    const t = setTimeout(async () => {
      setSearching(true);
      try {
        const a = await apiRequest<ServerResult[] | { results: ServerResult[] }>("/search?" + query);
        if (n === latest.current) setServer((Array.isArray(a) ? a : (a?.results ?? [])).map(mapServerResult));
      } catch {
        if (n === latest.current) setServer([]);
      } finally {
        if (n === latest.current) setSearching(false);
      }
    }, 300);
    return () => clearTimeout(t);
  }, [text, chip, open, filters]);

  const adminAllowed = isViewAllowed("admin", ctx);
  const entries = useMemo(() => {
    const local = localEntries({ channels, projects, meetings, files, members: members.data, meUserId });
    return mergeAndFilter([local, server, adminEntries(ctx, adminAllowed)], text, chip);
  }, [channels, projects, meetings, files, members.data, meUserId, server, ctx, adminAllowed, text, chip]);

  const openEntry = (e: SearchEntry) => {
    if (text.trim()) void rememberSearch(orgId, meUserId, text.trim());
    setOpen(false);
    if (e.memberUserId) {
      openDirectChannel(e.memberUserId)
        .then((channelId) => {
          void qc.invalidateQueries({ queryKey: queryKeys.channels(orgId) });
          setActiveView("dm", { channelId });
        })
        .catch((err) => errorToast(err));
      return;
    }
    if (e.workspaceId) setActiveWorkspace(e.workspaceId);
    setActiveView(e.view, e.params);
  };

  const onKey = (ev: React.KeyboardEvent) => {
    if (!entries.length) return;
    if (ev.key === "ArrowDown") {
      ev.preventDefault();
      setHighlight((h) => (h + 1) % entries.length);
    } else if (ev.key === "ArrowUp") {
      ev.preventDefault();
      setHighlight((h) => (h - 1 + entries.length) % entries.length);
    } else if (ev.key === "Enter") {
      ev.preventDefault();
      const e = entries[Math.min(highlight, entries.length - 1)];
      if (e) openEntry(e);
    }
  };
  const current = entries[Math.min(highlight, Math.max(0, entries.length - 1))];

  return (
    <D.Root open={open} onOpenChange={setOpen}>
      <D.Portal>
        <D.Overlay className="fixed inset-0 z-40 bg-black/40" />
        <D.Content
          aria-label="Search"
          className="fixed left-1/2 top-24 z-50 flex w-[min(92vw,48rem)] -translate-x-1/2 flex-col rounded-lg border border-border bg-surface text-sm shadow-xl"
          onKeyDown={onKey}
        >
          <D.Title className="sr-only">Search</D.Title>
          <D.Description className="sr-only">Search the organisation</D.Description>
          <input
            autoFocus
            value={text}
            onChange={(e) => {
              setText(e.target.value);
              setHighlight(0);
            }}
            placeholder="Search"
            className="h-11 border-b border-border bg-transparent px-4 outline-none"
          />
          <div className="flex gap-1 border-b border-border p-2">
            {CHIPS.map((c) => (
              <button
                key={c}
                type="button"
                aria-pressed={chip === c}
                onClick={() => setChip(c)}
                className={`rounded-full px-2 py-0.5 text-xs ${chip === c ? "bg-primary text-on-primary" : "bg-surface-elevated"}`}
              >
                {c}
              </button>
            ))}
          </div>
          <div className="flex flex-wrap items-center gap-2 border-b border-border px-2 py-1.5 text-xs">
            <label className="flex items-center gap-1">
              Workspace
              <select
                aria-label="Workspace"
                value={filters.workspaceId ?? ""}
                onChange={(e) => setFilters((f) => ({ ...f, workspaceId: e.target.value || undefined }))}
                className="rounded border border-border bg-background px-1 py-0.5"
              >
                <option value="">Any</option>
                {(workspaces ?? []).map((w) => (
                  <option key={w.id} value={w.id}>
                    {w.name}
                  </option>
                ))}
              </select>
            </label>
            <label className="flex items-center gap-1">
              From
              <select
                aria-label="Author"
                value={filters.authorId ?? ""}
                onChange={(e) => setFilters((f) => ({ ...f, authorId: e.target.value || undefined }))}
                className="rounded border border-border bg-background px-1 py-0.5"
              >
                <option value="">Anyone</option>
                {(members.data ?? []).map((m) => (
                  <option key={m.userId} value={m.userId}>
                    {displayName(m.user ?? null)}
                  </option>
                ))}
              </select>
            </label>
            <label className="flex items-center gap-1">
              Date
              <input
                aria-label="Date"
                type="date"
                value={filters.day ?? ""}
                onChange={(e) => setFilters((f) => ({ ...f, day: e.target.value || undefined }))}
                className="rounded border border-border bg-background px-1 py-0.5"
              />
            </label>
            {filters.workspaceId || filters.authorId || filters.day ? (
              <button type="button" className="text-primary underline" onClick={() => setFilters({})}>
                Clear filters
              </button>
            ) : null}
          </div>
          <div className="flex min-h-48">
            <ul className="max-h-80 flex-1 overflow-y-auto p-1">
              {!text.trim() && recent.length ? (
                <li aria-label="Recent searches" className="border-b border-border pb-1">
                  <div className="px-2 py-1 text-xs text-text-muted">Recent searches</div>
                  <ul>
                    {recent.map((r) => (
                      <li key={r}>
                        <button type="button" className="w-full rounded px-2 py-1.5 text-left hover:bg-surface-elevated" onClick={() => setText(r)}>
                          {r}
                        </button>
                      </li>
                    ))}
                  </ul>
                </li>
              ) : null}
              {entries.map((e, i) => (
                <li key={e.key}>
                  <button
                    type="button"
                    onClick={() => openEntry(e)}
                    className={`flex w-full flex-col rounded px-2 py-1.5 text-left ${i === highlight ? "bg-surface-elevated" : ""}`}
                  >
                    <span className="font-medium">{e.title}</span>
                    <span className="text-xs text-text-muted">{e.subtitle}</span>
                  </button>
                </li>
              ))}
              {!entries.length && !text.trim() && !recent.length ? <li className="p-4 text-text-muted">Type to search</li> : null}
              {!entries.length && text.trim() ? <li className="p-4 text-text-muted">No results found for “{text.trim()}”</li> : null}
            </ul>
            <div className="hidden w-64 border-l border-border p-3 text-xs whitespace-pre-wrap md:block">{current?.preview}</div>
          </div>
          <div className="flex gap-3 border-t border-border px-3 py-1.5 text-xs text-text-muted">
            <span>
              {resultCountText(entries.length)}
              {searching ? " · searching…" : ""}
            </span>
            <span className="ml-auto">↑↓ to navigate</span>
            <span>↵ to open</span>
            <span>esc to close</span>
          </div>
        </D.Content>
      </D.Portal>
    </D.Root>
  );
}
